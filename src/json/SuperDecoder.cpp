/*
 * Opens containers over parsed JSON and unboxes dates, data, URLs and decimals under the chosen
 * strategies. A SuperDecoder holds the options, the current value and a coding path with one stamp
 * for each key. Containers point back to it but keep their own copy of the path and a stamp, and a
 * MemberScope puts the decoder on the right path before a member is opened. The unbox methods
 * return nothing for a value they cannot use and throw only in certain cases. Decoder and JSON
 * must outlive the containers over them, except for JSON a container owns.
 */
#include "json/SuperDecoder.h"

namespace superjson {

namespace {

using Case = NestedContainerDecodingStrategy::Case;

// What tells the two container kinds apart when one is opened over a value.
template <class Container>
struct ContainerKind;

template <>
struct ContainerKind<SuperJSONKeyedDecodingContainer>
{
    static bool matches(const Json &value) { return value.is_object(); }
    // The container stores the address of this object, so it has to be a lasting one and not a
    // temporary.
    static const Json &empty() { return emptyObject(); }
    static std::string expectation() { return dictionaryTypeName(); }
    static std::string typeName() { return keyedContainerTypeName(); }
    // Selects which container name nestedKeyNotFoundError puts in its message.
    static constexpr bool unkeyed = false;
    static constexpr const char *nullText = "Cannot get keyed decoding container -- found null value instead.";
    static constexpr const char *endText = "Cannot get nested keyed container -- unkeyed container is at end.";
};

template <>
struct ContainerKind<SuperJSONUnkeyedDecodingContainer>
{
    static bool matches(const Json &value) { return value.is_array(); }
    static const Json &empty() { return emptyArray(); }
    static std::string expectation() { return arrayTypeName(); }
    static std::string typeName() { return "UnkeyedDecodingContainer"; }
    static constexpr bool unkeyed = true;
    static constexpr const char *nullText = "Cannot get unkeyed decoding container -- found null value instead.";
    static constexpr const char *endText = "Cannot get nested unkeyed container -- unkeyed container is at end.";
};

// A container over the value when it is of the container's kind, else what the nested-container
// strategy says. `value` is null for a missing member; a keyed member (`key` given) that is a JSON
// null counts as a mismatch, anywhere else it counts as not found.
template <class Container>
Container openContainer(SuperDecoder &decoder, const Json *value, const CodingPath &errorPath, const SuperJSONKey *key)
{
    using Kind = ContainerKind<Container>;
    // A value of the right kind is opened directly; the strategy matters only when there is none.
    if (value && Kind::matches(*value))
        return Container(decoder, *value);
    const auto &nested = decoder.options().nestedContainerDecodingStrategy;
    // With a null in an array, key is null and valueNotFound applies. With the same null under a
    // key, typeMismatch applies.
    const bool notFound = value && value->is_null() && !key;
    const Case mode = !value ? nested.keyNotFound : notFound ? nested.valueNotFound : nested.typeMismatch;
    if (mode == Case::Throw) {
        // Dereferencing key relies on the callers: only the keyed container's methods can pass a
        // null value, and they pass the key along with it.
        if (!value)
            throw SuperJSONKeyedDecodingContainer::nestedKeyNotFoundError(*key, errorPath, Kind::unkeyed);
        if (notFound)
            throw DecodingError(DecodingError::Kind::ValueNotFound, errorPath, Kind::nullText, Kind::typeName());
        throw DecodingError::typeMismatch(errorPath, Kind::expectation(), *value);
    }
    if (mode == Case::UseEmptyContainer)
        return Container(decoder, Kind::empty());
    // The default is made for this call, so the container shares ownership of it instead of
    // pointing at something that would be gone on return.
    return Container(decoder, std::make_shared<const Json>(recordedDefaultContainer(Kind::empty())));
}

} // namespace

SuperDecoder::SuperDecoder(const Json &value, Options options, CodingPath codingPath)
    : m_options(std::move(options)), m_codingPath(std::move(codingPath))
{
    // The stamps must stay as many as the path's keys, so a path handed in gets one for each key.
    for (std::size_t i = 0; i < m_codingPath.size(); ++i)
        m_pathStamps.push_back(m_nextStamp++);
    m_storage.push(value);
}

// Moves the decoder's path and stamps into this scope and installs base in their place. The stamps
// are newly drawn even where the keys are the same as before, so they differ from those drawn
// earlier.
void SuperDecoder::MemberScope::swapIn(const CodingPath &base)
{
    m_savedPath = std::move(m_decoder.m_codingPath);
    m_savedStamps = std::move(m_decoder.m_pathStamps);
    m_decoder.m_codingPath = base;
    m_decoder.m_pathStamps.clear();
    for (std::size_t i = 0; i < base.size(); ++i)
        m_decoder.m_pathStamps.push_back(m_decoder.m_nextStamp++);
    m_swapped = true;
}

// The returned reference is either to the transformer the options keep alive or to a static built
// once on first use, so callers must not hold the former beyond the decoder.
const JSONTransformer &SuperDecoder::transformer() const
{
    if (const JSONTransformer *t = m_options.valueNotFoundDecodingStrategy.transformer.get())
        return *t;
    static const Transformer fallback;
    return fallback;
}

// The two strategies that count from 1970 fall back to the epoch; the others, including ISO8601,
// Formatted and Custom, fall back to the reference date.
QDateTime SuperDecoder::dateFallback() const
{
    const auto kind = m_options.dateDecodingStrategy.kind;
    if (kind == DateDecodingStrategy::Kind::SecondsSince1970 || kind == DateDecodingStrategy::Kind::MillisecondsSince1970)
        return epochDate();
    return referenceDate();
}

SuperJSONKeyedDecodingContainer SuperDecoder::container()
{
    // The null key makes a JSON null count as not found. Since there is always a current value,
    // the keyNotFound setting plays no part here.
    return openContainer<SuperJSONKeyedDecodingContainer>(*this, &currentValue(), m_codingPath, nullptr);
}

SuperJSONUnkeyedDecodingContainer SuperDecoder::unkeyedContainer()
{
    return openContainer<SuperJSONUnkeyedDecodingContainer>(*this, &currentValue(), m_codingPath, nullptr);
}

// Returns nothing for numbers and for strings that match none of the three texts, leaving those to
// the caller. The match is exact, with no trimming or case folding.
std::optional<double> SuperDecoder::unboxNonConforming(const Json &value) const
{
    const auto &strategy = m_options.nonConformingFloatDecodingStrategy;
    if (strategy.kind != NonConformingFloatDecodingStrategy::Kind::ConvertFromString || !value.is_string())
        return std::nullopt;
    const std::string &s = value.get_ref<const std::string &>();
    if (s == strategy.positiveInfinity)
        return std::numeric_limits<double>::infinity();
    if (s == strategy.negativeInfinity)
        return -std::numeric_limits<double>::infinity();
    if (s == strategy.nan)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// Null, a value of the wrong kind and an out-of-range number all give nothing. Text that is not
// valid ISO8601 throws, while text the formatter rejects gives nothing.
std::optional<QDateTime> SuperDecoder::unboxDate(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const DateDecodingStrategy &strategy = m_options.dateDecodingStrategy;
    switch (strategy.kind) {
    case DateDecodingStrategy::Kind::DeferredToDate:
        // Deferred dates count from 2001-01-01 UTC, so 0 becomes 978307200 seconds since 1970.
        if (auto seconds = unboxPrimitive<double>(value))
            return rules::dateFromSecondsSince1970(*seconds + 978307200.0);
        return std::nullopt;
    case DateDecodingStrategy::Kind::SecondsSince1970:
        if (auto seconds = unboxPrimitive<double>(value))
            return rules::dateFromSecondsSince1970(*seconds);
        return std::nullopt;
    case DateDecodingStrategy::Kind::MillisecondsSince1970:
        // 1500 milliseconds become 1.5 seconds, so the fraction is kept.
        if (auto ms = unboxPrimitive<double>(value))
            return rules::dateFromSecondsSince1970(*ms / 1000.0);
        return std::nullopt;
    case DateDecodingStrategy::Kind::ISO8601: {
        auto text = unboxPrimitive<QString>(value);
        if (!text)
            return std::nullopt;
        if (auto date = rules::parseISO8601(*text))
            return date;
        throw DecodingError::dataCorrupted(m_codingPath, "Expected date string to be ISO8601-formatted.");
    }
    case DateDecodingStrategy::Kind::Formatted: {
        auto text = unboxPrimitive<QString>(value);
        if (!text || !strategy.formatter)
            return std::nullopt;
        return strategy.formatter(*text);
    }
    case DateDecodingStrategy::Kind::Custom: {
        if (!strategy.custom)
            return std::nullopt;
        // Makes this value the current one while the custom function runs, so that the containers
        // it opens are over the date's value and not over the one around it.
        ValueScope current(*this, value);
        return strategy.custom(*this);
    }
    }
    return std::nullopt;
}

std::optional<QByteArray> SuperDecoder::unboxData(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const DataDecodingStrategy &strategy = m_options.dataDecodingStrategy;
    switch (strategy.kind) {
    case DataDecodingStrategy::Kind::Base64: {
        auto text = unboxPrimitive<QString>(value);
        if (!text)
            return std::nullopt;
        // Malformed Base64 gives nothing here, where StrictDecoder throws.
        return rules::strictBase64(*text);
    }
    case DataDecodingStrategy::Kind::DeferredToData: {
        // unkeyedContainer() works on the current value, so the scope must come first. The array
        // [72, 105] gives the two bytes of "Hi". A value that is not an array follows the
        // nested-container strategy, so under UseEmptyContainer it yields empty data.
        ValueScope current(*this, value);
        SuperJSONUnkeyedDecodingContainer bytes = unkeyedContainer();
        QByteArray result;
        while (!bytes.isAtEnd())
            result.append(char(bytes.decode<std::uint8_t>()));
        return result;
    }
    case DataDecodingStrategy::Kind::Custom: {
        if (!strategy.custom)
            return std::nullopt;
        ValueScope current(*this, value);
        return strategy.custom(*this);
    }
    }
    return std::nullopt;
}

// Empty text gets no special treatment and goes to parseURL like any other, unlike in
// StrictDecoder.
std::optional<QUrl> SuperDecoder::unboxURL(const Json &value) const
{
    auto text = unboxPrimitive<QString>(value);
    if (!text)
        return std::nullopt;
    return rules::parseURL(*text);
}

// Integers are taken directly so that digits beyond a double's precision survive, such as the last
// one of 9007199254740993. Everything else except null goes through the double rules.
std::optional<Decimal> SuperDecoder::unboxDecimal(const Json &value) const
{
    switch (value.type()) {
    case Json::value_t::null:
        return std::nullopt;
    case Json::value_t::number_integer:
        return Decimal(value.get_ref<const Json::number_integer_t &>());
    case Json::value_t::number_unsigned:
        return Decimal(value.get_ref<const Json::number_unsigned_t &>());
    default:
        break;
    }
    if (auto d = unboxPrimitive<double>(value))
        return Decimal::fromDouble(*d);
    return std::nullopt;
}

// ----- keyed container -----

namespace {

bool convertsKeys(const Options &options)
{
    return options.keyDecodingStrategy.kind != KeyDecodingStrategy::Kind::UseDefaultKeys;
}

} // namespace

// Works in one of two modes. Without key conversion, or for an empty object, m_object points at
// the JSON itself. Otherwise m_members lists the new names with pointers to the original values.
// The other lookups test m_object to tell which mode applies, so exactly one of the two is set.
SuperJSONKeyedDecodingContainer::SuperJSONKeyedDecodingContainer(SuperDecoder &decoder, const Json &object)
    : m_decoder(&decoder), m_codingPath(decoder.codingPath()), m_stamp(decoder.pathStamp())
{
    // Checked in debug builds only; openContainer establishes it with Kind::matches or by passing
    // an object of its own.
    Q_ASSERT(object.is_object());
    const Options &options = decoder.options();
    if (!convertsKeys(options) || object.empty()) {
        m_object = &object;
        return;
    }
    auto members = std::make_shared<Members>();
    members->reserve(object.size());
    const KeyDecodingStrategy &strategy = options.keyDecodingStrategy;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::string name;
        if (strategy.kind == KeyDecodingStrategy::Kind::ConvertFromSnakeCase) {
            name = convertFromSnakeCase(it.key());
        } else if (strategy.converter) {
            // The converter sees the container's path plus the member's original key. Parent keys
            // are the ones the parents were looked up by, so they appear under their converted
            // names.
            CodingPath path = decoder.codingPath();
            path.emplace_back(it.key());
            name = strategy.converter(path).stringValue;
        } else {
            name = it.key();
        }
        // The first member to claim a name wins: if "user_name" and "userName" both become
        // "userName", the later one in the object's order is dropped. The scan makes the cost grow
        // with the square of the member count.
        bool taken = false;
        for (const auto &member : *members)
            taken = taken || member.first == name;
        if (!taken)
            members->emplace_back(std::move(name), &it.value());
    }
    // Held through a shared pointer, so copies of the container share one table.
    m_members = std::move(members);
}

SuperJSONKeyedDecodingContainer::SuperJSONKeyedDecodingContainer(SuperDecoder &decoder,
                                                                 std::shared_ptr<const Json> ownedObject)
    : SuperJSONKeyedDecodingContainer(decoder, *ownedObject)
{
    // The delegated constructor has already stored pointers into the object. Moving the shared
    // pointer does not move the JSON, so they stay valid, and holding it keeps them so.
    m_owned = std::move(ownedObject);
}

// Looks up the converted name: after snake-case conversion "userName" is found and "user_name" is
// not. A null pointer means the member is missing, while a member holding JSON null gives a real
// pointer.
const Json *SuperJSONKeyedDecodingContainer::find(const std::string &key) const
{
    if (m_object) {
        auto it = m_object->find(key);
        return it == m_object->end() ? nullptr : &*it;
    }
    for (const auto &member : *m_members) {
        if (member.first == key)
            return member.second;
    }
    return nullptr;
}

// Returns the names find() accepts, so converted ones where conversion applies, without members
// dropped as duplicates.
std::vector<SuperJSONKey> SuperJSONKeyedDecodingContainer::allKeys() const
{
    std::vector<SuperJSONKey> keys;
    if (m_object) {
        for (auto it = m_object->begin(); it != m_object->end(); ++it)
            keys.emplace_back(it.key());
    } else {
        for (const auto &member : *m_members)
            keys.emplace_back(member.first);
    }
    return keys;
}

// A missing member throws whatever the key-not-found strategy says; only one that is present can
// be reported as null or not.
bool SuperJSONKeyedDecodingContainer::decodeNil(const SuperJSONKey &key)
{
    const Json *value = find(key.stringValue);
    if (!value)
        throw DecodingError::keyNotFound(key, m_codingPath);
    return value->is_null();
}

// Gives the parsed object or array when a string member holds JSON text, as "[1,2]" does. The
// cheap tests come before the parse, and the first character must be the bracket itself, so text
// with leading spaces is left as a plain string, as is text that fails to parse.
std::optional<Json> SuperJSONKeyedDecodingContainer::parsedJSONText(const SuperJSONKey &key, const Json &value) const
{
    if (!value.is_string())
        return std::nullopt;
    const std::string &text = value.get_ref<const std::string &>();
    if (text.empty() || (text.front() != '{' && text.front() != '['))
        return std::nullopt;
    if (!m_decoder->options().jsonStringDecodingStrategy.accepts(key.stringValue))
        return std::nullopt;
    Json parsed;
    if (!parseJSON(text, parsed) || !parsed.is_structured())
        return std::nullopt;
    return parsed;
}

// The path given is the enclosing container's; the missing key travels separately in the error.
DecodingError SuperJSONKeyedDecodingContainer::nestedKeyNotFoundError(const SuperJSONKey &key, const CodingPath &path,
                                                                      bool unkeyed)
{
    const std::string what = unkeyed ? std::string("UnkeyedDecodingContainer") : keyedContainerTypeName();
    return DecodingError(DecodingError::Kind::KeyNotFound, path,
                         "Cannot get " + what + " -- no value found for key " + DecodingError::keyPhrase(key), {}, key);
}

SuperJSONKeyedDecodingContainer SuperJSONKeyedDecodingContainer::nestedContainer(const SuperJSONKey &key)
{
    // Must precede openContainer: the new container copies its path and stamp from the decoder,
    // which has to include this key by then. Errors are given m_codingPath instead, which ends at
    // this container.
    SuperDecoder::MemberScope path(*m_decoder, m_codingPath, m_stamp, key);
    return openContainer<SuperJSONKeyedDecodingContainer>(*m_decoder, find(key.stringValue), m_codingPath, &key);
}

SuperJSONUnkeyedDecodingContainer SuperJSONKeyedDecodingContainer::nestedUnkeyedContainer(const SuperJSONKey &key)
{
    SuperDecoder::MemberScope path(*m_decoder, m_codingPath, m_stamp, key);
    return openContainer<SuperJSONUnkeyedDecodingContainer>(*m_decoder, find(key.stringValue), m_codingPath, &key);
}

SuperDecoder SuperJSONKeyedDecodingContainer::superDecoder()
{
    return superDecoder(SuperJSONKey::superKey());
}

SuperDecoder SuperJSONKeyedDecodingContainer::superDecoder(const SuperJSONKey &key)
{
    SuperDecoder &d = *m_decoder;
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, key);
    const Json *value = find(key.stringValue);
    // A missing member does not throw here; the new decoder starts on a null value instead. It
    // gets its own copy of the options and path, so it moves independently of this one.
    SuperDecoder result(value ? *value : nullValue(), d.options(), d.codingPath());
    // Carries the count over, so that splitting off a decoder does not start the nesting again.
    result.m_nesting = d.m_nesting;
    return result;
}

