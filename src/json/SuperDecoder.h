/*
 * Turns a parsed JSON tree into C++ values, with the requested type choosing the conversion at
 * compile time. Records read through a keyed container and lists through an unkeyed one; both pass
 * the value they find to the decoder, which converts it or runs the type's own Codec, and that may
 * open further containers. The decoder holds the shared state, a stack of current values and a
 * coding path, and scope objects keep both balanced when an exception unwinds. A value that cannot
 * be read usually goes through the strategies in the options: throw, use a default or ask the
 * transformer.
 */
#pragma once

#include "json/DecodingError.h"
#include "json/JSONTransformer.h"
#include "json/JSONValue.h"
#include "json/RecordedDefaults.h"
#include "json/Strategies.h"
#include "json/SuperJSONKey.h"
#include "json/TypeTraits.h"
#include "json/ValueRules.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace superjson {

// How a type builds itself from a decoder positioned on its value. Provided for primitives,
// optionals, lists, raw JSON, described records and enums, and Super; specialise it for a type
// with a hand-written decoding: `static T decode(SuperDecoder &decoder)`.
template <class T>
struct Codec;

// Marks a record whose Super members take their defaults from a recording frame of their own.
struct SuperCodable
{
};

class SuperJSONKeyedDecodingContainer;
class SuperJSONUnkeyedDecodingContainer;

// The stack of values the decoder is positioned on; the last is the current value.
class SuperJSONDecodingStorage
{
public:
    // Stores only the address, so the value must stay alive and unmoved until the matching pop. A
    // temporary passed here would leave a dangling pointer as soon as the statement ends.
    void push(const Json &value) { m_containers.push_back(&value); }
    const Json &top() const
    {
        Q_ASSERT(!m_containers.empty());
        return *m_containers.back();
    }
    void pop()
    {
        // Q_ASSERT disappears from release builds, so callers must really keep pushes and pops
        // paired. ValueScope does that pairing, also when decoding throws.
        Q_ASSERT(!m_containers.empty());
        m_containers.pop_back();
    }
    std::size_t count() const { return m_containers.size(); }

private:
    std::vector<const Json *> m_containers;
};

// The decoder a type decodes itself from: the keyed, unkeyed and single-value containers over its
// current value, and the probes a transformer uses. One is made per top-level decode and per super
// decoder; it refers to the JSON tree it was given, which must outlive it.
class SuperDecoder
{
public:
    SuperDecoder(const Json &value, Options options, CodingPath codingPath = {});
    // Containers and scopes keep the address of their decoder, so a decoder may be moved only
    // before any of them has been made from it.
    SuperDecoder(SuperDecoder &&) = default;
    SuperDecoder(const SuperDecoder &) = delete;
    SuperDecoder &operator=(const SuperDecoder &) = delete;

    const CodingPath &codingPath() const { return m_codingPath; }
    const UserInfo &userInfo() const { return m_options.userInfo; }
    const Options &options() const { return m_options; }

    SuperJSONKeyedDecodingContainer container();
    SuperJSONUnkeyedDecodingContainer unkeyedContainer();
    // Hands out the decoder itself, not a snapshot: what it reads changes with the value stack, so
    // a reference kept past a nested ValueScope sees the outer value again.
    SuperDecoder &singleValueContainer() { return *this; }

    // Single-value container and probes; all read the current value.
    const Json &currentValue() const { return m_storage.top(); }
    bool decodeNil() const { return currentValue().is_null(); }
    // Applies valueNotFoundDecodingStrategy when the value cannot be read as T.
    template <class T>
    T decode();
    // The decoding core's rules for T on the current value; no value for a null or a kind T does
    // not read.
    template <class T>
    std::optional<T> unbox()
    {
        return unbox<T>(currentValue());
    }

    // The core, used by the containers.
    template <class T>
    std::optional<T> unbox(const Json &value);
    // Like unbox, but a primitive builds itself through the single-value decode, as list elements,
    // dictionary values and top-level values do.
    template <class T>
    std::optional<T> unboxGeneric(const Json &value);
    template <class T>
    T defaultValue();
    template <class T>
    std::optional<T> optionalUnbox(const Json &value, const SuperJSONKey &key);
    // The generic optional conversion: null gives the default of the optional type, else nothing.
    template <class T>
    std::optional<T> transformOptional();

    template <class T>
    T transformValue();
    template <class T>
    std::optional<T> transformOptionalValue();

    const JSONTransformer &transformer() const;
    // 1970-01-01 under the seconds and milliseconds strategies, else 2001-01-01 (UTC).
    QDateTime dateFallback() const;

    SuperJSONDecodingStorage &storage() { return m_storage; }
    std::size_t storageDepth() const { return m_storage.count(); }

