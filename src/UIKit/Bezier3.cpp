/*
 * Moves an object along a cubic curve at an even pace, although equal steps of the curve's
 * parameter do not cover equal lengths. The curve gets its length by integrating its speed, and
 * finds the parameter for a distance by inverting that integral. The model turns elapsed time into
 * a stored distance and signals the change; position and rotation are worked out from it when
 * asked for, on a curve built afresh from the point sources.
 */
#include "UIKit/Bezier3.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <array>
#include <cmath>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Gauss–Kronrod 7/15 nodes and weights on [-1, 1].
constexpr std::array<double, 8> kronrodNodes = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                                                0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                                                0.207784955007898468, 0.0};
constexpr std::array<double, 8> kronrodWeights = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                                                  0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                                                  0.204432940075298892, 0.209482141084727828};
constexpr std::array<double, 4> gaussWeights = {0.129484966168869693, 0.279705391489276668, 0.381830050505118945,
                                                0.417959183673469388};

struct Segment
{
    double a, b, value, error;
};

// Estimates the integral over [a, b] twice from the same 15 values of f, by the 15-point and the
// 7-point rule; the first is the result, their difference the error. The nodes lie in mirrored
// pairs about the centre c.
template<class Fn>
Segment kronrod(const Fn &f, double a, double b)
{
    const double c = (a + b) / 2, h = (b - a) / 2;
    const double fc = f(c);
    double k = kronrodWeights[7] * fc;
    double g = gaussWeights[3] * fc;
    for (int i = 0; i < 7; ++i) {
        const double x = h * kronrodNodes[size_t(i)];
        const double sum = f(c - x) + f(c + x);
        k += kronrodWeights[size_t(i)] * sum;
        // The 7-point rule uses every second node: i = 1, 3, 5 take gaussWeights 0, 1, 2, and the
        // centre has already taken the last.
        if (i % 2 == 1)
            g += gaussWeights[size_t(i / 2)] * sum;
    }
    return {a, b, k * h, std::abs((k - g) * h)};
}

// Adaptive: split the worst segment until the tolerances hold or 8 segments are used.
template<class Fn>
std::optional<double> integrate(const Fn &f, double a, double b, QString *error)
{
    constexpr int limit = 8;
    constexpr double absTol = 0.05, relTol = 0.001;
    std::vector<Segment> segments{kronrod(f, a, b)};
    for (;;) {
        double value = 0, err = 0;
        for (const auto &s : segments) {
            value += s.value;
            err += s.error;
        }
        // Tested before the tolerance, since an infinite value would make the relative tolerance
        // infinite as well, and NaN would only use up the splits.
        if (!std::isfinite(value)) {
            *error = QStringLiteral("the integrand is not finite");
            return std::nullopt;
        }
        if (err <= std::max(absTol, relTol * std::abs(value)))
            return value;
        if (int(segments.size()) >= limit) {
            *error = QStringLiteral("the subinterval limit was reached before the tolerance");
            return std::nullopt;
        }
        auto worst = std::max_element(segments.begin(), segments.end(),
                                      [](const Segment &x, const Segment &y) { return x.error < y.error; });
        const Segment s = *worst;
        const double mid = (s.a + s.b) / 2;
        *worst = kronrod(f, s.a, mid);
        segments.push_back(kronrod(f, mid, s.b));
    }
}

} // namespace

// Multiplies the control-point form out into powers of t: x values 0, 1, 2, 3 give A = B = 0, C =
// 3, D = 0, that is x = 3t. The total length comes last, as arcLength() reads these coefficients.
Bezier3::Bezier3(QPointF a0, QPointF a1, QPointF a2, QPointF a3) : p0(a0), p1(a1), p2(a2), p3(a3)
{
    A = -p0.x() + 3 * p1.x() - 3 * p2.x() + p3.x();
    B = 3 * p0.x() - 6 * p1.x() + 3 * p2.x();
    C = 3 * p1.x() - 3 * p0.x();
    D = p0.x();
    E = -p0.y() + 3 * p1.y() - 3 * p2.y() + p3.y();
    F = 3 * p0.y() - 6 * p1.y() + 3 * p2.y();
    G = 3 * p1.y() - 3 * p0.y();
    H = p0.y();
    m_total = arcLength(1);
}

