#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One of the service's fixed date layouts: yyyy-MM-dd, a separator, HH:mm:ss, optional
// milliseconds, an optional literal letter at the end.
struct ServiceDateLayout
{
    bool milliseconds;
    char separator; // ' ' or 'T'
    char suffix;    // 0: none
};

// Strict reading and writing of a layout. Every layout is read and written as UTC: the service
// means UTC, also where the layout ends in a literal 'Z' or 'z'.
std::optional<QDateTime> parseServiceDate(const QString &text, ServiceDateLayout layout);
QString formatServiceDate(const QDateTime &date, ServiceDateLayout layout);

// A date transform: a date is read only from a JSON text that matches the layout exactly; a
// number, null or any other text gives no date. No date writes no text (the field is left out).
template<typename Transform>
struct ServiceDateTransform
{
    static std::optional<QDateTime> fromText(const QString &text) { return parseServiceDate(text, Transform::layout); }
    static QString toText(const QDateTime &date) { return formatServiceDate(date, Transform::layout); }

    template<typename Json>
    static std::optional<QDateTime> transformFromJSON(const Json &value)
    {
        if (!value.is_string())
            return std::nullopt;
        return fromText(QString::fromStdString(value.template get<std::string>()));
    }
    static std::optional<QString> transformToJSON(const std::optional<QDateTime> &date)
    {
        if (!date || !date->isValid())
            return std::nullopt;
        return toText(*date);
    }
};

// "yyyy-MM-dd HH:mm:ss"
struct ISO8601NormalDateTransform : ServiceDateTransform<ISO8601NormalDateTransform>
{
    static constexpr ServiceDateLayout layout{false, ' ', 0};
};

// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"
struct ISO8601SSSDateTransform : ServiceDateTransform<ISO8601SSSDateTransform>
{
    static constexpr ServiceDateLayout layout{true, 'T', 'Z'};
};

// "yyyy-MM-dd'T'HH:mm:ss'z'"
struct ISO8601sszDateTransform : ServiceDateTransform<ISO8601sszDateTransform>
{
    static constexpr ServiceDateLayout layout{false, 'T', 'z'};
};

// "yyyy-MM-dd'T'HH:mm:ss'Z'"
struct ISO8601ssZDateTransform : ServiceDateTransform<ISO8601ssZDateTransform>
{
    static constexpr ServiceDateLayout layout{false, 'T', 'Z'};
};