    // Each level of the coding path carries a stamp unique within this decoder, so that a container
    // can tell in O(1) whether the path is still the one it was made at.
    std::uint64_t pathStamp() const { return m_pathStamps.empty() ? 0 : m_pathStamps.back(); }

    // Holds a key on the coding path for its lifetime.
    class PathScope
    {
    public:
        // Adds to whatever path is current, so it suits code that runs while the decoder stands at
        // the parent, as unboxDictionary does. A container, which may be used later, needs
        // MemberScope instead.
        PathScope(SuperDecoder &decoder, const SuperJSONKey &key) : m_decoder(decoder) { m_decoder.pushKey(key); }
        ~PathScope() { m_decoder.popKey(); }
        PathScope(const PathScope &) = delete;
        PathScope &operator=(const PathScope &) = delete;

    private:
        SuperDecoder &m_decoder;
    };

    // Positions the coding path at a container's own path followed by one key, for its lifetime.
    // A nested container used after its parent's call returned thereby still reports full paths.
    class MemberScope
    {
    public:
        MemberScope(SuperDecoder &decoder, const CodingPath &base, std::uint64_t baseStamp, const SuperJSONKey &key)
            : m_decoder(decoder)
        {
            // Length alone cannot prove that the path is unchanged. Say a container was made at
            // [a] with stamp 5, then a was popped and b pushed with stamp 6: both paths have one
            // key, but 5 differs from 6, so the container's own path is swapped in before the key
            // is added. When both match, the path is used in place and nothing is copied.
            if (m_decoder.m_codingPath.size() != base.size() || m_decoder.pathStamp() != baseStamp)
                swapIn(base);
            m_decoder.pushKey(key);
        }
        // For a key made for the scope, such as a position.
        MemberScope(SuperDecoder &decoder, const CodingPath &base, std::uint64_t baseStamp, SuperJSONKey &&key)
            : m_decoder(decoder)
        {
            if (m_decoder.m_codingPath.size() != base.size() || m_decoder.pathStamp() != baseStamp)
                swapIn(base);
            m_decoder.pushKey(std::move(key));
        }
        ~MemberScope()
        {
            // The key goes first, while the path it was pushed on is still in place. After the
            // restore, the same call would remove the last key of the saved path instead.
            m_decoder.popKey();
            if (m_swapped) {
                m_decoder.m_codingPath = std::move(m_savedPath);
                m_decoder.m_pathStamps = std::move(m_savedStamps);
            }
        }
        MemberScope(const MemberScope &) = delete;
        MemberScope &operator=(const MemberScope &) = delete;

    private:
        void swapIn(const CodingPath &base);

        SuperDecoder &m_decoder;
        CodingPath m_savedPath;
        std::vector<std::uint64_t> m_savedStamps;
        bool m_swapped = false;
    };

    // Makes a value current for its lifetime.
    class ValueScope
    {
    public:
        // The value is held by address, so declare its owner before the scope: locals are
        // destroyed in reverse order, and the pointer is then popped before the value dies.
        ValueScope(SuperDecoder &decoder, const Json &value) : m_decoder(decoder) { m_decoder.m_storage.push(value); }
        ~ValueScope() { m_decoder.m_storage.pop(); }
        ValueScope(const ValueScope &) = delete;
        ValueScope &operator=(const ValueScope &) = delete;

    private:
        SuperDecoder &m_decoder;
    };

    // Runs T's own decoding with the value current (step 6 of the core's unbox).
    template <class T>
    T buildItself(const Json &value);

private:
    // The containers run the private primitive conversion themselves and read the options and the
    // coding path directly, so a change to these members has to be checked against the container
    // templates below too.
    friend class SuperJSONKeyedDecodingContainer;
    friend class SuperJSONUnkeyedDecodingContainer;

    template <class T>
    std::optional<T> unboxPrimitive(const Json &value) const;
    std::optional<double> unboxNonConforming(const Json &value) const;
    std::optional<QDateTime> unboxDate(const Json &value);
    std::optional<QByteArray> unboxData(const Json &value);
    std::optional<QUrl> unboxURL(const Json &value) const;
    std::optional<Decimal> unboxDecimal(const Json &value) const;
    template <class Map>
    std::optional<Map> unboxDictionary(const Json &value);
    template <class T>
    T valueNotFound();

    void pushKey(const SuperJSONKey &key)
    {
        m_codingPath.push_back(key);
        // The counter only moves forward and popKey does not wind it back, so pushing the same key
        // again yields a new stamp. Reusing numbers would let MemberScope mistake a later path of
        // equal length for the one its container was made at.
        m_pathStamps.push_back(m_nextStamp++);
    }
    void pushKey(SuperJSONKey &&key)
    {
        m_codingPath.push_back(std::move(key));
        m_pathStamps.push_back(m_nextStamp++);
    }
    void popKey()
    {
        Q_ASSERT(!m_codingPath.empty());
        m_codingPath.pop_back();
        m_pathStamps.pop_back();
    }

