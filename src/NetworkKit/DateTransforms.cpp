/*
 * Converts between a service's date texts and QDateTime, in a layout set by a separator, optional
 * milliseconds and an optional suffix. Parsing checks the length and then each position before it
 * builds a UTC value; formatting converts to UTC first.
 */
#include "NetworkKit/DateTransforms.h"

namespace {

bool isDigits(const QString &text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        // Accepts ASCII digits only; QChar::isDigit() would let other scripts through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int number(const QString &text, qsizetype from, qsizetype count)
{
    return QStringView(text).mid(from, count).toInt();
}

} // namespace

std::optional<QDateTime> parseServiceDate(const QString &text, ServiceDateLayout layout)
{
    // Checked character by character: no lenient parsing, no locale.
    const qsizetype length = 19 + (layout.milliseconds ? 4 : 0) + (layout.suffix ? 1 : 0);
    // Keeps every at() below in range. With milliseconds and suffix the length is 19 + 4 + 1 = 24.
    if (text.size() != length)
        return std::nullopt;
    if (!isDigits(text, 0, 4) || text.at(4) != QLatin1Char('-') || !isDigits(text, 5, 2)
        || text.at(7) != QLatin1Char('-') || !isDigits(text, 8, 2) || text.at(10) != QLatin1Char(layout.separator)
        || !isDigits(text, 11, 2) || text.at(13) != QLatin1Char(':') || !isDigits(text, 14, 2)
        || text.at(16) != QLatin1Char(':') || !isDigits(text, 17, 2))
        return std::nullopt;
    int ms = 0;
    // Index of the suffix: 19, or 23 after milliseconds.
    qsizetype at = 19;
    if (layout.milliseconds) {
        if (text.at(19) != QLatin1Char('.') || !isDigits(text, 20, 3))
            return std::nullopt;
        ms = number(text, 20, 3);
        at = 23;
    }
    if (layout.suffix && text.at(at) != QLatin1Char(layout.suffix))
        return std::nullopt;

    const QDate date(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2), ms);
    // Digits alone can still spell month 13 or hour 25.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Built in UTC from the start: no local-time step that a DST gap could invalidate.
    return QDateTime(date, time, Qt::UTC);
}

QString formatServiceDate(const QDateTime &date, ServiceDateLayout layout)
{
    if (!date.isValid())
        return {};
    QString format = QStringLiteral("yyyy-MM-dd");
    // Quoted so that the letter is written as it stands, not read as a format code.
    format += layout.separator == 'T' ? QStringLiteral("'T'") : QStringLiteral(" ");
    format += QStringLiteral("HH:mm:ss");
    if (layout.milliseconds)
        format += QStringLiteral(".zzz");
    if (layout.suffix)
        format += QStringLiteral("'%1'").arg(QLatin1Char(layout.suffix));
    // 10:00 at two hours ahead of UTC is written as 08:00.
    return date.toUTC().toString(format);
}
