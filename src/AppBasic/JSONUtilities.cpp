/*
 * Moves data between JSON text, JSON trees and QVariant values. Reading first turns the text into
 * checked UTF-8 bytes, then parses them into a tree, and variantOf builds the Qt values from it.
 * Writing goes the other way: jsonValueOf builds a tree or refuses, and writeJSON turns it into
 * bytes. Failures take two forms, an empty optional or a thrown JSONError, and which one a caller
 * meets depends on the entry point and the stage.
 */
#include "AppBasic/JSONUtilities.h"

#include <QStringEncoder>
#include <QVariantList>
#include <QVariantMap>

#include <climits>
#include <cmath>

namespace kit {

namespace {

// Walks the whole tree and stops at the first NaN or infinity. Integers need no test.
bool hasNonFinite(const JSON &j) // NOLINT(misc-no-recursion)
{
    if (j.is_number_float())
        return !std::isfinite(j.get<double>());
    if (j.is_structured()) {
        for (const auto &e : j)
            if (hasNonFinite(e))
                return true;
    }
    return false;
}

std::optional<QVariantMap> dictionaryOf(const JSON &tree)
{
    if (!tree.is_object())
        return std::nullopt;
    return variantOf(tree).toMap();
}

// Turns the library's parse exceptions into JSONError, so callers need not know the library's
// types. Empty input is a parse error as well, not an empty value.
JSON parseBytes(const QByteArray &bytes)
{
    try {
        return JSON::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const JSON::exception &e) {
        throw JSONError(JSONError::Kind::parse, e.what());
    }
}

// The text's bytes in `encoding`, or nothing when the text cannot be represented there
// (some encoders replace what they cannot write without saying so: the round trip tells).
std::optional<QByteArray> bytesOf(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    // If an encoder wrote "?" for a character it lacks, decoding would give "?" and the comparison
    // with the original text would fail.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != text)
        return std::nullopt;
    return bytes;
}

} // namespace

namespace detail {
// Rebuilds the tree node by node. The source type keeps its object keys sorted, so the members
// arrive in key order and not in the order of the text they were parsed from.
JSON toOrdered(const nlohmann::json &value) // NOLINT(misc-no-recursion)
{
    switch (value.type()) {
    case nlohmann::json::value_t::array: {
        JSON a = JSON::array();
        for (const auto &e : value)
            a.push_back(toOrdered(e));
        return a;
    }
    case nlohmann::json::value_t::object: {
        JSON o = JSON::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            o[it.key()] = toOrdered(it.value());
        return o;
    }
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    // Kept apart from the signed case so that values above the signed 64-bit maximum survive.
    case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: return value.get<std::string>();
    default: return nullptr;
    }
}
} // namespace detail

// One value without a JSON kind, at any depth, makes the whole result empty; nothing is skipped or
// replaced. An invalid QVariant counts as such a value, while a QVariant holding nullptr becomes
// JSON null.
std::optional<JSON> jsonValueOf(const QVariant &v) // NOLINT(misc-no-recursion)
{
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return JSON(nullptr);
    case QMetaType::Bool:
        return JSON(v.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return JSON(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return JSON(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return JSON(d);
    }
    case QMetaType::QString:
        return JSON(v.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        JSON a = JSON::array();
        for (const QVariant &e : v.toList()) {
            auto j = jsonValueOf(e);
            if (!j)
                return std::nullopt;
            a.push_back(std::move(*j));
        }
        return a;
    }
    case QMetaType::QVariantMap: {
        JSON o = JSON::object();
        const QVariantMap m = v.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            auto j = jsonValueOf(it.value());
            if (!j)
                return std::nullopt;
            o[it.key().toStdString()] = std::move(*j);
        }
        return o;
    }
    default:
        return std::nullopt; // dates, data, URLs and the rest have no JSON kind
    }
}

// The null choice and the object reader are passed down unchanged, so they apply at every depth.
// With JSONNull::invalid a null becomes an invalid QVariant, which jsonValueOf refuses to write
// back.
QVariant variantOf(const JSON &j, JSONNull null, const JSONObjectReader &readObject) // NOLINT(misc-no-recursion)
{
    switch (j.type()) {
    case JSON::value_t::null:
        return null == JSONNull::invalid ? QVariant() : QVariant::fromValue(nullptr);
    case JSON::value_t::boolean:
        return j.get<bool>();
    case JSON::value_t::number_integer:
        return qlonglong(j.get<std::int64_t>());
    case JSON::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        // The parser stores non-negative integers as unsigned. Those that fit become qlonglong, so
        // 5 and -5 have the same type in Qt; 9223372036854775808 is one too large and stays
        // qulonglong.
        return u <= std::uint64_t(LLONG_MAX) ? QVariant(qlonglong(u)) : QVariant(qulonglong(u));
    }
    case JSON::value_t::number_float:
        return j.get<double>();
    case JSON::value_t::string:
        return QString::fromStdString(j.get<std::string>());
    case JSON::value_t::array: {
        QVariantList l;
        for (const auto &e : j)
            l.push_back(variantOf(e, null, readObject));
        return l;
    }
    case JSON::value_t::object: {
        if (readObject) {
            // The reader sees an object before its members are converted. What it returns is used
            // as it is; when it returns nothing, the object becomes an ordinary map.
            if (auto read = readObject(j))
                return *std::move(read);
        }
        QVariantMap m;
        for (auto it = j.begin(); it != j.end(); ++it)
            m.insert(QString::fromStdString(it.key()), variantOf(it.value(), null, readObject));
        return m;
    }
    case JSON::value_t::binary:
    case JSON::value_t::discarded:
        break;
    }
    return {};
}