    Options m_options;
    CodingPath m_codingPath;
    std::vector<std::uint64_t> m_pathStamps;
    // Starts at 1 because pathStamp reports 0 when no stamp is on the stack.
    std::uint64_t m_nextStamp = 1;
    SuperJSONDecodingStorage m_storage;
    // Counts the buildItself calls now active, not the values on the stack. It is what stops
    // endless recursion, both through deep input and through types that default themselves by way
    // of their own members.
    int m_nesting = 0;
};

// The container a record reads its members from. Lookups are by the key's exact string value,
// after the key decoding strategy renamed the object's members.
class SuperJSONKeyedDecodingContainer
{
public:
    SuperJSONKeyedDecodingContainer(SuperDecoder &decoder, const Json &object);
    SuperJSONKeyedDecodingContainer(SuperDecoder &decoder, std::shared_ptr<const Json> ownedObject);

    const CodingPath &codingPath() const { return m_codingPath; }
    std::vector<SuperJSONKey> allKeys() const;
    bool contains(const SuperJSONKey &key) const { return find(key.stringValue) != nullptr; }
    // Fails with keyNotFound for a missing member whatever the strategies say.
    bool decodeNil(const SuperJSONKey &key);

    // For a required member: primitives by their own members, any other type generically.
    template <class T>
    T decode(const SuperJSONKey &key);
    // For an optional member: a missing member gives no value.
    template <class T>
    std::optional<T> decodeIfPresent(const SuperJSONKey &key);

    SuperJSONKeyedDecodingContainer nestedContainer(const SuperJSONKey &key);
    SuperJSONUnkeyedDecodingContainer nestedUnkeyedContainer(const SuperJSONKey &key);
    SuperDecoder superDecoder();
    SuperDecoder superDecoder(const SuperJSONKey &key);

    // The result points into the tree and is null only for a missing name. A member holding an
    // explicit JSON null is found, so contains is true for it.
    const Json *find(const std::string &key) const;

    static DecodingError nestedKeyNotFoundError(const SuperJSONKey &key, const CodingPath &path, bool unkeyed);

private:
    template <class T>
    T decodePrimitive(const SuperJSONKey &key);
    template <class T>
    std::optional<T> decodePrimitiveIfPresent(const SuperJSONKey &key);
    template <class T, bool IfPresent>
    std::optional<T> primitiveMember(const SuperJSONKey &key, const Json &value);
    template <class T>
    T decodeGeneric(const SuperJSONKey &key);
    template <class T>
    std::optional<T> decodeGenericIfPresent(const SuperJSONKey &key);
    std::optional<Json> parsedJSONText(const SuperJSONKey &key, const Json &value) const;

    using Members = std::vector<std::pair<std::string, const Json *>>;

    // Not owned: the container, its copies and the containers nested in it are usable only while
    // this decoder exists at the same address.
    SuperDecoder *m_decoder;
    // Shared ownership keeps an object that is not part of the decoder's tree alive, along with
    // the pointers into it, for as long as a copy of the container exists.
    std::shared_ptr<const Json> m_owned;
    const Json *m_object = nullptr;          // used as is without key conversion
    std::shared_ptr<const Members> m_members; // after key conversion, first name wins
    CodingPath m_codingPath;
    // Stamp of the path in m_codingPath. The two belong together and are passed as a pair to
    // MemberScope, which decides from them whether the decoder is still positioned here.
    std::uint64_t m_stamp;
};

// The container a list reads its elements from, one after another.
class SuperJSONUnkeyedDecodingContainer
{
public:
    SuperJSONUnkeyedDecodingContainer(SuperDecoder &decoder, const Json &array);
    SuperJSONUnkeyedDecodingContainer(SuperDecoder &decoder, std::shared_ptr<const Json> ownedArray);

    const CodingPath &codingPath() const { return m_codingPath; }
    std::optional<std::int64_t> count() const { return std::int64_t(m_array->size()); }
    bool isAtEnd() const { return m_currentIndex >= std::int64_t(m_array->size()); }
    std::int64_t currentIndex() const { return m_currentIndex; }

    bool decodeNil();
    // Bool, strings, Float, Double and the 64-bit integers follow valueNotFoundDecodingStrategy;
    // the narrower integers give their default; any other type is decoded generically.
    template <class T>
    T decode();
    // The generic member for any type, primitives included; lists read their elements with it.
    template <class T>
    T decodeGeneric();
    template <class T>
    std::optional<T> decodeIfPresent();

    SuperJSONKeyedDecodingContainer nestedContainer();
    SuperJSONUnkeyedDecodingContainer nestedUnkeyedContainer();
    SuperDecoder superDecoder();

