#pragma once

#include "json/JSONValue.h"
#include "json/TypeTraits.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The value rules shared by the decoders: exact numbers, the text conversions of the transformer,
// dates, base64 and addresses. All are locale-independent and never fail for any input.
namespace superjson::rules {

inline bool isNumber(const Json &v)
{
    return v.is_number(); // booleans are a kind of their own in the tree
}

inline double numberAsDouble(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::number_integer:
        return static_cast<double>(v.get_ref<const Json::number_integer_t &>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(v.get_ref<const Json::number_unsigned_t &>());
    default:
        return v.get_ref<const Json::number_float_t &>();
    }
}

// A double converted to T only when it is finite, whole and inside T's range; no undefined
// conversion is ever made.
template <Integer T>
std::optional<T> exactIntegerFromDouble(double d)
{
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    if constexpr (std::is_signed_v<T>) {
        // -2^(N-1) is exact in a double; 2^(N-1) is the first value past the top.
        const double low = -std::ldexp(1.0, int(sizeof(T) * 8 - 1));
        if (d < low || d >= -low)
            return std::nullopt;
    } else {
        if (d < 0 || d >= std::ldexp(1.0, int(sizeof(T) * 8)))
            return std::nullopt;
    }
    return static_cast<T>(d);
}

template <Integer T>
std::optional<T> exactInteger(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::number_integer: {
        const std::int64_t n = v.get_ref<const Json::number_integer_t &>();
        if constexpr (std::is_signed_v<T>) {
            if (n < std::int64_t(std::numeric_limits<T>::min()) || n > std::int64_t(std::numeric_limits<T>::max()))
                return std::nullopt;
        } else {
            if (n < 0 || std::uint64_t(n) > std::uint64_t(std::numeric_limits<T>::max()))
                return std::nullopt;
        }
        return static_cast<T>(n);
    }
    case Json::value_t::number_unsigned: {
        const std::uint64_t n = v.get_ref<const Json::number_unsigned_t &>();
        if (n > std::uint64_t(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(n);
    }
    case Json::value_t::number_float:
        return exactIntegerFromDouble<T>(v.get_ref<const Json::number_float_t &>());
    default:
        return std::nullopt;
    }
}

inline constexpr double largestFloat = 3.4028234663852886e38;

// Rule B: after lowercasing, blanks, one sign and zeros are skipped; "y", "t" or 1-9 next is true.
bool textToBool(const QString &text);

// Rule I: an optional sign and decimal digits only, inside T's range; "-0" is 0 for every type.
bool parseIntegerText(std::string_view text, bool isSigned, int bits, std::int64_t &signedOut,
                      std::uint64_t &unsignedOut);
template <Integer T>
std::optional<T> textToInteger(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::int64_t s = 0;
    std::uint64_t u = 0;
    if (!parseIntegerText(std::string_view(utf8.constData(), std::size_t(utf8.size())), std::is_signed_v<T>,
                          int(sizeof(T) * 8), s, u))
        return std::nullopt;
    if constexpr (std::is_signed_v<T>)
        return static_cast<T>(s);
    else
        return static_cast<T>(u);
}

// Rule F: the C library's strtod/strtof grammar in the C locale, over the whole text, no leading
// blank.
std::optional<double> textToDouble(const QString &text);
std::optional<float> textToFloat(const QString &text);
std::optional<double> textToDouble(std::string_view text);
std::optional<float> textToFloat(std::string_view text);

// Rule N: whole numbers that fit 64 bits in plain decimal, any other the shortest round-trip text.
std::string numberToText(const Json &number);
std::string doubleToText(double d);

// Strict ISO 8601 internet date-time: "yyyy-MM-ddTHH:mm:ss" and "Z" or "±hh:mm", nothing else.
std::optional<QDateTime> parseISO8601(const QString &text);
QString formatISO8601(const QDateTime &date);

// An instant that many seconds after 1970-01-01T00:00:00Z; nothing for non-finite or absurd
// magnitudes (beyond about three million years).
std::optional<QDateTime> dateFromSecondsSince1970(double seconds);
double secondsSince1970(const QDateTime &date);
// Seconds since 2001-01-01T00:00:00Z as a JSON number: an integer when whole.
Json referenceSecondsJson(const QDateTime &date);

// Base64 with padding, no character ignored.
std::optional<QByteArray> strictBase64(const QString &text);

// An absolute or relative address written exactly as given; never the empty text.
std::optional<QUrl> parseURL(const QString &text);

} // namespace superjson::rules