// ----- unkeyed container -----

SuperJSONUnkeyedDecodingContainer::SuperJSONUnkeyedDecodingContainer(SuperDecoder &decoder, const Json &array)
    : m_decoder(&decoder), m_array(&array), m_codingPath(decoder.codingPath()), m_stamp(decoder.pathStamp())
{
    // As for the keyed container, the caller has to make sure of this; release builds do not check
    // it.
    Q_ASSERT(array.is_array());
}

SuperJSONUnkeyedDecodingContainer::SuperJSONUnkeyedDecodingContainer(SuperDecoder &decoder,
                                                                     std::shared_ptr<const Json> ownedArray)
    : SuperJSONUnkeyedDecodingContainer(decoder, *ownedArray)
{
    // Keeps alive the array that m_array was pointed at by the delegated constructor.
    m_owned = std::move(ownedArray);
}

// Builds a copy that names the element about to be read, leaving the container's own path
// unchanged.
CodingPath SuperJSONUnkeyedDecodingContainer::pathWithIndex() const
{
    CodingPath path = m_codingPath;
    path.push_back(SuperJSONKey::index(m_currentIndex));
    return path;
}

// Serves both a read past the end and a null where a value was needed. Both are reported as
// ValueNotFound, and atEnd only changes the message.
DecodingError SuperJSONUnkeyedDecodingContainer::endOfContainerError(const std::string &type, const CodingPath &path,
                                                                     bool atEnd)
{
    return DecodingError(DecodingError::Kind::ValueNotFound, path,
                         atEnd ? std::string("Unkeyed container is at end.")
                               : "Expected " + type + " but found null instead.",
                         type);
}

