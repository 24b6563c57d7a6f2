/*
 * Turns JSON into C++ values, with one Codec specialisation for each kind of type, chosen at
 * compile time by concept. Simple values come straight from the SuperDecoder, while optionals and
 * sequences go back to it or its container for the type inside. A described record is first made
 * with its own defaults, and LenientVisitor then walks its members and overwrites them from the
 * keyed container. Wrappers, enums and records also share the thread's recorded defaults, so the
 * order in which those are recorded, discarded and consumed matters.
 */
#pragma once

#include "json/Describe.h"
#include "json/Super.h"
#include "json/SuperDecoder.h"

#include <algorithm>
#include <string_view>

namespace superjson {

// A type that meets two of these concepts, neither refining the other, makes the choice ambiguous
// and does not compile. Keep the concepts apart when adding a codec.
template <Primitive T>
struct Codec<T>
{
    static T decode(SuperDecoder &decoder) { return decoder.decode<T>(); }
};

template <Optional T>
struct Codec<T>
{
    static T decode(SuperDecoder &decoder)
    {
        // Null is tested first, so the wrapped type's codec is not asked to read a null.
        if (decoder.decodeNil())
            return std::nullopt;
        return decoder.decode<typename detail::IsOptional<T>::Wrapped>();
    }
};

template <Sequence T>
struct Codec<T>
{
    static T decode(SuperDecoder &decoder)
    {
        SuperJSONUnkeyedDecodingContainer elements = decoder.unkeyedContainer();
        T result;
        // The count may be absent and only saves reallocations. The loop ends by isAtEnd(), which
        // relies on each decodeGeneric() moving on by one element.
        if (const auto count = elements.count())
            result.reserve(*count);
        while (!elements.isAtEnd())
            result.push_back(elements.template decodeGeneric<typename detail::IsSequence<T>::Element>());
        return result;
    }
};

// A full specialisation, so it is preferred over the constrained ones even if Json should meet one
// of their concepts.
template <>
struct Codec<Json>
{
    static Json decode(SuperDecoder &decoder) { return decoder.currentValue(); }
};

template <SuperWrapper T>
struct Codec<T>
{
    using W = typename detail::IsSuper<T>::Wrapped;

    static T decode(SuperDecoder &decoder)
    {
        // The flag is set for the whole decode, the fallback included, and the destructor clears
        // it on every way out, also when fallbackValue() throws.
        struct Recording
        {
            Recording() { setCurrentThreadIsRecordingDefaults(true); }
            ~Recording() { setCurrentThreadIsRecordingDefaults(false); }
        } recording;
        SuperDecoder &single = decoder.singleValueContainer();
        std::optional<W> value;
        try {
            value = single.decode<W>();
        } catch (const std::exception &) {
            // A wrapped member never fails; it falls back below.
        }
        // Empty only after a failed decode. When W is itself optional, a null that decodes to an
        // empty W still counts as a value and does not bring in the fallback.
        if (!value)
            value = recordedDefaultValue<W>(fallbackValue<W>());
        consumeRecordedDefault();
        return T(std::move(*value));
    }
};

template <DescribedEnum E>
struct Codec<E>
{
    using Raw = EnumRawDecodeType<E>;

    static E decode(SuperDecoder &decoder)
    {
        const auto &description = enumDescription<E>();
        if constexpr (std::same_as<Raw, QString> && std::is_constructible_v<std::string_view, const EnumRaw<E> &>) {
            // An ASCII raw value compared as the UTF-8 text itself: the text's round trip through
            // QString is then the same text, so this gives what the QString path below gives.
            if (std::optional<E> value = asciiMatch(description, decoder.currentValue()))
                return *value;
        }
        // With a default case, null, a value of the wrong kind and an unknown raw value all give
        // the fallback. Without one, the code below throws for them instead.
        if (description.defaultCase) {
            const E fallback = recordedDefaultValue<E>(*description.defaultCase);
            if (decoder.decodeNil() || !decoder.unbox<Raw>())
                return fallback;
            return enumFromRaw<E>(decoder.decode<Raw>()).value_or(fallback);
        }
        const Raw raw = decoder.decode<Raw>();
        if (std::optional<E> value = enumFromRaw<E>(raw))
            return *value;
        throw DecodingError::dataCorrupted(decoder.codingPath(), "Cannot initialize " + typeName<E>()
                                                                     + " from invalid " + enumRawDescription<E>(raw));
    }

private:
    template <class Description>
    static std::optional<E> asciiMatch(const Description &description, const Json &value)
    {
        if (!value.is_string())
            return std::nullopt;
        const std::string_view text = value.get_ref<const std::string &>();
        for (const auto &c : description.cases) {
            const std::string_view raw(c.second);
            // Equal text that is not pure ASCII gives no answer here and leaves the decision to
            // the QString path. The cast is needed because char may be signed: a byte such as 0xC3
            // would be negative and pass the test for ASCII.
            if (raw == text)
                return std::all_of(raw.begin(), raw.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })
                    ? std::optional<E>(c.first)
                    : std::nullopt;
        }
        return std::nullopt;
    }
};

