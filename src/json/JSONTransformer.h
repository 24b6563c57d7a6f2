#pragma once

#include "json/Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

namespace superjson {

class SuperDecoder;

// Converts the decoder's current value (the top of its container stack) into the requested type
// when that value is null or not directly of that type. The caller makes the value current
// before the call and removes it afterwards.
//
// The 64-bit integer operations serve the platform-sized integers as well. The generic optional
// conversion is a fixed rule of the decoder (a template cannot be virtual): null gives the
// default of the optional type, anything else no value.
class JSONTransformer
{
public:
    virtual ~JSONTransformer() = default;

    virtual bool transformBool(SuperDecoder &decoder) const = 0;
    virtual std::int8_t transformInt8(SuperDecoder &decoder) const = 0;
    virtual std::int16_t transformInt16(SuperDecoder &decoder) const = 0;
    virtual std::int32_t transformInt32(SuperDecoder &decoder) const = 0;
    virtual qint64 transformInt64(SuperDecoder &decoder) const = 0;
    virtual std::uint8_t transformUInt8(SuperDecoder &decoder) const = 0;
    virtual std::uint16_t transformUInt16(SuperDecoder &decoder) const = 0;
    virtual std::uint32_t transformUInt32(SuperDecoder &decoder) const = 0;
    virtual quint64 transformUInt64(SuperDecoder &decoder) const = 0;
    virtual float transformFloat(SuperDecoder &decoder) const = 0;
    virtual double transformDouble(SuperDecoder &decoder) const = 0;
    virtual QString transformString(SuperDecoder &decoder) const = 0;
    virtual QDateTime transformDate(SuperDecoder &decoder) const = 0;
    virtual QByteArray transformData(SuperDecoder &decoder) const = 0;
    virtual QUrl transformURL(SuperDecoder &decoder) const = 0;
    virtual Decimal transformDecimal(SuperDecoder &decoder) const = 0;

    virtual std::optional<bool> transformOptionalBool(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::int8_t> transformOptionalInt8(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::int16_t> transformOptionalInt16(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::int32_t> transformOptionalInt32(SuperDecoder &decoder) const = 0;
    virtual std::optional<qint64> transformOptionalInt64(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::uint8_t> transformOptionalUInt8(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::uint16_t> transformOptionalUInt16(SuperDecoder &decoder) const = 0;
    virtual std::optional<std::uint32_t> transformOptionalUInt32(SuperDecoder &decoder) const = 0;
    virtual std::optional<quint64> transformOptionalUInt64(SuperDecoder &decoder) const = 0;
    virtual std::optional<float> transformOptionalFloat(SuperDecoder &decoder) const = 0;
    virtual std::optional<double> transformOptionalDouble(SuperDecoder &decoder) const = 0;
    virtual std::optional<QString> transformOptionalString(SuperDecoder &decoder) const = 0;
    virtual std::optional<QDateTime> transformOptionalDate(SuperDecoder &decoder) const = 0;
    virtual std::optional<QByteArray> transformOptionalData(SuperDecoder &decoder) const = 0;
    virtual std::optional<QUrl> transformOptionalURL(SuperDecoder &decoder) const = 0;
    virtual std::optional<Decimal> transformOptionalDecimal(SuperDecoder &decoder) const = 0;
};

// The system's transformer: numeric text to numbers, booleans to numbers, numbers and booleans
// to text, numbers and text to booleans, timestamps to dates, text to addresses; otherwise the
// type's default. It never reports an error of its own. Stateless; subclass to change a rule
// (the optional conversions call their twins through virtual dispatch).
class Transformer : public JSONTransformer
{
public:
    bool transformBool(SuperDecoder &decoder) const override;
    std::int8_t transformInt8(SuperDecoder &decoder) const override;
    std::int16_t transformInt16(SuperDecoder &decoder) const override;
    std::int32_t transformInt32(SuperDecoder &decoder) const override;
    qint64 transformInt64(SuperDecoder &decoder) const override;
    std::uint8_t transformUInt8(SuperDecoder &decoder) const override;
    std::uint16_t transformUInt16(SuperDecoder &decoder) const override;
    std::uint32_t transformUInt32(SuperDecoder &decoder) const override;
    quint64 transformUInt64(SuperDecoder &decoder) const override;
    float transformFloat(SuperDecoder &decoder) const override;
    double transformDouble(SuperDecoder &decoder) const override;
    QString transformString(SuperDecoder &decoder) const override;
    QDateTime transformDate(SuperDecoder &decoder) const override;
    QByteArray transformData(SuperDecoder &decoder) const override;
    QUrl transformURL(SuperDecoder &decoder) const override;
    Decimal transformDecimal(SuperDecoder &decoder) const override;

    std::optional<bool> transformOptionalBool(SuperDecoder &decoder) const override;
    std::optional<std::int8_t> transformOptionalInt8(SuperDecoder &decoder) const override;
    std::optional<std::int16_t> transformOptionalInt16(SuperDecoder &decoder) const override;
    std::optional<std::int32_t> transformOptionalInt32(SuperDecoder &decoder) const override;
    std::optional<qint64> transformOptionalInt64(SuperDecoder &decoder) const override;
    std::optional<std::uint8_t> transformOptionalUInt8(SuperDecoder &decoder) const override;
    std::optional<std::uint16_t> transformOptionalUInt16(SuperDecoder &decoder) const override;
    std::optional<std::uint32_t> transformOptionalUInt32(SuperDecoder &decoder) const override;
    std::optional<quint64> transformOptionalUInt64(SuperDecoder &decoder) const override;
    std::optional<float> transformOptionalFloat(SuperDecoder &decoder) const override;
    std::optional<double> transformOptionalDouble(SuperDecoder &decoder) const override;
    std::optional<QString> transformOptionalString(SuperDecoder &decoder) const override;
    std::optional<QDateTime> transformOptionalDate(SuperDecoder &decoder) const override;
    std::optional<QByteArray> transformOptionalData(SuperDecoder &decoder) const override;
    std::optional<QUrl> transformOptionalURL(SuperDecoder &decoder) const override;
    std::optional<Decimal> transformOptionalDecimal(SuperDecoder &decoder) const override;
};

} // namespace superjson