    // "Unkeyed container is at end." at the end, else "Expected <type> but found null instead.".
    static DecodingError endOfContainerError(const std::string &type, const CodingPath &path, bool atEnd);

private:
    template <class T>
    T notFound(const Json *element);
    template <class Container>
    Container nested();
    // Indexes without a bounds check, so isAtEnd must have been found false first.
    const Json &element() const { return (*m_array)[std::size_t(m_currentIndex)]; }
    CodingPath pathWithIndex() const;

    SuperDecoder *m_decoder;
    std::shared_ptr<const Json> m_owned;
    const Json *m_array;
    CodingPath m_codingPath;
    std::uint64_t m_stamp;
    // Belongs to this container object: a copy starts at the same element and then advances on its
    // own. It can pass the array's size, since defaults handed out at the end also count, which is
    // why isAtEnd compares with >= and not with equality.
    std::int64_t m_currentIndex = 0;
};

namespace detail {

// Types for which a JSON string is already the wanted content. The keyed container does not try to
// parse such a member as JSON text, so a QString member holding "[1]" keeps those three
// characters.
template <class T>
concept TextLike = StringType<T> || (Optional<T> && StringType<typename IsOptional<T>::Wrapped>);

// Testing the width and not a type name covers long as well as long long where both have 64 bits.
template <class T>
concept StrategyElement = std::same_as<T, bool> || StringType<T> || Floating<T> || (Integer<T> && sizeof(T) == 8);

// Types whose default is a plain value that defaultValue can make directly. A type matching none
// of these gets its default by decoding an empty object.
template <class T>
concept DefaultCandidate = Sequence<T> || StringType<T> || std::same_as<T, bool>
    || (Integer<T> && std::is_signed_v<T> && sizeof(T) == 8) || std::same_as<T, double> || SpecialValue<T>;

} // namespace detail

// ----- SuperDecoder templates -----

template <class T>
std::optional<T> SuperDecoder::unboxPrimitive(const Json &value) const
{
    if constexpr (std::same_as<T, bool>) {
        if (value.is_boolean())
            return value.get_ref<const Json::boolean_t &>();
        return std::nullopt;
    } else if constexpr (Integer<T>) {
        return rules::exactInteger<T>(value);
    } else if constexpr (Floating<T>) {
        if (value.is_number()) {
            const double d = rules::numberAsDouble(value);
            if constexpr (std::same_as<T, float>) {
                // Written as a negated comparison so that NaN, for which every ordered comparison
                // is false, is turned away together with numbers above the limit in either
                // direction.
                if (!(std::fabs(d) <= rules::largestFloat))
                    return std::nullopt;
            }
            return static_cast<T>(d);
        }
        // Reached only for values that are not JSON numbers; the non-conforming rules get the last
        // say before the read counts as failed.
        if (auto d = unboxNonConforming(value))
            return static_cast<T>(*d);
        return std::nullopt;
    } else {
        static_assert(StringType<T>);
        if (!value.is_string())
            return std::nullopt;
        const std::string &s = value.get_ref<const std::string &>();
        // The length is passed explicitly, so text containing a NUL character is kept whole and
        // not cut at it.
        if constexpr (std::same_as<T, QString>)
            return QString::fromUtf8(s.data(), qsizetype(s.size()));
        else
            return s;
    }
}

// Only the conversions for primitives, special values and string maps can report no value. A type
// that builds itself either returns a complete object or throws, so callers that test the result
// for emptiness reach their fallback only for the first group.
template <class T>
std::optional<T> SuperDecoder::unbox(const Json &value)
{
    if constexpr (Primitive<T>)
        return unboxPrimitive<T>(value);
    else if constexpr (std::same_as<T, QDateTime>)
        return unboxDate(value);
    else if constexpr (std::same_as<T, QByteArray>)
        return unboxData(value);
    else if constexpr (std::same_as<T, QUrl>)
        return unboxURL(value);
    else if constexpr (std::same_as<T, Decimal>)
        return unboxDecimal(value);
    else if constexpr (StringMap<T>)
        return unboxDictionary<T>(value);
    else
        return buildItself<T>(value);
}

template <class T>
std::optional<T> SuperDecoder::unboxGeneric(const Json &value)
{
    // The difference shows when a primitive cannot be read: unbox just gives no value, while going
    // through the type's own decoding applies the value-not-found strategy, so a bad list element
    // can become a default or reach the transformer.
    if constexpr (Primitive<T>)
        return buildItself<T>(value);
    else
        return unbox<T>(value);
}