QPointF Bezier3::point(double t) const
{
    return {((A * t + B) * t + C) * t + D, ((E * t + F) * t + G) * t + H};
}

QPointF Bezier3::derivative(double t) const { return {(3 * A * t + 2 * B) * t + C, (3 * E * t + 2 * F) * t + G}; }

double Bezier3::speed(double t) const
{
    const QPointF d = derivative(t);
    return std::hypot(d.x(), d.y());
}

double Bezier3::arcLength(double t) const
{
    if (t == 0)
        return 0;
    QString error;
    // The bounds are put in rising order and the sign is restored below, so t = -0.5 gives minus
    // the length between -0.5 and 0.
    const auto value = integrate([this](double x) { return speed(x); }, std::min(t, 0.0), std::max(t, 0.0), &error);
    if (!value) {
        qInfo().noquote() << "integration error:" << error;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return t < 0 ? -*value : *value;
}

double Bezier3::parameter(double distance) const
{
    double L = m_total;
    if (L == 0)
        L = arcLength(1);
    // Written as a negation so that a not-a-number length returns 0 here too, like a curve whose
    // points coincide.
    if (!(L > 0))
        return 0;
    double t = distance / L;
    double e = arcLength(t) - distance;
    if (std::abs(e) < 0.1)
        return t;
    for (int step = 1; step <= 10; ++step) {
        // The derivative of arc length is speed, so this is Newton's step: an overshoot of 6 at
        // speed 300 moves t back by 0.02. The tenth step is returned without measuring again.
        t = t - e / speed(t);
        if (step == 10)
            break;
        e = arcLength(t) - distance;
        if (std::abs(e) < 0.1)
            return t;
    }
    return t;
}

AircraftModel::AircraftModel(PointSource from, PointSource to, PointSource control1, PointSource control2,
                             QObject *parent)
    : QObject(parent),
      m_from(std::move(from)),
      m_to(std::move(to)),
      m_control1(std::move(control1)),
      m_control2(std::move(control2))
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_flightStart;
        // Progress follows the clock, not the number of ticks, so late ticks do not lengthen the
        // flight: 500 ms into 2000 gives 0.25. A duration of 0 or less lands on the first tick.
        const double fraction = m_flightMs > 0 ? std::min(1.0, double(elapsed) / m_flightMs) : 1.0;
        setAlongTrackDistance(fraction * curve().totalArcLength());
        if (fraction >= 1.0)
            land();
    });
}

Bezier3 AircraftModel::curve() const { return Bezier3(m_from(), m_control1(), m_control2(), m_to()); }

void AircraftModel::setAlongTrackDistance(double distance)
{
    if (distance == m_distance)
        return;
    m_distance = distance;
    Q_EMIT alongTrackDistanceChanged(distance);
}

AircraftModel::Placement AircraftModel::positionedContent() const
{
    const Bezier3 c = curve();
    const double t = c.parameter(m_distance);
    const QPointF d = c.derivative(t);
    return {c.point(t), std::atan2(d.y(), d.x())};
}

QTransform AircraftModel::contentTransform(QSizeF size) const
{
    const Placement p = positionedContent();
    QTransform transform;
    transform.translate(p.center.x(), p.center.y());
    transform.rotateRadians(p.angle);
    // Points pass through these steps in reverse: the content's middle goes to the origin, is
    // rotated there, then moves onto the curve, so 40 × 20 content turns about (20, 10).
    transform.translate(-size.width() / 2, -size.height() / 2);
    return transform;
}

// Calling it in mid-flight starts again from distance 0 without a second flyingChanged(true).
void AircraftModel::fly(int milliseconds)
{
    m_flightMs = milliseconds;
    m_flightStart = QDateTime::currentMSecsSinceEpoch();
    setAlongTrackDistance(0);
    if (!m_flying) {
        m_flying = true;
        Q_EMIT flyingChanged(true);
    }
    m_timer.start();
}

// Stops where the object is: the distance is not moved to the end, and flyingChanged(false) is
// emitted only if a flight was under way.
void AircraftModel::land()
{
    m_timer.stop();
    if (m_flying) {
        m_flying = false;
        Q_EMIT flyingChanged(false);
    }
}
