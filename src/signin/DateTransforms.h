#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The service's two date texts. Both are read as UTC (the service writes UTC) and written in UTC.
// "Normal": "yyyy-MM-dd HH:mm:ss"; "SSS": "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'". Anything else gives no date.
struct ISO8601NormalDateTransform {
    static std::optional<QDateTime> fromText(const QString &text);
    static QString toText(const QDateTime &date);
};

struct ISO8601SSSDateTransform {
    static std::optional<QDateTime> fromText(const QString &text);
    static QString toText(const QDateTime &date);
};

// The stored form of a date: seconds since 2001-01-01 00:00:00 UTC, to the millisecond.
double secondsSinceReferenceDate(const QDateTime &date);
std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds);