template <class T>
T SuperDecoder::buildItself(const Json &value)
{
    // The depth is raised before the check and lowered by the destructor, so the throw just below
    // leaves the count as it was. Without that, one rejected value would shrink the depth
    // available to later decodes on the same decoder.
    struct Nesting
    {
        int &depth;
        ~Nesting() { --depth; }
    } nesting{++m_nesting};
    if (m_nesting > maximumNestingDepth)
        throw DecodingError::dataCorrupted(m_codingPath, "The value is nested too deeply to be decoded.");
    ValueScope value_(*this, value);
    std::optional<detail::RecordFrameScope> frame;
    if constexpr (std::derived_from<T, SuperCodable>)
        frame.emplace();
    // A default recorded for the enclosing member describes this whole value, not its parts. While
    // the type decodes itself that default is hidden, so that a nested member does not pick it up;
    // leaving the scope brings it back.
    detail::FieldDefaultScope hideEnclosingDefault;
    return Codec<T>::decode(*this);
}

template <class Map>
std::optional<Map> SuperDecoder::unboxDictionary(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    using K = typename detail::IsStringMap<Map>::Key;
    using V = typename detail::IsStringMap<Map>::Value;
    Map result;
    for (auto it = value.begin(); it != value.end(); ++it) {
        PathScope path(*this, SuperJSONKey(it.key()));
        // An entry whose value gives no result is left out of the map and does not fail it. For a
        // map of QUrl, two readable entries and one unreadable one give a map of two. Primitive
        // values follow the value-not-found strategy instead, because unboxGeneric lets them build
        // themselves.
        std::optional<V> element = unboxGeneric<V>(it.value());
        if (!element)
            continue;
        if constexpr (std::same_as<K, QString>)
            result.insert_or_assign(QString::fromStdString(it.key()), std::move(*element));
        else
            result.insert_or_assign(it.key(), std::move(*element));
    }
    return result;
}

// Last resort of a single-value read. The custom case hands the decoder to the transformer, so the
// value that failed must still be on top of the stack when this is called.
template <class T>
T SuperDecoder::valueNotFound()
{
    switch (m_options.valueNotFoundDecodingStrategy.kind) {
    case ValueNotFoundDecodingStrategy::Kind::Throw:
        throw DecodingError::valueNotFound(typeName<T>(), m_codingPath);
    case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
        if constexpr (std::same_as<T, QDateTime>)
            return recordedDefaultValue<QDateTime>(dateFallback());
        else
            return recordedDefaultValue<T>(fallbackValue<T>());
    case ValueNotFoundDecodingStrategy::Kind::Custom:
        break;
    }
    return transformValue<T>();
}

template <class T>
T SuperDecoder::decode()
{
    if constexpr (Primitive<T> || std::same_as<T, QDateTime> || std::same_as<T, QByteArray>
                  || std::same_as<T, Decimal>) {
        if (std::optional<T> value = unbox<T>(currentValue()))
            return std::move(*value);
        return valueNotFound<T>();
    } else {
        if (std::optional<T> value = unbox<T>(currentValue()))
            return std::move(*value);
        // Both remaining strategies end in defaultValue for these types: a custom transformer is
        // not consulted here, unlike for the types in the branch above.
        if (m_options.valueNotFoundDecodingStrategy.kind == ValueNotFoundDecodingStrategy::Kind::Throw)
            throw DecodingError::valueNotFound(typeName<T>(), m_codingPath);
        return defaultValue<T>();
    }
}

template <class T>
T SuperDecoder::defaultValue()
{
    // Tries the most specific source first: the default of the member being decoded, then a
    // recorded or fallback value for the type, and last an object built from no input.
    if (std::optional<T> member = detail::fieldDefaultOf<T>())
        return std::move(*member);
    using W = detail::Unwrapped<T>;
    if constexpr (detail::DefaultCandidate<W>) {
        // When T is an optional around a list, the result is an optional holding an empty list,
        // not an empty optional.
        if constexpr (Sequence<W>)
            return T(W{});
        else if constexpr (std::same_as<W, QDateTime>)
            return T(recordedDefaultValue<QDateTime>(dateFallback()));
        else
            return T(recordedDefaultValue<W>(fallbackValue<W>()));
    } else {
        // Decoding an empty object lets a record fill itself from its members' own defaults. It
        // succeeds only if each member accepts being absent; any DecodingError on the way is
        // replaced by one error naming the path whose default was wanted.
        try {
            if (std::optional<T> value = unboxGeneric<T>(emptyObject()))
                return std::move(*value);
        } catch (const DecodingError &) {
        }
        throw DecodingError::dataCorrupted(m_codingPath, "Key: <" + describeCodingPath(m_codingPath)
                                                             + "> cannot be decoded as default value.");
    }
}

