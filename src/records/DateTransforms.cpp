#include "records/DateTransforms.h"

#include <QRegularExpression>

namespace {

std::optional<QDateTime> parseUtc(const QRegularExpression &form, const QString &text)
{
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.lastCapturedIndex() >= 7 ? m.captured(7).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

template <class Transform>
bool dateFromJson(const superjson::Json &value, QDateTime &out)
{
    if (!value.is_string())
        return false;
    const auto date = Transform::fromText(QString::fromStdString(value.get_ref<const std::string &>()));
    if (date)
        out = *date;
    return date.has_value();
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
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

bool ISO8601NormalDateTransform::fromJson(const superjson::Json &value, QDateTime &out) const
{
    return dateFromJson<ISO8601NormalDateTransform>(value, out);
}

superjson::Json ISO8601NormalDateTransform::toJson(const QDateTime &date) const
{
    return toText(date).toStdString();
}

bool ISO8601SSSDateTransform::fromJson(const superjson::Json &value, QDateTime &out) const
{
    return dateFromJson<ISO8601SSSDateTransform>(value, out);
}

superjson::Json ISO8601SSSDateTransform::toJson(const QDateTime &date) const
{
    return toText(date).toStdString();
}