namespace detail {

// How many defaults making an M records (those of the records inside it included). A record's
// construction makes its record members too, so their defaults land in the enclosing record's
// frame; each one records them again into its own frame when it decodes itself.
template <class M>
std::size_t recordedByConstruction()
{
    // Measured once for each M, on the first call, and kept. The set-aside object has to exist
    // before the probe is made, because the count of the probe's defaults is read from it.
    static const std::size_t count = [] {
        SetAsideRecordings aside;
        [[maybe_unused]] const M probe{};
        return aside.recordedCount();
    }();
    return count;
}

// Reads each described member through the record's keyed container.
class LenientVisitor
{
public:
    LenientVisitor(SuperJSONKeyedDecodingContainer &container, SuperDecoder &decoder)
        : m_container(container), m_decoder(decoder)
    {
    }

    template <class M>
    void operator()(std::string_view name, M &member)
    {
        const SuperJSONKey key(name);
        if constexpr (SuperWrapper<M>) {
            member = m_container.decode<M>(key);
        } else {
            // Runs before the member is decoded, while the defaults from its construction are
            // still the ones to drop. If making M records two defaults, two are discarded here.
            if constexpr (DescribedRecord<M>)
                discardRecordedDefaults(recordedByConstruction<M>());
            // Opened while the member still holds the value the record's constructor gave it; the
            // assignments below replace that value.
            FieldDefaultScope defaultScope(member);
            if constexpr (Optional<M>)
                member = m_container.decodeIfPresent<typename IsOptional<M>::Wrapped>(key);
            else
                member = m_container.decode<M>(key);
        }
    }

    template <class M, class Transform>
    void operator()(std::string_view name, M &member, const Transform &transform)
    {
        using U = Unwrapped<M>;
        const SuperJSONKey key(name);
        const Json *value = m_container.find(key.stringValue);
        const Options &options = m_decoder.options();
        // A missing key empties an optional member. Any other member throws under the Throw
        // strategy and otherwise keeps its initial value: one declared as "int n = 5" stays 5.
        if (!value) {
            if constexpr (Optional<M>) {
                member = std::nullopt;
            } else if (options.keyNotFoundDecodingStrategy == KeyNotFoundDecodingStrategy::Throw) {
                throw DecodingError::keyNotFound(key, m_container.codingPath());
            }
            return;
        }
        // The transform writes to a separate value, so a failed conversion cannot leave the member
        // half changed.
        U converted{};
        if (transform.fromJson(*value, converted)) {
            member = std::move(converted);
            return;
        }
        // Reached when the key exists but the transform refuses its value. Under Throw this fails
        // for optional members too; otherwise an optional is emptied and another member keeps its
        // initial value.
        if (options.valueNotFoundDecodingStrategy.kind == ValueNotFoundDecodingStrategy::Kind::Throw) {
            CodingPath path = m_container.codingPath();
            // The container's path ends at the record, so the key is added to make the error point
            // at the member.
            path.push_back(key);
            throw DecodingError::valueNotFound(typeName<U>(), path);
        }
        if constexpr (Optional<M>)
            member = std::nullopt;
    }

private:
    SuperJSONKeyedDecodingContainer &m_container;
    SuperDecoder &m_decoder;
};

} // namespace detail

template <DescribedRecord T>
struct Codec<T>
{
    static T decode(SuperDecoder &decoder)
    {
        SuperJSONKeyedDecodingContainer members = decoder.container();
        // The members' own initialisers are the fallback values here, so T must be
        // default-constructible. If a member throws, the partly filled record is dropped.
        T record{};
        detail::LenientVisitor visitor(members, decoder);
        describe(visitor, record);
        return record;
    }
};

} // namespace superjson
