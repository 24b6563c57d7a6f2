/*
 * Produces a usable value when the JSON holds null or another kind than the one asked for. Most
 * methods probe the current value with one unbox after another, convert the first kind that
 * matches and end at a default when none does, so the order of the probes decides the result. The
 * probes rely on unbox leaving the current value in place, since several of them read it in turn.
 * The optional forms settle null themselves and leave the rest to the plain method of the same
 * type.
 */
#include "json/JSONTransformer.h"

#include "json/SuperDecoder.h"

#include <QDateTime>

namespace superjson {

namespace {

template <Integer T>
T integerFrom(const Transformer &, SuperDecoder &d)
{
    if (d.decodeNil())
        return recordedDefaultValue<T>(0);
    // Non-empty text is settled here, as its parsed number or the default for 0. Empty text goes
    // on to the probes below.
    if (auto text = d.unbox<QString>(); text && !text->isEmpty())
        return rules::textToInteger<T>(*text).value_or(recordedDefaultValue<T>(0));
    if (auto flag = d.unbox<bool>())
        return *flag ? 1 : 0;
    if (auto n = d.unbox<T>())
        return *n;
    // Reached by arrays, objects and other values that no probe accepted, so a required integer
    // still gets a value.
    return recordedDefaultValue<T>(0);
}

template <Floating T>
T floatingFrom(SuperDecoder &d)
{
    if (d.decodeNil())
        return recordedDefaultValue<T>(0);
    // Unlike in integerFrom, empty text also ends here: whatever does not parse gives the default,
    // and the later probes are not tried.
    if (auto text = d.unbox<QString>()) {
        std::optional<T> parsed;
        if constexpr (std::same_as<T, float>)
            parsed = rules::textToFloat(*text);
        else
            parsed = rules::textToDouble(*text);
        return parsed.value_or(recordedDefaultValue<T>(0));
    }
    if (auto flag = d.unbox<bool>())
        return *flag ? 1 : 0;
    if constexpr (std::same_as<T, float>) {
        if (auto f = d.unbox<float>())
            return *f;
        // Beyond the single-precision range: its text read as single precision.
        if (d.currentValue().is_number()) {
            const std::string text = rules::numberToText(d.currentValue());
            if (auto f = rules::textToFloat(std::string_view(text)))
                return *f;
        }
    } else {
        if (auto v = d.unbox<double>())
            return *v;
    }
    return recordedDefaultValue<T>(0);
}

// Non-null values go to the twin through virtual dispatch; an error from it gives nothing.
template <class T, class F>
std::optional<T> optionalFrom(SuperDecoder &d, F twin)
{
    // Null must be caught before the twin runs, because the twin would turn it into its own
    // default, such as 0 or false, and the optional would then hold a value.
    if (d.decodeNil())
        return recordedDefaultValue<std::optional<T>>(std::nullopt);
    try {
        return twin();
    } catch (const std::exception &) {
        // Only an exception ends here. A twin that merely falls back to its default returns
        // normally, and the optional is then filled with that default.
        return std::nullopt;
    }
}

// Counts a minus sign as well: 1700000000 has length 10 and -5 has length 2.
int decimalLength(qint64 value)
{
    return int(std::to_string(value).size());
}

} // namespace

bool Transformer::transformBool(SuperDecoder &d) const
{
    if (d.decodeNil())
        return false;
    if (auto n = d.unbox<std::int64_t>())
        return *n != 0;
    // Written as a negated equality, this makes NaN true, as it equals nothing, while both 0.0 and
    // -0.0 are false.
    if (auto v = d.unbox<double>())
        return !(*v == 0.0);
    if (auto f = d.unbox<float>())
        return !(*f == 0.0f);
    if (auto text = d.unbox<QString>())
        return rules::textToBool(*text);
    return recordedDefaultValue<bool>(false);
}

// The integer methods differ only in T, so a change to the probe order in integerFrom reaches
// every width at once.
std::int8_t Transformer::transformInt8(SuperDecoder &d) const { return integerFrom<std::int8_t>(*this, d); }
std::int16_t Transformer::transformInt16(SuperDecoder &d) const { return integerFrom<std::int16_t>(*this, d); }
std::int32_t Transformer::transformInt32(SuperDecoder &d) const { return integerFrom<std::int32_t>(*this, d); }
qint64 Transformer::transformInt64(SuperDecoder &d) const { return integerFrom<qint64>(*this, d); }
std::uint8_t Transformer::transformUInt8(SuperDecoder &d) const { return integerFrom<std::uint8_t>(*this, d); }
std::uint16_t Transformer::transformUInt16(SuperDecoder &d) const { return integerFrom<std::uint16_t>(*this, d); }
std::uint32_t Transformer::transformUInt32(SuperDecoder &d) const { return integerFrom<std::uint32_t>(*this, d); }
quint64 Transformer::transformUInt64(SuperDecoder &d) const { return integerFrom<quint64>(*this, d); }
float Transformer::transformFloat(SuperDecoder &d) const { return floatingFrom<float>(d); }
double Transformer::transformDouble(SuperDecoder &d) const { return floatingFrom<double>(d); }

QString Transformer::transformString(SuperDecoder &d) const
{
    if (d.decodeNil())
        return recordedDefaultString(QString());
    // The unboxed numbers are dropped: the probes only establish that the value is numeric. The
    // text is made from the JSON value itself, not from a converted int64 or double.
    if (d.unbox<std::int64_t>() || d.unbox<double>())
        return QString::fromStdString(rules::numberToText(d.currentValue()));
    if (auto flag = d.unbox<bool>())
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return recordedDefaultString(QString());
}

QDateTime Transformer::transformDate(SuperDecoder &d) const
{
    // Used for fractions and text; a value that unboxes as int64 is read again below so that it
    // keeps its full precision.
    std::optional<double> number;
    if (auto n = d.unbox<std::int64_t>())
        number = double(*n);
    else if (auto v = d.unbox<double>())
        number = *v;
    else if (auto text = d.unbox<QString>())
        number = rules::textToDouble(*text);

    std::optional<std::int64_t> whole;
    if (auto n = d.unbox<std::int64_t>())
        whole = *n; // exact, without a round trip through double
    else if (number)
        whole = rules::exactIntegerFromDouble<std::int64_t>(std::trunc(*number));
    if (whole) {
        // The number of digits picks the unit. A value as long as the current time in seconds,
        // which has 10 digits until the year 2286, is taken as seconds; every other length is
        // divided by 1000 as milliseconds. So 1700000000 stays as it is, and 1700000000123 becomes
        // 1700000000, losing the 123 milliseconds.
        const int now = decimalLength(QDateTime::currentSecsSinceEpoch());
        const std::int64_t seconds = decimalLength(*whole) == now ? *whole : *whole / 1000;
        if (auto date = rules::dateFromSecondsSince1970(double(seconds)))
            return *date;
    }
    // Reached when the value gives no whole number or that number gives no date. The decoder
    // supplies the fallback, so it can differ from one decode to another.
    return recordedDefaultValue<QDateTime>(d.dateFallback());
}

// The value is not looked at: whatever arrives here gives the default bytes.
QByteArray Transformer::transformData(SuperDecoder &) const
{
    return recordedDefaultData(QByteArray());
}

QUrl Transformer::transformURL(SuperDecoder &d) const
{
    if (auto text = d.unbox<QString>()) {
        const QString lower = text->toLower();
        if (auto url = rules::parseURL(lower))
            return *url;
        // Text that does not parse as a URL is taken as a local path, so only values that are not
        // text reach the default below.
        return QUrl::fromLocalFile(lower);
    }
    return recordedDefaultValue<QUrl>(emptyFileURL());
}

Decimal Transformer::transformDecimal(SuperDecoder &) const
{
    return recordedDefaultDecimal(Decimal());
}

// Here and in the methods below, the lambda calls the plain method on this object, so a subclass
// that overrides only the plain form changes the optional one too.
std::optional<bool> Transformer::transformOptionalBool(SuperDecoder &d) const
{
    return optionalFrom<bool>(d, [&] { return transformBool(d); });
}
std::optional<std::int8_t> Transformer::transformOptionalInt8(SuperDecoder &d) const
{
    return optionalFrom<std::int8_t>(d, [&] { return transformInt8(d); });
}
std::optional<std::int16_t> Transformer::transformOptionalInt16(SuperDecoder &d) const
{
    return optionalFrom<std::int16_t>(d, [&] { return transformInt16(d); });
}
std::optional<std::int32_t> Transformer::transformOptionalInt32(SuperDecoder &d) const
{
    return optionalFrom<std::int32_t>(d, [&] { return transformInt32(d); });
}
std::optional<qint64> Transformer::transformOptionalInt64(SuperDecoder &d) const
{
    return optionalFrom<qint64>(d, [&] { return transformInt64(d); });
}
std::optional<std::uint8_t> Transformer::transformOptionalUInt8(SuperDecoder &d) const
{
    return optionalFrom<std::uint8_t>(d, [&] { return transformUInt8(d); });
}
std::optional<std::uint16_t> Transformer::transformOptionalUInt16(SuperDecoder &d) const
{
    return optionalFrom<std::uint16_t>(d, [&] { return transformUInt16(d); });
}
std::optional<std::uint32_t> Transformer::transformOptionalUInt32(SuperDecoder &d) const
{
    return optionalFrom<std::uint32_t>(d, [&] { return transformUInt32(d); });
}
std::optional<quint64> Transformer::transformOptionalUInt64(SuperDecoder &d) const
{
    return optionalFrom<quint64>(d, [&] { return transformUInt64(d); });
}
std::optional<float> Transformer::transformOptionalFloat(SuperDecoder &d) const
{
    return optionalFrom<float>(d, [&] { return transformFloat(d); });
}
std::optional<double> Transformer::transformOptionalDouble(SuperDecoder &d) const
{
    return optionalFrom<double>(d, [&] { return transformDouble(d); });
}
std::optional<QString> Transformer::transformOptionalString(SuperDecoder &d) const
{
    return optionalFrom<QString>(d, [&] { return transformString(d); });
}
std::optional<QDateTime> Transformer::transformOptionalDate(SuperDecoder &d) const
{
    return optionalFrom<QDateTime>(d, [&] { return transformDate(d); });
}
std::optional<QByteArray> Transformer::transformOptionalData(SuperDecoder &d) const
{
    return optionalFrom<QByteArray>(d, [&] { return transformData(d); });
}
std::optional<QUrl> Transformer::transformOptionalURL(SuperDecoder &d) const
{
    return optionalFrom<QUrl>(d, [&] { return transformURL(d); });
}
std::optional<Decimal> Transformer::transformOptionalDecimal(SuperDecoder &d) const
{
    // transformDecimal ignores the value, so non-null input gives an optional filled with the
    // default decimal, while null gets the default of the optional type.
    return optionalFrom<Decimal>(d, [&] { return transformDecimal(d); });
}

} // namespace superjson
