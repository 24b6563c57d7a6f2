#pragma once

#include <QtGlobal>

#include <optional>

// A time span as a count of one unit, or "never" (no count).
struct DispatchTimeInterval {
    enum class Unit { seconds, milliseconds, microseconds, nanoseconds, never };

    Unit unit = Unit::never;
    qint64 count = 0;

    static constexpr DispatchTimeInterval seconds(qint64 n) { return {Unit::seconds, n}; }
    static constexpr DispatchTimeInterval milliseconds(qint64 n) { return {Unit::milliseconds, n}; }
    static constexpr DispatchTimeInterval microseconds(qint64 n) { return {Unit::microseconds, n}; }
    static constexpr DispatchTimeInterval nanoseconds(qint64 n) { return {Unit::nanoseconds, n}; }
    static constexpr DispatchTimeInterval never() { return {Unit::never, 0}; }

    // Whole milliseconds to wait, rounded up so a timer never fires early; negative spans are 0.
    // Nothing for never.
    std::optional<qint64> waitMilliseconds() const;

    friend constexpr bool operator==(const DispatchTimeInterval &, const DispatchTimeInterval &) = default;
};

// seconds × 1000 milliseconds, truncated toward zero. The caller keeps the product finite and in range.
DispatchTimeInterval intervalFromSeconds(double seconds);

// The span in seconds; 0 for never.
double secondsOfInterval(DispatchTimeInterval interval);