template <class T>
std::optional<T> SuperDecoder::optionalUnbox(const Json &value, const SuperJSONKey &key)
{
    if (std::optional<T> result = unbox<T>(value))
        return result;
    switch (m_options.valueNotFoundDecodingStrategy.kind) {
    case ValueNotFoundDecodingStrategy::Kind::Throw:
        throw DecodingError::keyNotFound(key, m_codingPath);
    case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
        return std::nullopt;
    case ValueNotFoundDecodingStrategy::Kind::Custom:
        break;
    }
    // The transformer reads through the decoder, so the member's value must be made current; until
    // here it was only passed as an argument.
    ValueScope scope(*this, value);
    return transformOptionalValue<T>();
}

template <class T>
std::optional<T> SuperDecoder::transformOptional()
{
    if (decodeNil())
        return recordedDefaultValue<std::optional<T>>(std::nullopt);
    return std::nullopt;
}

template <class T>
T SuperDecoder::transformValue()
{
    // The transformer receives only the decoder, never the value, so callers must have positioned
    // it on the value to convert. An unsupported type stops compilation at the static_assert in
    // the last branch.
    const JSONTransformer &t = transformer();
    if constexpr (std::same_as<T, bool>) {
        return t.transformBool(*this);
    } else if constexpr (Integer<T>) {
        // Chooses by signedness and width, so distinct types of one width, such as long and long
        // long where both have 64 bits, reach the same method. The cast then turns the 64-bit
        // result into exactly T.
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1)
                return t.transformInt8(*this);
            else if constexpr (sizeof(T) == 2)
                return t.transformInt16(*this);
            else if constexpr (sizeof(T) == 4)
                return t.transformInt32(*this);
            else
                return static_cast<T>(t.transformInt64(*this));
        } else {
            if constexpr (sizeof(T) == 1)
                return t.transformUInt8(*this);
            else if constexpr (sizeof(T) == 2)
                return t.transformUInt16(*this);
            else if constexpr (sizeof(T) == 4)
                return t.transformUInt32(*this);
            else
                return static_cast<T>(t.transformUInt64(*this));
        }
    } else if constexpr (std::same_as<T, float>) {
        return t.transformFloat(*this);
    } else if constexpr (std::same_as<T, double>) {
        return t.transformDouble(*this);
    } else if constexpr (std::same_as<T, QString>) {
        return t.transformString(*this);
    } else if constexpr (std::same_as<T, std::string>) {
        return t.transformString(*this).toStdString();
    } else if constexpr (std::same_as<T, QDateTime>) {
        return t.transformDate(*this);
    } else if constexpr (std::same_as<T, QByteArray>) {
        return t.transformData(*this);
    } else if constexpr (std::same_as<T, QUrl>) {
        return t.transformURL(*this);
    } else {
        static_assert(std::same_as<T, Decimal>);
        return t.transformDecimal(*this);
    }
}

template <class T>
std::optional<T> SuperDecoder::transformOptionalValue()
{
    const JSONTransformer &t = transformer();
    if constexpr (std::same_as<T, bool>) {
        return t.transformOptionalBool(*this);
    } else if constexpr (Integer<T>) {
        // Carries an empty optional through unchanged and converts only a held value, so a missing
        // 64-bit number does not turn into zero.
        auto cast = [](auto v) -> std::optional<T> {
            if (!v)
                return std::nullopt;
            return static_cast<T>(*v);
        };
        if constexpr (std::is_signed_v<T>) {
            if constexpr (sizeof(T) == 1)
                return t.transformOptionalInt8(*this);
            else if constexpr (sizeof(T) == 2)
                return t.transformOptionalInt16(*this);
            else if constexpr (sizeof(T) == 4)
                return t.transformOptionalInt32(*this);
            else
                return cast(t.transformOptionalInt64(*this));
        } else {
            if constexpr (sizeof(T) == 1)
                return t.transformOptionalUInt8(*this);
            else if constexpr (sizeof(T) == 2)
                return t.transformOptionalUInt16(*this);
            else if constexpr (sizeof(T) == 4)
                return t.transformOptionalUInt32(*this);
            else
                return cast(t.transformOptionalUInt64(*this));
        }
    } else if constexpr (std::same_as<T, float>) {
        return t.transformOptionalFloat(*this);
    } else if constexpr (std::same_as<T, double>) {
        return t.transformOptionalDouble(*this);
    } else if constexpr (std::same_as<T, QString>) {
        return t.transformOptionalString(*this);
    } else if constexpr (std::same_as<T, std::string>) {
        std::optional<QString> s = t.transformOptionalString(*this);
        if (!s)
            return std::nullopt;
        return s->toStdString();
    } else if constexpr (std::same_as<T, QDateTime>) {
        return t.transformOptionalDate(*this);
    } else if constexpr (std::same_as<T, QByteArray>) {
        return t.transformOptionalData(*this);
    } else if constexpr (std::same_as<T, QUrl>) {
        return t.transformOptionalURL(*this);
    } else {
        static_assert(std::same_as<T, Decimal>);
        return t.transformOptionalDecimal(*this);
    }
}

// ----- keyed container templates -----