bool SuperJSONUnkeyedDecodingContainer::decodeNil()
{
    if (isAtEnd())
        throw endOfContainerError("Optional<Any>", pathWithIndex(), true);
    // Only a null is consumed. For [null, 5] the first call returns true and moves on, and the
    // second returns false and leaves 5 for the next decode.
    if (element().is_null()) {
        ++m_currentIndex;
        return true;
    }
    return false;
}

// Shared body of the two nested-container methods. The scope takes the index before it moves, so
// the new container's path names its own element.
template <class Container>
Container SuperJSONUnkeyedDecodingContainer::nested()
{
    SuperDecoder::MemberScope path(*m_decoder, m_codingPath, m_stamp, SuperJSONKey::index(m_currentIndex));
    // Has to come before element(), which needs a current element. The error carries the
    // container's path without the index.
    if (isAtEnd())
        throw DecodingError(DecodingError::Kind::ValueNotFound, m_codingPath, ContainerKind<Container>::endText,
                            ContainerKind<Container>::typeName());
    Container result = openContainer<Container>(*m_decoder, &element(), m_codingPath, nullptr);
    // Reached only if opening succeeded, so after an exception the container still stands on the
    // same element.
    ++m_currentIndex;
    return result;
}

SuperJSONKeyedDecodingContainer SuperJSONUnkeyedDecodingContainer::nestedContainer()
{
    return nested<SuperJSONKeyedDecodingContainer>();
}

SuperJSONUnkeyedDecodingContainer SuperJSONUnkeyedDecodingContainer::nestedUnkeyedContainer()
{
    return nested<SuperJSONUnkeyedDecodingContainer>();
}

SuperDecoder SuperJSONUnkeyedDecodingContainer::superDecoder()
{
    SuperDecoder &d = *m_decoder;
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, SuperJSONKey::index(m_currentIndex));
    if (isAtEnd())
        throw DecodingError(DecodingError::Kind::ValueNotFound, m_codingPath,
                            "Cannot get superDecoder() -- unkeyed container is at end.", "Decoder");
    // Taken before the index moves, since element() follows the index. The path was also fixed by
    // the scope above, so the new decoder gets the old index even though the container has moved
    // on.
    const Json &value = element();
    ++m_currentIndex;
    SuperDecoder result(value, d.options(), d.codingPath());
    result.m_nesting = d.m_nesting;
    return result;
}

} // namespace superjson
