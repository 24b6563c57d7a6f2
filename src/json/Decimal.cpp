/*
 * Converts between text, doubles, JSON numbers and an exact decimal. Parsing collects digits and a
 * power of ten, and assign() brings them to one normal form, on which the defaulted comparison and
 * isZero() depend. Output starts from that form: toString() places the point by counting digits,
 * and toJson() tries an exact 64-bit integer before it settles for a double.
 */
#include "json/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace superjson {

void Decimal::assign(bool negative, std::string digits, int exponent)
{
    std::size_t first = digits.find_first_not_of('0');
    // Every zero ends up the same, without sign or exponent, so "-0.00" equals 0.
    if (first == std::string::npos) {
        m_negative = false;
        m_digits.clear();
        m_exponent = 0;
        return;
    }
    digits.erase(0, first);
    std::size_t last = digits.find_last_not_of('0');
    // Each trailing zero removed raises the exponent by one: "1200" with exponent 0 becomes "12"
    // with exponent 2. This must be worked out before the erase, which changes the size.
    exponent += int(digits.size() - 1 - last);
    digits.erase(last + 1);
    m_negative = negative;
    m_digits = std::move(digits);
    m_exponent = exponent;
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes exactly 0.1 and not its long binary expansion. That text fits easily into 64
    // characters.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return fromString(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

std::optional<Decimal> Decimal::fromString(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string digits;
    int exponent = 0;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            // Limits the memory that a long text can claim. Leading zeros count as well, because
            // they are removed only later, in assign().
            if (digits.size() > 1000)
                return std::nullopt;
            digits += c;
            // Each digit after the point lowers the exponent: "12.5" gives the digits 125 and
            // exponent -1.
            if (sawPoint)
                --exponent;
        } else if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else {
            break;
        }
    }
    // One digit on either side of the point is enough, so "5." and ".5" are accepted, while "."
    // and "-" are not.
    if (!sawDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        int power = 0;
        const char *begin = text.data() + i;
        const char *end = text.data() + text.size();
        // from_chars reads a minus sign but not a plus, so the plus of "1e+20" is skipped by hand.
        if (begin < end && *begin == '+')
            ++begin;
        auto parsed = std::from_chars(begin, end, power);
        // The exponent must use up the rest of the text, so "1e5x" and "1e" fail. The range limit
        // keeps the sum below within an int and bounds the zeros that toString() may write.
        if (parsed.ec != std::errc() || parsed.ptr != end || power > 100000 || power < -100000)
            return std::nullopt;
        exponent += power;
    }
    Decimal d;
    d.assign(negative, std::move(digits), exponent);
    return d;
}

std::string Decimal::toString() const
{
    if (m_digits.empty())
        return "0";
    std::string text = m_negative ? "-" : "";
    if (m_exponent >= 0) {
        text += m_digits;
        text.append(std::size_t(m_exponent), '0');
        return text;
    }
    // The number of digits before the point. 125 with exponent -1 gives 2, hence "12.5"; 1 with
    // exponent -3 gives -2, hence two zeros after "0." and the result "0.001".
    const long pointAt = long(m_digits.size()) + m_exponent;
    if (pointAt > 0) {
        text += m_digits.substr(0, std::size_t(pointAt));
        text += '.';
        text += m_digits.substr(std::size_t(pointAt));
    } else {
        text += "0.";
        text.append(std::size_t(-pointAt), '0');
        text += m_digits;
    }
    return text;
}

double Decimal::toDouble() const
{
    if (m_digits.empty())
        return 0.0;
    std::string text = (m_negative ? "-" : "") + m_digits + "e" + std::to_string(m_exponent);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const double magnitude = m_exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return m_negative ? -magnitude : magnitude;
    }
    return value;
}

Json Decimal::toJson() const
{
    if (m_digits.empty())
        return 0;
    // The largest unsigned 64-bit number has 20 digits, so anything longer cannot fit. Checking
    // first also spares toString() from writing out the zeros of a number like 1e100000.
    if (m_exponent >= 0 && m_digits.size() + std::size_t(m_exponent) <= 20) {
        const std::string plain = toString();
        if (m_negative) {
            std::int64_t v = 0;
            auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
            if (r.ec == std::errc() && r.ptr == plain.data() + plain.size())
                return v;
        } else {
            // Parsed as unsigned so that whole numbers above the signed maximum stay exact. A
            // 20-digit number that is still too large fails in from_chars and goes on to the
            // double below.
            std::uint64_t v = 0;
            auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
            if (r.ec == std::errc() && r.ptr == plain.data() + plain.size())
                return v;
        }
    }
    return toDouble();
}

} // namespace superjson
