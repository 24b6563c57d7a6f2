/*
 * Compares a value with the target's limits in 128 bits and casts it only when it fits, so a
 * narrowing cast never changes the number. The fixed-width conversions all pass through
 * detail::exact, which asks detail::fits; the Boolean and floating-point ones return a plain value
 * and skip that check.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

// Conversions of any integer (128-bit ones included) to Booleans, floating point and fixed-width
// integers. The integer conversions are exact and give nothing outside the target's range.
namespace kit {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

template <class T>
concept AnyInteger = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_same_v<T, Int128>
    || std::is_same_v<T, UInt128>;

namespace detail {
// Int128 is named outright because the standard traits may not count it as an integer when
// compiler extensions are off.
template <class T>
constexpr bool isSigned = std::is_same_v<T, Int128> || (std::is_integral_v<T> && std::is_signed_v<T>);

template <class To, AnyInteger From>
constexpr bool fits(From v)
{
    // A negative value must be settled before the unsigned comparison below, where -1 would turn
    // into the largest 128-bit number. For int8_t, -128 passes and -129 fails.
    if constexpr (isSigned<From>) {
        if (v < 0) {
            if constexpr (!std::is_signed_v<To>)
                return false;
            else
                return Int128(v) >= Int128(std::numeric_limits<To>::min());
        }
    }
    // Only zero and positive values get here, so widening keeps them intact: 200 fits uint8_t (at
    // most 255) but not int8_t (at most 127).
    return UInt128(v) <= UInt128(std::numeric_limits<To>::max());
}

template <class To, AnyInteger From>
constexpr std::optional<To> exact(From v)
{
    if (!fits<To>(v))
        return std::nullopt;
    return To(v);
}
} // namespace detail

template <AnyInteger T> constexpr bool asBool(T v) { return v != 0; }
// Large values may round: a double holds every integer up to 2^53, a float only up to 2^24.
template <AnyInteger T> constexpr double asDouble(T v) { return static_cast<double>(v); }
template <AnyInteger T> constexpr float asFloat(T v) { return static_cast<float>(v); }

template <AnyInteger T> constexpr std::optional<std::int64_t> asInt(T v) { return detail::exact<std::int64_t>(v); }
template <AnyInteger T> constexpr std::optional<std::int8_t> asInt8(T v) { return detail::exact<std::int8_t>(v); }
template <AnyInteger T> constexpr std::optional<std::int16_t> asInt16(T v) { return detail::exact<std::int16_t>(v); }
template <AnyInteger T> constexpr std::optional<std::int32_t> asInt32(T v) { return detail::exact<std::int32_t>(v); }
template <AnyInteger T> constexpr std::optional<std::int64_t> asInt64(T v) { return detail::exact<std::int64_t>(v); }
template <AnyInteger T> constexpr std::optional<std::uint64_t> asUInt(T v) { return detail::exact<std::uint64_t>(v); }
template <AnyInteger T> constexpr std::optional<std::uint8_t> asUInt8(T v) { return detail::exact<std::uint8_t>(v); }
template <AnyInteger T> constexpr std::optional<std::uint16_t> asUInt16(T v) { return detail::exact<std::uint16_t>(v); }
template <AnyInteger T> constexpr std::optional<std::uint32_t> asUInt32(T v) { return detail::exact<std::uint32_t>(v); }
template <AnyInteger T> constexpr std::optional<std::uint64_t> asUInt64(T v) { return detail::exact<std::uint64_t>(v); }

} // namespace kit
