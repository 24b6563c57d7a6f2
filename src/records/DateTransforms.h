#pragma once

#include "json/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The service's two date texts, usable as member transforms of a record description. Both are read
// and written in UTC (the service writes UTC); a value that is not such a text gives no date.
// "Normal": "yyyy-MM-dd HH:mm:ss"; "SSS": "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'".
struct ISO8601NormalDateTransform {
    static std::optional<QDateTime> fromText(const QString &text);
    static QString toText(const QDateTime &date);

    bool fromJson(const superjson::Json &value, QDateTime &out) const;
    superjson::Json toJson(const QDateTime &date) const;
};

struct ISO8601SSSDateTransform {
    static std::optional<QDateTime> fromText(const QString &text);
    static QString toText(const QDateTime &date);

    bool fromJson(const superjson::Json &value, QDateTime &out) const;
    superjson::Json toJson(const QDateTime &date) const;
};