QByteArray writeJSON(const JSON &value, JSONLayout layout)
{
    // The library would write NaN or infinity as null without an error, so the tree is checked
    // before it is dumped.
    if (hasNonFinite(value))
        throw JSONError(JSONError::Kind::encoding, "a number is not finite");
    const std::string text = layout == JSONLayout::pretty ? value.dump(2) : value.dump();
    // A "/" can only stand inside a string, so escaping every one is safe.
    QByteArray out = QByteArray::fromStdString(text);
    // "a/b" is written as "a\/b", which a JSON parser reads back as "a/b".
    out.replace("/", "\\/");
    return out;
}

// Has three ways to fail: text that UTF-8 cannot represent gives nothing, malformed JSON throws a
// parse error, and valid JSON of another kind, such as [1], throws notADictionary.
std::optional<QVariantMap> jsonDictionary(const QString &text)
{
    const auto bytes = bytesOf(text, QStringConverter::Utf8);
    if (!bytes)
        return std::nullopt;
    const JSON tree = parseBytes(*bytes);
    auto dictionary = dictionaryOf(tree);
    if (!dictionary)
        throw JSONError(JSONError::Kind::notADictionary, {});
    return dictionary;
}

std::optional<QVariant> jsonObject(const QString &text, QStringConverter::Encoding encoding)
{
    // The parser reads UTF-8; the encoding only decides whether the text is representable.
    if (!bytesOf(text, encoding))
        return std::nullopt;
    const auto bytes = bytesOf(text, QStringConverter::Utf8);
    if (!bytes)
        return std::nullopt;
    // Unlike prettyJSON, this accepts a bare value at the top level: the text 5 gives a number.
    // Malformed JSON throws.
    return variantOf(parseBytes(*bytes));
}

std::optional<QString> prettyJSON(const QString &text)
{
    const auto bytes = bytesOf(text, QStringConverter::Utf8);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    // Parses directly instead of through parseBytes, because malformed text is reported here as
    // nothing and not as a JSONError.
    try {
        const JSON tree = JSON::parse(bytes->constBegin(), bytes->constEnd());
        if (!tree.is_structured())
            return std::nullopt; // no fragments here
        return QString::fromUtf8(writeJSON(tree, JSONLayout::pretty));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString serializedJSONString(const QVariant &value)
{
    const auto tree = jsonValueOf(value);
    // Only a list or a map may stand at the top: a list holding 5 gives [5], while 5 alone throws
    // the same error as a value with no JSON kind.
    if (!tree || !tree->is_structured())
        throw JSONError(JSONError::Kind::writing, "value cannot be written as JSON");
    return QString::fromUtf8(writeJSON(*tree, JSONLayout::compact));
}

} // namespace kit
