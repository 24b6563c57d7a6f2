/*
 * Holds the settings that steer a lenient decode, as small value types gathered in Options.
 * Several pair a kind with the data that kind needs, and their static factories build them so that
 * the two agree. SuperDecoder takes its own Options when built, and it and its containers consult
 * the strategies as they go: key conversion when a keyed container opens, the nested-container
 * cases when a value does not fit, date and data kinds when a single value is unboxed.
 */
#pragma once

#include "json/SuperJSONKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace superjson {

// Named only by reference in function signatures and behind a shared_ptr, so declarations are
// enough here.
class SuperDecoder;
class JSONTransformer;

// The factories fill the fields by position, so kind, formatter and custom must keep this order.
struct DateDecodingStrategy
{
    enum class Kind { DeferredToDate, SecondsSince1970, MillisecondsSince1970, ISO8601, Formatted, Custom };
    using Formatter = std::function<std::optional<QDateTime>(const QString &)>;
    using Function = std::function<QDateTime(SuperDecoder &)>;

    Kind kind = Kind::DeferredToDate;
    // Read under Formatted only. An empty result means the text is not a date; without a
    // formatter, SuperDecoder::unboxDate gives no date at all.
    Formatter formatter;
    // Read under Custom only, and called with the decoder standing on the date's own value.
    Function custom;

    static DateDecodingStrategy deferredToDate() { return {}; }
    static DateDecodingStrategy secondsSince1970() { return {Kind::SecondsSince1970, {}, {}}; }
    static DateDecodingStrategy millisecondsSince1970() { return {Kind::MillisecondsSince1970, {}, {}}; }
    static DateDecodingStrategy iso8601() { return {Kind::ISO8601, {}, {}}; }
    static DateDecodingStrategy formatted(Formatter formatter) { return {Kind::Formatted, std::move(formatter), {}}; }
    // A QDateTime format ("yyyy-MM-dd HH:mm:ss"), read in the given zone with the C locale.
    static DateDecodingStrategy formatted(const QString &format, const QTimeZone &zone = QTimeZone::utc());
    static DateDecodingStrategy customized(Function function) { return {Kind::Custom, {}, std::move(function)}; }
};

struct DataDecodingStrategy
{
    enum class Kind { DeferredToData, Base64, Custom };
    using Function = std::function<QByteArray(SuperDecoder &)>;

    // Base64 is the default, which is why base64() can return a plain {} while deferredToData()
    // has to name its kind.
    Kind kind = Kind::Base64;
    Function custom;

    static DataDecodingStrategy deferredToData() { return {Kind::DeferredToData, {}}; }
    static DataDecodingStrategy base64() { return {}; }
    static DataDecodingStrategy customized(Function function) { return {Kind::Custom, std::move(function)}; }
};

// Under ConvertFromString the texts are compared exactly and in field order, so a text given for
// two values takes the earlier meaning.
struct NonConformingFloatDecodingStrategy
{
    enum class Kind { Throw, ConvertFromString };

    Kind kind = Kind::Throw;
    std::string positiveInfinity;
    std::string negativeInfinity;
    std::string nan;

    static NonConformingFloatDecodingStrategy throwing() { return {}; }
    static NonConformingFloatDecodingStrategy convertFromString(std::string positiveInfinity,
                                                                std::string negativeInfinity,
                                                                std::string nan)
    {
        return {Kind::ConvertFromString, std::move(positiveInfinity), std::move(negativeInfinity), std::move(nan)};
    }
};

struct KeyDecodingStrategy
{
    enum class Kind { UseDefaultKeys, ConvertFromSnakeCase, Custom };
    // Given the coding path down to a member (ending with the member's own key), its new key.
    using Converter = std::function<SuperJSONKey(const CodingPath &)>;

    Kind kind = Kind::UseDefaultKeys;
    // A Custom strategy without a converter leaves keys as they are. When two members end up with
    // the same new key, the keyed container keeps the first one it meets.
    Converter converter;

