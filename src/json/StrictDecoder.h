/*
 * Turns a JSON tree into C++ values by recursion over the target type, chosen at compile time.
 * decode() resets the path and depth and calls read(), which handles a single value, a sequence, a
 * map or an enum itself and passes records to readRecord(). That one builds a default record and
 * lets describe() call a Visitor for its members, and the Visitor calls read() again. A Scope
 * around each step down keeps the path that errors report and limits the depth. This state belongs
 * to the decoder object, so one instance must not run two decodes at once.
 */
#pragma once

#include "json/CodingOptions.h"
#include "json/DecodingError.h"
#include "json/Describe.h"
#include "json/RecordedDefaults.h"
#include "json/Super.h"
#include "json/TypeTraits.h"
#include "json/ValueRules.h"

#include <string_view>

namespace superjson {

// Decodes described records from stored JSON: every value must be of its exact kind, a required
// member must be there, and an optional one may be missing or null. Any mismatch fails the whole
// decode with a DecodingError naming the path.
class StrictDecoder
{
public:
    explicit StrictDecoder(CodingOptions options = {}) : m_options(options) { }

    template <class T>
    T decode(const Json &value)
    {
        // Scope's constructor can throw after it has pushed its key and raised the depth, and its
        // destructor does not run then. Clearing both here keeps an earlier failed decode from
        // affecting this one.
        m_codingPath.clear();
        m_depth = 0;
        return read<T>(value);
    }

    const CodingPath &codingPath() const { return m_codingPath; }

private:
    template <class T>
    T read(const Json &value);
    template <class T>
    T readRecord(const Json &value);

    // Marks one step down the tree for as long as it lives. It must be created before the read it
    // covers, so that errors from that read carry the key.
    struct Scope
    {
        Scope(StrictDecoder &d, SuperJSONKey key) : decoder(d)
        {
            // The key goes in before the depth check, so the error's path includes the level that
            // went too deep.
            decoder.m_codingPath.push_back(std::move(key));
            if (++decoder.m_depth > maximumNestingDepth)
                throw DecodingError::dataCorrupted(decoder.m_codingPath,
                                                   "The value is nested too deeply to be decoded.");
        }
        ~Scope()
        {
            --decoder.m_depth;
            decoder.m_codingPath.pop_back();
        }
        StrictDecoder &decoder;
    };

    // Called through describe() with a member's name and a reference to it. Transforms are
    // accepted but not used: the value is read by the member's own type.
    class Visitor
    {
    public:
        Visitor(StrictDecoder &decoder, const Json &object) : m_decoder(decoder), m_object(object) { }

        template <class M, class... Transform>
        void operator()(std::string_view name, M &member, const Transform &...)
        {
            auto it = m_object.find(std::string(name));
            const Json *value = it == m_object.end() ? nullptr : &*it;
            if constexpr (Optional<M>) {
                // Missing and null both clear the member, even if the record's own initializer
                // gave it a value.
                if (!value || value->is_null()) {
                    member = std::nullopt;
                    return;
                }
                Scope scope(m_decoder, SuperJSONKey(name));
                member = m_decoder.read<typename detail::IsOptional<M>::Wrapped>(*value);
            } else if constexpr (SuperWrapper<M>) {
                // A missing member keeps what building the record gave it. A null that is present
                // still goes to read(), which handles it by the wrapped type.
                if (!value)
                    return;
                Scope scope(m_decoder, SuperJSONKey(name));
                member = m_decoder.read<M>(*value);
            } else {
                // Thrown before a Scope is opened, so the path is that of the enclosing object and
                // the missing key is passed separately.
                if (!value)
                    throw DecodingError::keyNotFound(SuperJSONKey(name), m_decoder.m_codingPath);
                Scope scope(m_decoder, SuperJSONKey(name));
                member = m_decoder.read<M>(*value);
            }
        }

    private:
        StrictDecoder &m_decoder;
        const Json &m_object;
    };

