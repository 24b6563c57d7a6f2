/*
 * Sorts C++ types at compile time into the kinds the JSON code handles and gives them display
 * names. The traits in detail recognise a template by partial specialisation and expose its inner
 * types, and the concepts wrap those traits so that templates can be constrained by them.
 * typeName() branches on the same concepts and calls itself for inner types. A type that matches
 * none of its branches ends in demangledName().
 */
#pragma once

#include "json/Decimal.h"
#include "json/JSONValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace superjson {

// Declared without a body: IsSuper needs only the name to match Super<T>, so the definition can
// depend on this header.
template <class T>
struct Super;

namespace detail {

// Wrapped exists only in the specialisation, so test the value before naming it. A const or
// reference-qualified optional takes the false branch.
template <class T> struct IsOptional : std::false_type { };
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using Wrapped = T; };

// Unlike IsOptional this has a result for every T. One layer is removed: optional<int> gives int,
// optional<optional<int>> gives optional<int>.
template <class T> struct Unwrap { using type = T; };
template <class T> struct Unwrap<std::optional<T>> { using type = T; };
// The member type without its optional.
template <class T> using Unwrapped = typename Unwrap<T>::type;

// Recognises std::vector with its default allocator and QList; other containers, std::array for
// one, count as no sequence.
template <class T> struct IsSequence : std::false_type { };
template <class T> struct IsSequence<std::vector<T>> : std::true_type { using Element = T; };
template <class T> struct IsSequence<QList<T>> : std::true_type { using Element = T; };

// Only maps keyed by text match, as JSON object keys are text. Key tells generic code which string
// type to build before inserting.
template <class T> struct IsStringMap : std::false_type { };
template <class V> struct IsStringMap<std::map<std::string, V>> : std::true_type { using Key = std::string; using Value = V; };
template <class V> struct IsStringMap<std::map<QString, V>> : std::true_type { using Key = QString; using Value = V; };
template <class V> struct IsStringMap<QMap<QString, V>> : std::true_type { using Key = QString; using Value = V; };
template <class V> struct IsStringMap<QHash<QString, V>> : std::true_type { using Key = QString; using Value = V; };

// Matches std::map with the default ordering whatever its key. Iterating a std::map yields
// key/value pairs, while iterating QMap or QHash yields the values, so generic loops have to
// differ.
template <class T> struct IsStdMap : std::false_type { };
template <class K, class V> struct IsStdMap<std::map<K, V>> : std::true_type { };

template <class T> struct IsSuper : std::false_type { };
template <class T> struct IsSuper<Super<T>> : std::true_type { using Wrapped = T; };

// A unique address per type, cheaper than type_info for exact-type checks.
template <class T> inline constexpr char typeTag = 0;
// Equal pointers mean the identical type; int and const int differ. The tag is an inline variable,
// so its address is the same in all translation units of the program.
template <class T> constexpr const void *typeId() { return &typeTag<T>; }

std::string demangledName(const char *mangled);

} // namespace detail

// bool and the character types are integral in C++ and would otherwise pass as numbers. signed
// char and unsigned char stay in, because std::int8_t and std::uint8_t are normally aliases of
// them.
template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>
    && !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t>
    && !std::same_as<T, char32_t>;

template <class T>
concept StringType = std::same_as<T, QString> || std::same_as<T, std::string>;

template <class T>
concept Floating = std::same_as<T, float> || std::same_as<T, double>;

// The types a container reads with its own members and the transformer converts.
template <class T>
concept Primitive = std::same_as<T, bool> || Integer<T> || Floating<T> || StringType<T>;

template <class T> concept Optional = detail::IsOptional<T>::value;
template <class T> concept Sequence = detail::IsSequence<T>::value;
template <class T> concept StringMap = detail::IsStringMap<T>::value;
template <class T> concept SuperWrapper = detail::IsSuper<T>::value;

// Date, Data, URL and Decimal: read by rules of their own under the decoder's settings.
template <class T>
concept SpecialValue = std::same_as<T, QDateTime> || std::same_as<T, QByteArray>
    || std::same_as<T, QUrl> || std::same_as<T, Decimal>;

// Display names used in error texts: "Bool", "Int64", "String", "Date", "Array<Int32>", records
// by their unqualified C++ name.
template <class T>
std::string typeName()
{
    // if constexpr discards the branches not taken, so members such as Wrapped or Element are
    // named only for types that have them. For std::optional<std::vector<std::int32_t>> the calls
    // nest to "Optional<Array<Int32>>".
    if constexpr (std::same_as<T, bool>)
        return "Bool";
    else if constexpr (Integer<T>)
        return std::string(std::is_signed_v<T> ? "Int" : "UInt") + std::to_string(sizeof(T) * 8);
    else if constexpr (std::same_as<T, float>)
        return "Float";
    else if constexpr (std::same_as<T, double>)
        return "Double";
    else if constexpr (StringType<T>)
        return "String";
    else if constexpr (std::same_as<T, QDateTime>)
        return "Date";
    else if constexpr (std::same_as<T, QByteArray>)
        return "Data";
    else if constexpr (std::same_as<T, QUrl>)
        return "URL";
    else if constexpr (std::same_as<T, Decimal>)
        return "Decimal";
    else if constexpr (std::same_as<T, Json>)
        return "JSON";
    else if constexpr (Optional<T>)
        return "Optional<" + typeName<typename detail::IsOptional<T>::Wrapped>() + ">";
    else if constexpr (Sequence<T>)
        return "Array<" + typeName<typename detail::IsSequence<T>::Element>() + ">";
    else if constexpr (StringMap<T>)
        return "Dictionary<String, " + typeName<typename detail::IsStringMap<T>::Value>() + ">";
    else if constexpr (SuperWrapper<T>)
        return "Super<" + typeName<typename detail::IsSuper<T>::Wrapped>() + ">";
    else
        return detail::demangledName(typeid(T).name());
}

// The expectations named by nested-container mismatches.
inline std::string dictionaryTypeName() { return "Dictionary<String, Any>"; }
inline std::string arrayTypeName() { return "Array<Any>"; }
inline std::string keyedContainerTypeName() { return "KeyedDecodingContainer<SuperJSONKey>"; }

} // namespace superjson
