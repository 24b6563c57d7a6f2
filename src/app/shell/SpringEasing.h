#pragma once

#include <QEasingCurve>

// The window's spring for app-wide flags (response 0.4 s, damping fraction 0.7), as an easing
// curve over springDurationMs: it overshoots a little and settles on 1.
QEasingCurve springEasing();
inline constexpr int springDurationMs = 700;

// The spring's progress `seconds` after it was let go (0 at 0, 1 once settled).
double springProgress(double seconds);
