/*
 * Wraps the closed form of an under-damped spring as a Qt easing curve, scaling the curve's
 * progress to seconds on the way.
 */
#include "app/shell/SpringEasing.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kResponse = 0.4;
constexpr double kDampingFraction = 0.7;

qreal springCurve(qreal progress)
{
    // The end is pinned: at 0.7 s the formula still reads about 0.9996, and an animation should
    // land on exactly 1.
    return progress >= 1.0 ? 1.0 : springProgress(progress * springDurationMs / 1000.0);
}

} // namespace

double springProgress(double seconds)
{
    if (seconds <= 0)
        return 0;
    // An under-damped spring from rest: 1 − e^(−ζω·t) (cos ω_d·t + ζω/ω_d · sin ω_d·t).
    const double omega = 2 * std::numbers::pi / kResponse;
    const double decay = kDampingFraction * omega;
    const double damped = omega * std::sqrt(1 - kDampingFraction * kDampingFraction);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

QEasingCurve springEasing()
{
    QEasingCurve curve;
    curve.setCustomType(&springCurve);
    return curve;
}