template <class T>
T SuperJSONKeyedDecodingContainer::decode(const SuperJSONKey &key)
{
    if constexpr (Primitive<T>)
        return decodePrimitive<T>(key);
    else
        return decodeGeneric<T>(key);
}

template <class T>
std::optional<T> SuperJSONKeyedDecodingContainer::decodeIfPresent(const SuperJSONKey &key)
{
    if constexpr (Primitive<T>)
        return decodePrimitiveIfPresent<T>(key);
    else
        return decodeGenericIfPresent<T>(key);
}

template <class T>
T SuperJSONKeyedDecodingContainer::decodePrimitive(const SuperJSONKey &key)
{
    const Json *value = find(key.stringValue);
    if (!value) {
        // The error carries the container's path and the key separately. For a missing "age" in
        // "user" the path is [user], whereas an unreadable "age" is reported by primitiveMember at
        // [user, age].
        if (m_decoder->m_options.keyNotFoundDecodingStrategy == KeyNotFoundDecodingStrategy::Throw)
            throw DecodingError::keyNotFound(key, m_codingPath);
        return defaultableValue<T>();
    }
    // Dereferencing is valid because, with IfPresent false, primitiveMember either returns a held
    // value or throws.
    return *primitiveMember<T, false>(key, *value);
}

template <class T>
std::optional<T> SuperJSONKeyedDecodingContainer::decodePrimitiveIfPresent(const SuperJSONKey &key)
{
    const Json *value = find(key.stringValue);
    if (!value)
        return std::nullopt;
    return primitiveMember<T, true>(key, *value);
}

template <class T, bool IfPresent>
std::optional<T> SuperJSONKeyedDecodingContainer::primitiveMember(const SuperJSONKey &key, const Json &value)
{
    SuperDecoder &d = *m_decoder;
    // Set before the conversion so that errors, defaults and the transformer all see the member's
    // full path. There is no separate null check: a null counts as unreadable and follows the
    // strategy, also for an optional member.
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, key);
    if (std::optional<T> result = d.unboxPrimitive<T>(value))
        return result;
    switch (d.m_options.valueNotFoundDecodingStrategy.kind) {
    case ValueNotFoundDecodingStrategy::Kind::Throw:
        throw DecodingError::valueNotFound(typeName<T>(), d.m_codingPath);
    case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
        if constexpr (IfPresent)
            return std::nullopt;
        else
            return defaultableValue<T>();
    case ValueNotFoundDecodingStrategy::Kind::Custom:
        break;
    }
    SuperDecoder::ValueScope current(d, value);
    if constexpr (IfPresent)
        return d.transformOptionalValue<T>();
    else
        return d.transformValue<T>();
}

template <class T>
T SuperJSONKeyedDecodingContainer::decodeGeneric(const SuperJSONKey &key)
{
    SuperDecoder &d = *m_decoder;
    const Json *value = find(key.stringValue);
    if (!value) {
        // The alternative names are tried in order and only once the primary key is missing, so
        // the primary key wins when both are present. Whichever name matched, the path and the
        // errors still show the primary key.
        if (const RecordedDefault *recorded = currentRecordedDefault()) {
            for (const std::string &alternative : recorded->codingKeys) {
                if ((value = find(alternative)))
                    break;
            }
        }
    }
    if (!value) {
        if (d.m_options.keyNotFoundDecodingStrategy == KeyNotFoundDecodingStrategy::Throw)
            throw DecodingError::keyNotFound(key, m_codingPath);
        SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, key);
        return d.defaultValue<T>();
    }
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, key);
    if constexpr (!detail::TextLike<T>) {
        // A string member that yields parsed JSON is decoded from the parsed tree. That tree lives
        // in this local, declared before the scope that points at it, and decode applies the
        // strategies itself, so nothing below runs in this case.
        if (std::optional<Json> parsed = parsedJSONText(key, *value)) {
            SuperDecoder::ValueScope current(d, *parsed);
            return d.decode<T>();
        }
    }
    if (std::optional<T> result = d.unbox<T>(*value))
        return std::move(*result);
    switch (d.m_options.valueNotFoundDecodingStrategy.kind) {
    case ValueNotFoundDecodingStrategy::Kind::Throw:
        throw DecodingError::valueNotFound(typeName<T>(), d.m_codingPath);
    case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
        return d.defaultValue<T>();
    case ValueNotFoundDecodingStrategy::Kind::Custom:
        break;
    }
    SuperDecoder::ValueScope current(d, *value);
    // Decodes a second time with the value current. The conversion fails again, and decode then
    // reaches the transformer for dates, byte arrays and decimals, or defaultValue for other
    // types.
    return d.decode<T>();
}