    // Only the dates setting is consulted in this class.
    CodingOptions m_options;
    CodingPath m_codingPath;
    int m_depth = 0;
};

// The first three branches come before the null check because those types can take a null. After
// it, a branch that finds a value of the wrong JSON kind simply falls out of its if and reaches
// the typeMismatch at the end, while a value of the right kind with bad content throws
// dataCorrupted.
template <class T>
T StrictDecoder::read(const Json &value)
{
    if constexpr (Optional<T>) {
        if (value.is_null())
            return std::nullopt;
        return read<typename detail::IsOptional<T>::Wrapped>(value);
    } else if constexpr (std::same_as<T, Json>) {
        return value;
    } else if constexpr (SuperWrapper<T>) {
        using W = typename detail::IsSuper<T>::Wrapped;
        // Only decoding errors turn into the fallback; other exceptions, such as a failed
        // allocation, pass through.
        try {
            return T(read<W>(value));
        } catch (const DecodingError &) {
            return T(fallbackValue<W>());
        }
    } else {
        if (value.is_null())
            throw DecodingError::valueNotFound(typeName<T>(), m_codingPath);
        if constexpr (std::same_as<T, bool>) {
            if (value.is_boolean())
                return value.get<bool>();
        } else if constexpr (Integer<T> || Floating<T>) {
            if (value.is_number()) {
                if constexpr (Integer<T>) {
                    if (auto n = rules::exactInteger<T>(value))
                        return *n;
                } else {
                    const double d = rules::numberAsDouble(value);
                    // A double takes the number as it is. A float is refused when the magnitude is
                    // above the largest float, instead of being cast out of range.
                    if (std::same_as<T, double> || std::fabs(d) <= rules::largestFloat)
                        return static_cast<T>(d);
                }
                throw DecodingError::dataCorrupted(m_codingPath, "Parsed JSON number <" + rules::numberToText(value)
                                                                     + "> does not fit in " + typeName<T>() + ".");
            }
        } else if constexpr (StringType<T>) {
            if (value.is_string()) {
                if constexpr (std::same_as<T, QString>)
                    return QString::fromStdString(value.get_ref<const std::string &>());
                else
                    return value.get_ref<const std::string &>();
            }
        } else if constexpr (std::same_as<T, QDateTime>) {
            if (m_options.dates == DateCoding::ISO8601) {
                if (value.is_string()) {
                    if (auto date = rules::parseISO8601(QString::fromStdString(value.get_ref<const std::string &>())))
                        return *date;
                    throw DecodingError::dataCorrupted(m_codingPath, "Expected date string to be ISO8601-formatted.");
                }
            } else if (value.is_number()) {
                // All numeric modes are brought to seconds since 1970. The reference date is
                // 2001-01-01 UTC, so 0 becomes 978307200; in milliseconds, 1500 becomes 1.5. A
                // string in these modes, like a number under ISO8601, ends as a type mismatch.
                double seconds = rules::numberAsDouble(value);
                if (m_options.dates == DateCoding::SecondsSinceReferenceDate)
                    seconds += 978307200.0;
                else if (m_options.dates == DateCoding::MillisecondsSince1970)
                    seconds /= 1000.0;
                if (auto date = rules::dateFromSecondsSince1970(seconds))
                    return *date;
                throw DecodingError::dataCorrupted(m_codingPath, "The date is out of range.");
            }
        } else if constexpr (std::same_as<T, QByteArray>) {
            if (value.is_string()) {
                if (auto bytes = rules::strictBase64(QString::fromStdString(value.get_ref<const std::string &>())))
                    return *bytes;
                throw DecodingError::dataCorrupted(m_codingPath, "Encountered Data is not valid Base64.");
            }
        } else if constexpr (std::same_as<T, QUrl>) {
            if (value.is_string()) {
                const std::string &text = value.get_ref<const std::string &>();
                if (text.empty())
                    return QUrl(); // what the encoder writes for the empty address
                if (auto url = rules::parseURL(QString::fromStdString(text)))
                    return *url;
                throw DecodingError::dataCorrupted(m_codingPath, "Invalid URL string.");
            }
        } else if constexpr (std::same_as<T, Decimal>) {
            // Integers skip the double route, which would turn 9007199254740993 into
            // 9007199254740992. is_number_integer() is true for unsigned numbers too, so they are
            // picked out first; 18446744073709551615 does not fit in an int64_t.
            if (value.is_number_integer()) {
                if (value.is_number_unsigned())
                    return Decimal(value.get<std::uint64_t>());
                return Decimal(value.get<std::int64_t>());
            }
            if (value.is_number_float()) {
                if (auto d = Decimal::fromDouble(value.get<double>()))
                    return *d;
            }
        } else if constexpr (Sequence<T>) {
            if (value.is_array()) {
                T result;
                // The cast gives Qt and standard containers an argument both accept without a
                // narrowing warning.
                result.reserve(qsizetype(value.size()));
                std::int64_t index = 0;
                for (const Json &element : value) {
                    // Lives for one element, so the index is off the path before the next one is
                    // pushed.
                    Scope scope(*this, SuperJSONKey::index(index++));
                    result.push_back(read<typename detail::IsSequence<T>::Element>(element));
                }
                return result;
            }
        } else if constexpr (StringMap<T>) {
            if (value.is_object()) {
                using K = typename detail::IsStringMap<T>::Key;
                using V = typename detail::IsStringMap<T>::Value;
                T result;
                for (auto it = value.begin(); it != value.end(); ++it) {
                    Scope scope(*this, SuperJSONKey(it.key()));
                    if constexpr (std::same_as<K, QString>)
                        result.insert_or_assign(QString::fromStdString(it.key()), read<V>(it.value()));
                    else
                        result.insert_or_assign(it.key(), read<V>(it.value()));
                }
                return result;
            }
        } else if constexpr (DescribedEnum<T>) {
            using Raw = EnumRawDecodeType<T>;
            // The raw value follows the strict rules as well, so one of the wrong kind fails in
            // this call and never reaches the default case below.
            const Raw raw = read<Raw>(value);
            if (auto e = enumFromRaw<T>(raw))
                return *e;
            // An enum with a default case takes it for a raw value no case has.
            if (const auto fallback = enumDescription<T>().defaultCase)
                return recordedDefaultValue<T>(*fallback);
            throw DecodingError::dataCorrupted(m_codingPath, "Cannot initialize " + typeName<T>() + " from invalid "
                                                                 + enumRawDescription<T>(raw));
        } else if constexpr (DescribedRecord<T>) {
            if (value.is_object())
                return readRecord<T>(value);
            throw DecodingError::typeMismatch(m_codingPath, dictionaryTypeName(), value);
        } else {
            // The condition depends on T, so it fires only when read() is instantiated for an
            // unsupported type.
            static_assert(DescribedRecord<T>, "the strict decoder reads described records and the library's value types");
        }
        throw DecodingError::typeMismatch(m_codingPath, typeName<T>(), value);
    }
}

template <class T>
T StrictDecoder::readRecord(const Json &value)
{
    // Nothing here consumes recorded defaults, so what making the record records is dropped.
    T record = [] {
        // The guard lives only inside the lambda, so it covers building the record and is gone
        // before the members are read.
        detail::SetAsideRecordings aside;
        return T{};
    }();
    Visitor visitor(*this, value);
    // Members are filled in the order describe() visits them. If one throws, the partly filled
    // record is discarded with the exception.
    describe(visitor, record);
    return record;
}

// A transform that takes a member only when it strictly is a U (the strict rules above); any
// other value gives nothing, so an optional member stays empty and a required one keeps its default.
struct StrictValue
{
    template <class U>
    bool fromJson(const Json &value, U &out) const
    {
        try {
            // Assigned only after the whole decode succeeds, so a failure leaves out untouched.
            // The fresh decoder uses default options and starts its path and depth from nothing,
            // whatever decode is running around it.
            out = StrictDecoder().decode<U>(value);
            return true;
        } catch (const DecodingError &) {
            return false;
        }
    }
    template <class U>
    Json toJson(const U &value) const;
};

} // namespace superjson
