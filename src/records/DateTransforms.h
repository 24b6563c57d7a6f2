#pragma once

#include "json/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The service's date texts, usable as member transforms of a record description. All are read and
// written in UTC (the service writes UTC); a value that is not such a text gives no date. The
// letter after the seconds is a literal, not a zone designator.
enum class ServiceDateLayout {
    Normal, // "yyyy-MM-dd HH:mm:ss"
    SSS,    // "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"
    ssz,    // "yyyy-MM-dd'T'HH:mm:ss'z'"
    ssZ,    // "yyyy-MM-dd'T'HH:mm:ss'Z'"
};

template <ServiceDateLayout Layout>
struct ServiceDateTransform {
    static std::optional<QDateTime> fromText(const QString &text);
    static QString toText(const QDateTime &date);

    bool fromJson(const superjson::Json &value, QDateTime &out) const;
    superjson::Json toJson(const QDateTime &date) const;
};

extern template struct ServiceDateTransform<ServiceDateLayout::Normal>;
extern template struct ServiceDateTransform<ServiceDateLayout::SSS>;
extern template struct ServiceDateTransform<ServiceDateLayout::ssz>;
extern template struct ServiceDateTransform<ServiceDateLayout::ssZ>;

using ISO8601NormalDateTransform = ServiceDateTransform<ServiceDateLayout::Normal>;
using ISO8601SSSDateTransform = ServiceDateTransform<ServiceDateLayout::SSS>;
using ISO8601sszDateTransform = ServiceDateTransform<ServiceDateLayout::ssz>;
using ISO8601ssZDateTransform = ServiceDateTransform<ServiceDateLayout::ssZ>;
