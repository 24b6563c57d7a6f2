#pragma once

#include "json/JSONValue.h"
#include "json/TypeTraits.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// How records and enums are described, once, for every decoder and the encoder.
//
// A record is an aggregate with one ADL-visible function listing its members in order:
//
//     template <class V> void describe(V &v, FaceTask &r)
//     {
//         v("ID", r.ID);                                  // required: T
//         v("Duration", r.Duration);                      // optional: std::optional<T>
//         v("CreatedTime", r.CreatedTime, NormalDate{});  // with a value transform of your own
//     }
//
// A member's C++ type decides how it is read: `T` is required (the lenient decoder's `decode`, the
// strict decoder fails when it is missing), `std::optional<T>` is optional (`decodeIfPresent`; the
// encoder leaves it out when empty). A member's default is its value in a default-constructed record:
// the lenient decoder falls back to it wherever the strategies ask for the type's default, ahead of
// the type's own (`qint64 n = 30` reads `{}` as 30), which the service records' reply forms rely on.
// A recorded default in force still comes first.
//
// An enum lists its raw values (strings, integers or booleans), with an optional default case that
// makes it lenient (null, a mismatched or an unknown raw value decodes as the default case; the
// strict decoder takes it for an unknown raw value). Without one, a raw value no case has fails the
// decode, in the lenient decoder too:
//
//     constexpr auto describe(FaceTaskStatus)
//     {
//         using enum FaceTaskStatus;
//         return superjson::rawValues<FaceTaskStatus>({{processing, "processing"}, {success, "success"}});
//     }
//
// A transform is any object with
//     bool fromJson(const Json &value, U &out) const;   // true when the value gives a U
//     Json toJson(const U &value) const;
// for the member's type U (without the optional). The lenient decoder asks it for a present member
// instead of its own rules, and the encoder uses it in the reply form; the strict decoder and the
// stored form use the plain rules.
namespace superjson {

template <class E, class Raw, std::size_t N>
struct EnumDescription
{
    std::array<std::pair<E, Raw>, N> cases;
    std::optional<E> defaultCase;

    const Raw *rawValue(E value) const
    {
        for (const auto &c : cases) {
            if (c.first == value)
                return &c.second;
        }
        return nullptr;
    }
    template <class R>
    std::optional<E> fromRaw(const R &raw) const
    {
        for (const auto &c : cases) {
            if constexpr (std::is_integral_v<Raw> && !std::is_same_v<Raw, bool> && std::is_integral_v<R>) {
                if (std::cmp_equal(c.second, raw))
                    return c.first;
            } else if (c.second == raw) {
                return c.first;
            }
        }
        return std::nullopt;
    }
};

template <class E, class Raw = std::string_view, std::size_t N>
constexpr EnumDescription<E, Raw, N> rawValues(const std::pair<E, Raw> (&cases)[N])
{
    EnumDescription<E, Raw, N> d{};
    for (std::size_t i = 0; i < N; ++i)
        d.cases[i] = cases[i];
    return d;
}

// With a default case: unknown, null or mismatched raw values give it in the lenient decoder.
template <class E, class Raw = std::string_view, std::size_t N>
constexpr EnumDescription<E, Raw, N> rawValues(E defaultCase, const std::pair<E, Raw> (&cases)[N])
{
    EnumDescription<E, Raw, N> d = rawValues<E, Raw, N>(cases);
    d.defaultCase = defaultCase;
    return d;
}

namespace detail {

// Accepts any description call; used to detect described records.
struct DescribeProbe
{
    template <class... A>
    void operator()(A &&...) { }
};

template <class D> struct EnumDescriptionTraits;
template <class E, class R, std::size_t N>
struct EnumDescriptionTraits<EnumDescription<E, R, N>>
{
    using Raw = R;
};

} // namespace detail

template <class T>
concept DescribedRecord = std::is_class_v<T> && requires(T &t, detail::DescribeProbe &p) { describe(p, t); };

template <class T>
concept DescribedEnum = std::is_enum_v<T> && requires { describe(T{}); };

template <DescribedEnum E>
const auto &enumDescription()
{
    static const auto description = describe(E{});
    return description;
}

template <DescribedEnum E>
using EnumRaw = typename detail::EnumDescriptionTraits<std::decay_t<decltype(describe(E{}))>>::Raw;

// The type a raw value is read as: strings as QString, integers as 64 bits, booleans as such.
template <DescribedEnum E>
using EnumRawDecodeType = std::conditional_t<
    std::same_as<EnumRaw<E>, bool>, bool,
    std::conditional_t<std::is_integral_v<EnumRaw<E>>, std::int64_t, QString>>;

template <DescribedEnum E>
Json enumRawJson(E value)
{
    const auto *raw = enumDescription<E>().rawValue(value);
    if (!raw)
        return Json();
    using Raw = EnumRaw<E>;
    if constexpr (std::same_as<Raw, bool>)
        return Json(*raw);
    else if constexpr (std::is_integral_v<Raw>)
        return Json(static_cast<std::int64_t>(*raw));
    else
        return Json(std::string(std::string_view(*raw)));
}

template <DescribedEnum E>
std::optional<E> enumFromRaw(const EnumRawDecodeType<E> &raw)
{
    if constexpr (std::same_as<EnumRawDecodeType<E>, QString>) {
        const QByteArray utf8 = raw.toUtf8();
        return enumDescription<E>().fromRaw(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    } else {
        return enumDescription<E>().fromRaw(raw);
    }
}

template <DescribedEnum E>
std::string enumRawDescription(const EnumRawDecodeType<E> &raw)
{
    if constexpr (std::same_as<EnumRawDecodeType<E>, QString>)
        return "String value " + raw.toStdString();
    else if constexpr (std::same_as<EnumRawDecodeType<E>, bool>)
        return std::string("Bool value ") + (raw ? "true" : "false");
    else
        return "Int value " + std::to_string(raw);
}

} // namespace superjson
