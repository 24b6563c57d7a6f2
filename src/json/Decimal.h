#pragma once

#include "json/JSONValue.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>

namespace superjson {

// An exact decimal number: sign, digits and a power of ten. Integers of the JSON tree convert
// exactly; doubles convert through their shortest round-trip text.
class Decimal
{
public:
    Decimal() = default;
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Decimal(I value)
    {
        if constexpr (std::is_signed_v<I>) {
            const bool negative = value < 0;
            // Widen before negating so the most negative value stays defined.
            const std::uint64_t magnitude = negative
                ? std::uint64_t(0) - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                : static_cast<std::uint64_t>(value);
            assign(negative, std::to_string(magnitude), 0);
        } else {
            assign(false, std::to_string(static_cast<std::uint64_t>(value)), 0);
        }
    }

    // Nothing for infinities and NaN, which a decimal cannot hold.
    static std::optional<Decimal> fromDouble(double value);
    // Plain or exponent notation: "-12.5", "1e+20", "0.001".
    static std::optional<Decimal> fromString(std::string_view text);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    // Plain notation without exponent: "12.5", "-0.001", "100000000000000000000".
    std::string toString() const;
    double toDouble() const;
    // An integer number when the value is whole and fits 64 bits, otherwise a double.
    Json toJson() const;

    friend bool operator==(const Decimal &, const Decimal &) = default;

private:
    void assign(bool negative, std::string digits, int exponent);

    bool m_negative = false;
    std::string m_digits; // no leading or trailing zeros; empty for zero
    int m_exponent = 0;   // value = digits × 10^exponent
};

} // namespace superjson
