#pragma once

// The JSON library of the app: a lenient decoder for replies, a strict decoder for what the app
// stores, and an encoder, all driven by one description per record (see Describe.h).
//
//     struct Inner { QString id; };
//     template <class V> void describe(V &v, Inner &r) { v("id", r.id); }
//
//     struct Outer {
//         qint64 count = 30;                 // required; 30 when missing, null or unusable
//         std::optional<QString> name;       // optional: left out when empty
//         std::vector<Inner> items;
//         std::optional<QDateTime> created;  // read from text by a transform in replies
//     };
//     template <class V> void describe(V &v, Outer &r)
//     {
//         v("count", r.count);
//         v("name", r.name);
//         v("items", r.items);
//         v("created", r.created, ReplyDateText{});
//     }
//
//     auto reply = superjson::decodeLenient<Outer>(bytes);        // shape mistakes become defaults
//     auto stored = superjson::decodeStrict<Outer>(storedBytes);  // exact kinds, or an error
//     if (!stored)
//         qWarning() << "stored record unreadable:" << stored.error().what(); // "items[2].id: ..."
//     QByteArray text = superjson::encodeText(*reply);            // the stored form
//
// None of these throws; SuperJSONDecoder::decode (the configurable front) reports failures as
// DecodingError exceptions. Decoding is reentrant: the settings are copied per decode and the
// transformer is stateless, so any thread may decode at any time.

#include "json/Codec.h"
#include "json/CodingOptions.h"
#include "json/DecodingError.h"
#include "json/Describe.h"
#include "json/Encoder.h"
#include "json/StrictDecoder.h"
#include "json/Super.h"
#include "json/SuperDecoder.h"
#include "json/SuperJSONDecoder.h"

#include <optional>
#include <variant>

namespace superjson {

// A decoded value or the error that stopped the decode.
template <class T>
class DecodeResult
{
public:
    DecodeResult(T value) : m_state(std::move(value)) { }
    DecodeResult(DecodingError error) : m_state(std::move(error)) { }

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }
    T &operator*() { return std::get<0>(m_state); }
    const T &operator*() const { return std::get<0>(m_state); }
    T *operator->() { return &std::get<0>(m_state); }
    const T *operator->() const { return &std::get<0>(m_state); }
    T &value() { return std::get<0>(m_state); }
    const T &value() const { return std::get<0>(m_state); }
    // Precondition: no value.
    const DecodingError &error() const { return std::get<1>(m_state); }
    std::optional<T> toOptional() const &
    {
        if (hasValue())
            return value();
        return std::nullopt;
    }
    std::optional<T> toOptional() &&
    {
        if (hasValue())
            return std::move(value());
        return std::nullopt;
    }

private:
    std::variant<T, DecodingError> m_state;
};

namespace detail {

// Runs a decode and turns every failure into a DecodingError, so callers never see exceptions.
template <class T, class F>
DecodeResult<T> catchingDecode(F &&decode)
{
    try {
        return DecodeResult<T>(decode());
    } catch (const DecodingError &error) {
        return DecodeResult<T>(error);
    } catch (const std::exception &ex) {
        return DecodeResult<T>(DecodingError::dataCorrupted({}, ex.what(), std::current_exception()));
    }
}

template <class T>
DecodeResult<T> strictFromText(std::string_view text, const CodingOptions &options)
{
    return catchingDecode<T>([&] {
        Json value;
        std::string message;
        if (!parseJSON(text, value, &message))
            throw DecodingError::dataCorrupted({}, "The given data was not valid JSON.",
                                               std::make_exception_ptr(std::runtime_error(message)));
        return StrictDecoder(options).decode<T>(value);
    });
}

inline std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace detail

// The lenient decode of text or of a parsed tree; the default decoder unless one is given.
template <class T>
DecodeResult<T> decodeLenient(const QByteArray &text, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return detail::catchingDecode<T>([&] { return decoder.decode<T>(text); });
}
template <class T>
DecodeResult<T> decodeLenient(std::string_view text, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return detail::catchingDecode<T>([&] { return decoder.decode<T>(text); });
}
template <class T>
DecodeResult<T> decodeLenient(const char *text, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return decodeLenient<T>(std::string_view(text), decoder);
}
template <class T>
DecodeResult<T> decodeLenient(const std::string &text, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return decodeLenient<T>(std::string_view(text), decoder);
}
template <class T>
DecodeResult<T> decodeLenient(const QString &text, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return decodeLenient<T>(text.toUtf8(), decoder);
}
template <class T>
DecodeResult<T> decodeLenient(const Json &value, const SuperJSONDecoder &decoder = SuperJSONDecoder::defaultDecoder())
{
    return detail::catchingDecode<T>([&] { return decoder.decode<T>(value); });
}

// The strict decode of text or of a parsed tree.
template <class T>
DecodeResult<T> decodeStrict(const QByteArray &text, const CodingOptions &options = {})
{
    return detail::strictFromText<T>(detail::view(text), options);
}
template <class T>
DecodeResult<T> decodeStrict(std::string_view text, const CodingOptions &options = {})
{
    return detail::strictFromText<T>(text, options);
}
template <class T>
DecodeResult<T> decodeStrict(const char *text, const CodingOptions &options = {})
{
    return detail::strictFromText<T>(std::string_view(text), options);
}
template <class T>
DecodeResult<T> decodeStrict(const std::string &text, const CodingOptions &options = {})
{
    return detail::strictFromText<T>(std::string_view(text), options);
}
template <class T>
DecodeResult<T> decodeStrict(const QString &text, const CodingOptions &options = {})
{
    return decodeStrict<T>(text.toUtf8(), options);
}
template <class T>
DecodeResult<T> decodeStrict(const Json &value, const CodingOptions &options = {})
{
    return detail::catchingDecode<T>([&] { return StrictDecoder(options).decode<T>(value); });
}

} // namespace superjson
