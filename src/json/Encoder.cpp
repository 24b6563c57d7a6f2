/*
 * Writes a date in the coding the options ask for, and a finished tree as UTF-8 text.
 */
#include "json/Encoder.h"

namespace superjson {

namespace detail {

Json encodeDate(const QDateTime &date, DateCoding coding)
{
    if (!date.isValid())
        return Json();
    switch (coding) {
    case DateCoding::SecondsSinceReferenceDate:
        return rules::referenceSecondsJson(date);
    case DateCoding::SecondsSince1970: {
        const qint64 ms = date.toMSecsSinceEpoch();
        // A whole second stays an integer: 2000 ms gives 2, while 1500 ms falls through to 1.5.
        if (ms % 1000 == 0)
            return Json(static_cast<std::int64_t>(ms / 1000));
        return Json(double(ms) / 1000.0);
    }
    case DateCoding::MillisecondsSince1970:
        return Json(static_cast<std::int64_t>(date.toMSecsSinceEpoch()));
    case DateCoding::ISO8601:
        return Json(rules::formatISO8601(date).toStdString());
    }
    return Json();
}

} // namespace detail

QByteArray toJSONText(const Json &value, bool pretty)
{
    // An indent of -1 puts everything on one line; 0 would still break lines.
    const std::string text = value.dump(pretty ? 4 : -1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace superjson
