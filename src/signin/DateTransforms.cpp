/*
 * Converts dates between QDateTime and the two service texts, and between QDateTime and a count of
 * seconds from the start of 2001. Both text readers share parseUtc() and differ only in their
 * pattern. Input that does not fit gives an empty optional.
 */
#include "signin/DateTransforms.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kReferenceDateMSecs = 978307200000LL; // 2001-01-01T00:00:00Z

// Expects groups 1 to 6 to be year, month, day, hour, minute and second, with an optional group 7
// for milliseconds.
std::optional<QDateTime> parseUtc(const QRegularExpression &form, const QString &text)
{
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.lastCapturedIndex() >= 7 ? m.captured(7).toInt() : 0);
    // The patterns check only digits and layout; "2024-02-30 10:00:00" matches but is refused here
    // because the day does not exist.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> ISO8601NormalDateTransform::fromText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    return parseUtc(form, text);
}

QString ISO8601NormalDateTransform::toText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> ISO8601SSSDateTransform::fromText(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9]{3})Z$"));
    return parseUtc(form, text);
}

QString ISO8601SSSDateTransform::toText(const QDateTime &date)
{
    // T and Z are quoted to be written literally; zzz is Qt's three-digit millisecond field.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

double secondsSinceReferenceDate(const QDateTime &date)
{
    // Half past one second into 2001 gives 1.5; earlier dates give negative numbers.
    return double(date.toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
}

std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds)
{
    // Beyond ±10^13 s the date is meaningless and the millisecond count would overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return std::nullopt;
    // Rounds because the product can fall just beside a whole millisecond: 1.5 becomes 1500, then
    // 978307201500 after the shift to the 1970 epoch.
    const qint64 msecs = std::llround(seconds * 1000.0) + kReferenceDateMSecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}