    static KeyDecodingStrategy useDefaultKeys() { return {}; }
    static KeyDecodingStrategy convertFromSnakeCase() { return {Kind::ConvertFromSnakeCase, {}}; }
    static KeyDecodingStrategy customized(Converter converter) { return {Kind::Custom, std::move(converter)}; }
    // Renames members by their full path: {{"a", "b"}, "x"} renames b inside a only.
    static KeyDecodingStrategy pathMapping(std::map<std::vector<std::string>, std::string> mapping);
};

// "user_name" → "userName", "_user_name__" → "_userName__", "URL_path" → "urlPath", "ID" → "ID".
std::string convertFromSnakeCase(const std::string &key);

enum class KeyNotFoundDecodingStrategy { Throw, UseDefaultValue };

struct ValueNotFoundDecodingStrategy
{
    enum class Kind { Throw, UseDefaultValue, Custom };

    Kind kind = Kind::Throw;
    // Under Custom; none stands for the system's own Transformer.
    std::shared_ptr<const JSONTransformer> transformer;

    static ValueNotFoundDecodingStrategy throwing() { return {}; }
    static ValueNotFoundDecodingStrategy useDefaultValue() { return {Kind::UseDefaultValue, {}}; }
    static ValueNotFoundDecodingStrategy custom(std::shared_ptr<const JSONTransformer> transformer)
    {
        return {Kind::Custom, std::move(transformer)};
    }
};

// Decides what opening a container gives when the value is absent, null or of another kind: an
// error, a container over {} or [], or one over the recorded default.
struct NestedContainerDecodingStrategy
{
    enum class Case { Throw, UseEmptyContainer, UseDefaultValue };
    using KeyNotFound = Case;
    using ValueNotFound = Case;
    using TypeMismatch = Case;

    KeyNotFound keyNotFound = Case::UseDefaultValue;
    // Covers a null at the top or inside an array. A null found under a key is handled by
    // typeMismatch instead.
    ValueNotFound valueNotFound = Case::UseDefaultValue;
    TypeMismatch typeMismatch = Case::UseDefaultValue;
};

// Chooses the members whose string value may be parsed as JSON text; the text must also start with
// { or [.
struct JSONStringDecodingStrategy
{
    enum class Kind { ContainsKeys, All };

    Kind kind = Kind::All;
    std::vector<SuperJSONKey> keys;

    static JSONStringDecodingStrategy all() { return {}; }
    static JSONStringDecodingStrategy containsKeys(std::vector<SuperJSONKey> keys)
    {
        return {Kind::ContainsKeys, std::move(keys)};
    }
    bool accepts(const std::string &key) const;
};

using CodingUserInfoKey = std::string;
using UserInfo = std::map<CodingUserInfoKey, std::any>;

// A snapshot of every setting, taken at the start of each decode. A default-constructed one holds
// the lenient decoder's defaults (the transformer defaults to the system's own).
struct Options
{
    DateDecodingStrategy dateDecodingStrategy;
    DataDecodingStrategy dataDecodingStrategy;
    NonConformingFloatDecodingStrategy nonConformingFloatDecodingStrategy;
    KeyDecodingStrategy keyDecodingStrategy;
    KeyNotFoundDecodingStrategy keyNotFoundDecodingStrategy = KeyNotFoundDecodingStrategy::UseDefaultValue;
    // Set explicitly because the type's own default is Throw. With no transformer given,
    // SuperDecoder::transformer() supplies one shared instance.
    ValueNotFoundDecodingStrategy valueNotFoundDecodingStrategy = ValueNotFoundDecodingStrategy::custom(nullptr);
    NestedContainerDecodingStrategy nestedContainerDecodingStrategy;
    JSONStringDecodingStrategy jsonStringDecodingStrategy;
    UserInfo userInfo;
};

} // namespace superjson