template <class T>
std::optional<T> SuperJSONKeyedDecodingContainer::decodeGenericIfPresent(const SuperJSONKey &key)
{
    SuperDecoder &d = *m_decoder;
    const Json *value = find(key.stringValue);
    if (!value)
        return std::nullopt;
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, key);
    // Special values skip the null check below, so a null is passed on to optionalUnbox and a
    // custom transformer can still turn it into something.
    if constexpr (SpecialValue<T>) {
        return d.optionalUnbox<T>(*value, key);
    } else {
        if (value->is_null())
            return std::nullopt;
        if constexpr (!detail::TextLike<T>) {
            // The result is returned as it is: parsed text that does not convert gives no value,
            // without going through the strategy.
            if (std::optional<Json> parsed = parsedJSONText(key, *value))
                return d.unbox<T>(*parsed);
        }
        if (std::optional<T> result = d.unbox<T>(*value))
            return result;
        switch (d.m_options.valueNotFoundDecodingStrategy.kind) {
        case ValueNotFoundDecodingStrategy::Kind::Throw:
            throw DecodingError::valueNotFound(typeName<T>(), d.m_codingPath);
        case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
            return std::nullopt;
        case ValueNotFoundDecodingStrategy::Kind::Custom:
            break;
        }
        SuperDecoder::ValueScope current(d, *value);
        return d.transformOptional<T>();
    }
}

// ----- unkeyed container templates -----

template <class T>
T SuperJSONUnkeyedDecodingContainer::decode()
{
    SuperDecoder &d = *m_decoder;
    if constexpr (detail::StrategyElement<T>) {
        if (isAtEnd())
            return notFound<T>(nullptr);
        const Json &value = element();
        SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, SuperJSONKey::index(m_currentIndex));
        if (std::optional<T> result = d.unboxPrimitive<T>(value)) {
            // Advances only after a successful read. If notFound throws, the index stays on the
            // failing element, and the next call sees that element again.
            ++m_currentIndex;
            return std::move(*result);
        }
        return notFound<T>(&value);
    } else if constexpr (Integer<T>) {
        if (isAtEnd())
            return defaultableValue<T>();
        const Json &value = element();
        SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, SuperJSONKey::index(m_currentIndex));
        // Advances before the conversion, since failure here is never an error. Reading [1, null,
        // 3] as 32-bit integers gives 1, the default and 3.
        ++m_currentIndex;
        if (std::optional<T> result = d.unboxPrimitive<T>(value))
            return *result;
        return defaultableValue<T>();
    } else {
        return decodeGeneric<T>();
    }
}

template <class T>
T SuperJSONUnkeyedDecodingContainer::notFound(const Json *value)
{
    SuperDecoder &d = *m_decoder;
    switch (d.m_options.valueNotFoundDecodingStrategy.kind) {
    case ValueNotFoundDecodingStrategy::Kind::Throw:
        // With an element, the caller has already positioned the path at its index; at the end
        // there is none, so the index is added here. For a list of two at path [list], the path
        // then ends in index 2.
        throw endOfContainerError(typeName<T>(), value ? d.m_codingPath : pathWithIndex(), value == nullptr);
    case ValueNotFoundDecodingStrategy::Kind::UseDefaultValue:
        ++m_currentIndex;
        return defaultableValue<T>();
    case ValueNotFoundDecodingStrategy::Kind::Custom:
        break;
    }
    // The element counts as consumed before the transformer runs, so a transformer that throws
    // leaves the container on the next one.
    ++m_currentIndex;
    if (!value)
        return d.transformValue<T>();
    // Skipped at the end of the list, where there is no element to make current; the transformer
    // then reads the value the decoder already stands on.
    SuperDecoder::ValueScope current(d, *value);
    return d.transformValue<T>();
}

template <class T>
T SuperJSONUnkeyedDecodingContainer::decodeGeneric()
{
    SuperDecoder &d = *m_decoder;
    if (isAtEnd())
        throw endOfContainerError(typeName<T>(), pathWithIndex(), true);
    const Json &value = element();
    SuperDecoder::MemberScope path(d, m_codingPath, m_stamp, SuperJSONKey::index(m_currentIndex));
    std::optional<T> result = d.unboxGeneric<T>(value);
    // Neither this error nor the one at the end consults the strategy, and both leave the index
    // unmoved. Primitives rarely get here, as their strategy has been applied while they built
    // themselves.
    if (!result)
        throw endOfContainerError(typeName<T>(), d.m_codingPath, false);
    ++m_currentIndex;
    return std::move(*result);
}

template <class T>
std::optional<T> SuperJSONUnkeyedDecodingContainer::decodeIfPresent()
{
    // Checked first so that an exhausted list gives no value, where decode would throw or make up
    // a default.
    if (isAtEnd())
        return std::nullopt;
    if (decodeNil())
        return std::nullopt;
    return decode<T>();
}

} // namespace superjson

#include "json/Codec.h"
