/*
 * Converts between the service's date texts and QDateTime, with one transform type per layout.
 * layoutForm() supplies a pattern for reading and a format for writing; the JSON functions only
 * wrap the text ones. Times are read and written as UTC in each layout, including the one that
 * names no zone.
 */
#include "records/DateTransforms.h"

#include <QRegularExpression>

namespace {

// How one layout is matched (captures: year, month, day, hour, minute, second[, milliseconds])
// and written.
struct LayoutForm {
    const char *pattern;
    const char *format;
};

constexpr LayoutForm layoutForm(ServiceDateLayout layout)
{
    switch (layout) {
    case ServiceDateLayout::Normal:
        return {"^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$", "yyyy-MM-dd HH:mm:ss"};
    case ServiceDateLayout::SSS:
        return {"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9]{3})Z$",
                "yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"};
    // This layout and the next differ only in the case of the final letter, and matching is
    // case-sensitive, so neither reads the other's texts.
    case ServiceDateLayout::ssz:
        return {"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})z$", "yyyy-MM-dd'T'HH:mm:ss'z'"};
    case ServiceDateLayout::ssZ:
        return {"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})Z$", "yyyy-MM-dd'T'HH:mm:ss'Z'"};
    }
    return {"^$", ""};
}

std::optional<QDateTime> parseUtc(const QRegularExpression &form, const QString &text)
{
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only digits and their number; the ranges are checked through QDate and
    // QTime. "2023-02-29" matches but is no valid date, so the result is empty.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.lastCapturedIndex() >= 7 ? m.captured(7).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

template <ServiceDateLayout Layout>
std::optional<QDateTime> ServiceDateTransform<Layout>::fromText(const QString &text)
{
    // Each layout has its own static, so its pattern is built once and reused.
    static const QRegularExpression form(QLatin1String(layoutForm(Layout).pattern));
    return parseUtc(form, text);
}

template <ServiceDateLayout Layout>
QString ServiceDateTransform<Layout>::toText(const QDateTime &date)
{
    // Converted to UTC first: 10:00 at two hours ahead of UTC is written as 08:00. Layouts other
    // than SSS drop the milliseconds.
    return date.toUTC().toString(QLatin1String(layoutForm(Layout).format));
}

template <ServiceDateLayout Layout>
bool ServiceDateTransform<Layout>::fromJson(const superjson::Json &value, QDateTime &out) const
{
    if (!value.is_string())
        return false;
    const auto date = fromText(QString::fromStdString(value.get_ref<const std::string &>()));
    // `out` keeps its old value when the text cannot be read.
    if (date)
        out = *date;
    return date.has_value();
}

template <ServiceDateLayout Layout>
superjson::Json ServiceDateTransform<Layout>::toJson(const QDateTime &date) const
{
    return toText(date).toStdString();
}

// The member bodies are in this source file, so each layout must be instantiated here for other
// sources to link; a new layout needs its own line.
template struct ServiceDateTransform<ServiceDateLayout::Normal>;
template struct ServiceDateTransform<ServiceDateLayout::SSS>;
template struct ServiceDateTransform<ServiceDateLayout::ssz>;
template struct ServiceDateTransform<ServiceDateLayout::ssZ>;
