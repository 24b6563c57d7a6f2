/*
 * Converts between text, JSON numbers, dates, bytes and URLs by strict rules that do not follow
 * the user's locale. Most parsers answer nullopt or false when the text breaks their format,
 * whereas the false of textToBool() is simply its value for unrecognised text. The QString
 * overloads for floating numbers encode to UTF-8 and pass on to the string_view versions, which
 * share readFloating(). The only state kept between calls is the C locale created on first use, so
 * the functions may be called in any order.
 */
#include "json/ValueRules.h"

#include "json/RecordedDefaults.h"

#include <QTimeZone>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace superjson::rules {

// Only the first character after the skipped part decides: " -007x" reaches '7' and is true, "0.5"
// reaches '.' and is false, "no" is false.
bool textToBool(const QString &text)
{
    const QString lower = text.toLower();
    qsizetype i = 0;
    while (i < lower.size() && lower.at(i).isSpace())
        ++i;
    if (i < lower.size() && (lower.at(i) == u'+' || lower.at(i) == u'-'))
        ++i;
    while (i < lower.size() && lower.at(i) == u'0')
        ++i;
    // Empty text, blanks alone, a lone sign or nothing but zeros end here.
    if (i >= lower.size())
        return false;
    const QChar c = lower.at(i);
    return c == u'y' || c == u't' || (c >= u'1' && c <= u'9');
}

// On success only the output chosen by isSigned is written; on failure neither is touched. bits is
// the width of the target type and must lie between 1 and 64.
bool parseIntegerText(std::string_view text, bool isSigned, int bits, std::int64_t &signedOut,
                      std::uint64_t &unsignedOut)
{
    if (text.empty())
        return false;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const unsigned digit = unsigned(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed. With digit 6
        // the bound is 1844674407370955160, so 18446744073709551616, one past the 64-bit maximum,
        // is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (isSigned) {
        // For 8 bits the limit is 128: "-128" passes, while "128" and "-129" are refused.
        const std::uint64_t limit = std::uint64_t(1) << (bits - 1); // |min|
        if (negative) {
            if (magnitude > limit)
                return false;
            // The lowest value has its own case because 2^63 does not fit a positive int64.
            // Shifting the 64-bit minimum right by 56 gives -128 for 8 bits.
            signedOut = magnitude == limit ? std::numeric_limits<std::int64_t>::min() >> (64 - bits)
                                           : -static_cast<std::int64_t>(magnitude);
        } else {
            if (magnitude >= limit)
                return false;
            signedOut = static_cast<std::int64_t>(magnitude);
        }
        return true;
    }
    if (negative) {
        if (magnitude != 0)
            return false;
        unsignedOut = 0;
        return true;
    }
    // Shifting by 64 would be undefined, and a 64-bit target needs no further check. For 8 bits
    // the maximum is 255.
    if (bits < 64 && magnitude > ((std::uint64_t(1) << bits) - 1))
        return false;
    unsignedOut = magnitude;
    return true;
}

namespace {

locale_t cLocale()
{
    // Created once and kept for the life of the process. Passing it to strtod_l and strtof_l keeps
    // '.' the decimal separator even after setlocale().
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

bool startsWithBlank(std::string_view text)
{
    // front() needs non-empty text; readFloating() tests for that first.
    const char c = text.front();
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class T, class Parse>
std::optional<T> readFloating(std::string_view text, Parse parse)
{
    // strtod skips leading blanks by itself, so they have to be refused before the call.
    if (text.empty() || startsWithBlank(text))
        return std::nullopt;
    const std::string copy(text); // the C functions need a terminated string
    if (copy.size() != std::strlen(copy.c_str()))
        return std::nullopt;
    char *end = nullptr;
    const T value = parse(copy.c_str(), &end, cLocale());
    // The parser must use up the whole text: "1.5x" stops at 'x' and is refused, and text without
    // a number leaves end at the start. Overflow is no failure here: "1e999" gives infinity.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> textToDouble(std::string_view text)
{
    return readFloating<double>(text, strtod_l);
}

std::optional<float> textToFloat(std::string_view text)
{
    return readFloating<float>(text, strtof_l);
}

std::optional<double> textToDouble(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return textToDouble(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::optional<float> textToFloat(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return textToFloat(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::string doubleToText(double d)
{
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer suffices. to_chars
    // writes no terminator, hence the length from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

std::string numberToText(const Json &number)
{
    // Whole floats take this path too: 3.0 gives "3", while 1.5 goes on to doubleToText().
    if (auto whole = exactInteger<std::int64_t>(number))
        return std::to_string(*whole);
    return doubleToText(numberAsDouble(number));
}

namespace {

// The caller must make sure that at + count lies within the text; parseISO8601() does so by
// checking the length first. Digits of other scripts are refused.
bool readDigits(const QString &text, qsizetype at, int count, int &out)
{
    out = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(at + i);
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

std::optional<QDateTime> parseISO8601(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±hh:mm
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, year) || text.at(4) != u'-' || !readDigits(text, 5, 2, month)
        || text.at(7) != u'-' || !readDigits(text, 8, 2, day) || text.at(10) != u'T'
        || !readDigits(text, 11, 2, hour) || text.at(13) != u':' || !readDigits(text, 14, 2, minute)
        || text.at(16) != u':' || !readDigits(text, 17, 2, second))
        return std::nullopt;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text.at(19) != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text.at(19);
        int oh, om;
        if ((sign != u'+' && sign != u'-') || !readDigits(text, 20, 2, oh) || text.at(22) != u':'
            || !readDigits(text, 23, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (sign == u'-' ? -1 : 1);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate refuses days such as 30 February, and QTime refuses hour 24 and second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Local time is UTC plus the offset, so the offset is subtracted: 12:00:00+02:00 becomes
    // 10:00:00Z.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

QString formatISO8601(const QDateTime &date)
{
    // Converting to UTC first makes the literal Z true. Milliseconds are dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> dateFromSecondsSince1970(double seconds)
{
    // The bound keeps the product below at 1e17 milliseconds, well inside qint64, so llround
    // cannot overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return std::nullopt;
    const auto ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    QDateTime date = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

double secondsSince1970(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

Json referenceSecondsJson(const QDateTime &date)
{
    // Moves the origin from 1970 to 2001: 11323 days of 86400 seconds, in milliseconds.
    const qint64 ms = date.toMSecsSinceEpoch() - 978307200000LL;
    // 2000 ms gives the integer 2 and 1500 ms gives 1.5; instants before 2001 come out negative.
    if (ms % 1000 == 0)
        return Json(static_cast<std::int64_t>(ms / 1000));
    return Json(double(ms) / 1000.0);
}

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Qt's decoder accepts missing padding, so the length is checked here: "YQ==" decodes to "a",
    // "YQ" is refused. Empty text gives an empty array.
    if (text.size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    // toLatin1 turns characters beyond Latin-1 into '?', which the decoder refuses already.
    return result.decoded;
}

std::optional<QUrl> parseURL(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode refuses text such as an address with a bare space, which Qt's default mode would
    // repair.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace superjson::rules
