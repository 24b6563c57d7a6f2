/*
 * Converts spans between units in both directions; an unset span, "never", comes out as no wait in
 * one and as 0 seconds in the other.
 */
#include "AppBasic/DispatchTimeInterval.h"

#include <cmath>
#include <limits>

std::optional<qint64> DispatchTimeInterval::waitMilliseconds() const
{
    // Everything past this line has a positive count, so ceilDiv only has to round upwards.
    if (count <= 0)
        return unit == Unit::never ? std::nullopt : std::optional<qint64>(0);
    // Testing the remainder instead of adding d - 1 to n cannot overflow near the top of the
    // range. 1500 microseconds give 1 + 1 = 2 ms.
    auto ceilDiv = [](qint64 n, qint64 d) { return n / d + (n % d != 0 ? 1 : 0); };
    switch (unit) {
    case Unit::seconds:
        // Saturates at the largest qint64, since the multiplication would overflow.
        return count > std::numeric_limits<qint64>::max() / 1000 ? std::numeric_limits<qint64>::max() : count * 1000;
    case Unit::milliseconds:
        return count;
    case Unit::microseconds:
        return ceilDiv(count, 1000);
    case Unit::nanoseconds:
        return ceilDiv(count, 1000000);
    case Unit::never:
        break;
    }
    return std::nullopt;
}

DispatchTimeInterval intervalFromSeconds(double seconds)
{
    return DispatchTimeInterval::milliseconds(qint64(std::trunc(seconds * 1000.0)));
}

double secondsOfInterval(DispatchTimeInterval interval)
{
    switch (interval.unit) {
    case DispatchTimeInterval::Unit::seconds:
        return double(interval.count);
    case DispatchTimeInterval::Unit::milliseconds:
        return double(interval.count) * 0.001;
    case DispatchTimeInterval::Unit::microseconds:
        return double(interval.count) * 1e-6;
    case DispatchTimeInterval::Unit::nanoseconds:
        return double(interval.count) * 1e-9;
    case DispatchTimeInterval::Unit::never:
        break;
    }
    return 0;
}
