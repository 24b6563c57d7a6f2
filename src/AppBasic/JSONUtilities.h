#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kit {

using JSON = nlohmann::ordered_json;

enum class JSONLayout { compact, pretty };

// What the throwing JSON helpers throw. `notADictionary` carries no message.
struct JSONError : std::runtime_error {
    enum class Kind { parse, notADictionary, encoding, writing };
    JSONError(Kind kind, const std::string &what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

// A record that nlohmann's encoder can write: a `to_json` for kit::JSON or for nlohmann::json.
template <class T>
concept JSONEncodable = (std::constructible_from<JSON, const T &> || std::constructible_from<nlohmann::json, const T &>)
    && !std::same_as<T, QString>;
template <class T>
concept JSONDecodable = requires(const JSON &j) { j.get<T>(); } || requires(const nlohmann::json &j) { j.get<T>(); };

namespace detail {
// Keeps every value as it is (NaN included), unlike a round trip through text.
JSON toOrdered(const nlohmann::json &value);

template <JSONEncodable T>
JSON encodeRecord(const T &record)
{
    try {
        if constexpr (std::constructible_from<JSON, const T &>)
            return JSON(record);
        else
            return toOrdered(nlohmann::json(record));
    } catch (const nlohmann::json::exception &e) {
        throw JSONError(JSONError::Kind::encoding, e.what());
    }
}

template <JSONDecodable T>
T decodeRecord(const QByteArray &bytes)
{
    if constexpr (requires(const JSON &j) { j.get<T>(); })
        return JSON::parse(bytes.constBegin(), bytes.constEnd()).template get<T>();
    else
        return nlohmann::json::parse(bytes.constBegin(), bytes.constEnd()).template get<T>();
}
} // namespace detail

// The JSON tree of a QVariant made of text, finite numbers, Booleans, null, lists and maps;
// nothing when anything else (a date, a URL, NaN, …) is inside.
std::optional<JSON> jsonValueOf(const QVariant &value);
// JSON → QVariant: integers as qlonglong (or qulonglong beyond its range), other numbers as double,
// null as QVariant::fromValue(nullptr) (or, with JSONNull::invalid, as an invalid QVariant), lists
// as QVariantList, objects as QVariantMap unless `readObject` reads one itself (a tagged value).
enum class JSONNull { nullptrValue, invalid };
using JSONObjectReader = std::function<std::optional<QVariant>(const JSON &object)>;
QVariant variantOf(const JSON &value, JSONNull null = JSONNull::nullptrValue, const JSONObjectReader &readObject = {});
// Writes JSON with "/" escaped as "\/". Throws JSONError(encoding) for a non-finite number.
QByteArray writeJSON(const JSON &value, JSONLayout layout);

// Text holding a JSON object → its dictionary. Nothing when the text has no UTF-8 form; throws
// JSONError(parse) on malformed JSON and JSONError(notADictionary) for any other top level.
std::optional<QVariantMap> jsonDictionary(const QString &text);
// Any JSON value, fragments allowed ("5" is the number 5, "null" the null value). Nothing when the
// text cannot be represented in `encoding`; throws JSONError(parse) on malformed JSON.
std::optional<QVariant> jsonObject(const QString &text, QStringConverter::Encoding encoding = QStringConverter::Utf8);
// Re-indents a JSON object or list; nothing for anything else (fragments included).
std::optional<QString> prettyJSON(const QString &text);
// Compact JSON of a map or list of JSON kinds; throws JSONError(writing) otherwise.
QString serializedJSONString(const QVariant &value);

// The record's encoding as a dictionary; throws JSONError (encoding, or notADictionary when the
// record encodes as a list or a single value).
template <JSONEncodable T>
QVariantMap jsonDictionary(const T &record)
{
    const JSON tree = detail::encodeRecord(record);
    writeJSON(tree, JSONLayout::compact); // rejects non-finite numbers as the encoder would
    if (!tree.is_object())
        throw JSONError(JSONError::Kind::notADictionary, {});
    return variantOf(tree).toMap();
}

// Through the dictionary: compact, in the dictionary's key order.
template <JSONEncodable T>
std::optional<QString> jsonString(const T &record)
{
    const QVariantMap dictionary = jsonDictionary(record);
    const auto tree = jsonValueOf(QVariant(dictionary));
    if (!tree)
        throw JSONError(JSONError::Kind::writing, "value cannot be written as JSON");
    return QString::fromUtf8(writeJSON(*tree, JSONLayout::compact));
}

// The encoder's own output: any top level, the record's key order.
template <JSONEncodable T>
std::optional<QString> encodedJSONString(const T &record)
{
    return QString::fromUtf8(writeJSON(detail::encodeRecord(record), JSONLayout::compact));
}

// Keeps a record in a settings value as one JSON text. Never throws; failures give nothing.
template <class T>
    requires JSONEncodable<T> && JSONDecodable<T>
struct ActionModelBridge {
    std::optional<QString> serialize(const std::optional<T> &value) const
    {
        if (!value)
            return std::nullopt;
        try {
            return jsonString(*value);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    std::optional<T> deserialize(const std::optional<QString> &object) const
    {
        if (!object)
            return std::nullopt;
        const QByteArray bytes = object->toUtf8();
        if (bytes.isEmpty())
            return std::nullopt;
        try {
            return detail::decodeRecord<T>(bytes);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
};

} // namespace kit
