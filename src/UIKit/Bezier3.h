#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QTransform>

#include <functional>

// A curve given by a parameter; lengths are signed arc lengths from parameter 0.
class ParametricCurve
{
public:
    virtual ~ParametricCurve() = default;
    virtual double totalArcLength() const = 0;
    virtual QPointF point(double t) const = 0;
    virtual QPointF derivative(double t) const = 0;
    virtual double speed(double t) const = 0;
    virtual double arcLength(double t) const = 0;
    virtual double parameter(double distance) const = 0;
};

// A cubic Bézier curve (start, two controls, end) as polynomials in t; arc length by adaptive
// Gauss–Kronrod quadrature (at most 8 subintervals, tolerances 0.05 absolute and 0.001 relative),
// parameter for a distance by Newton's method (tolerance 0.1, at most 10 steps). A failed
// integration logs "integration error: …" and gives not-a-number.
class Bezier3 final : public ParametricCurve
{
public:
    Bezier3(QPointF p0, QPointF p1, QPointF p2, QPointF p3);

    double totalArcLength() const override { return m_total; }
    QPointF point(double t) const override;
    QPointF derivative(double t) const override;
    double speed(double t) const override;
    double arcLength(double t) const override;
    double parameter(double distance) const override;

    QPointF p0, p1, p2, p3;
    double A, B, C, D, E, F, G, H;

private:
    double m_total = 0;
};

// Places content on a cubic Bézier curve by the distance travelled along it, turned to the
// curve's direction there. The four points are read each time, so moving one reshapes the path.
class AircraftModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool flying READ flying NOTIFY flyingChanged)
    Q_PROPERTY(double alongTrackDistance READ alongTrackDistance WRITE setAlongTrackDistance NOTIFY alongTrackDistanceChanged)
public:
    using PointSource = std::function<QPointF()>;
    AircraftModel(PointSource from, PointSource to, PointSource control1, PointSource control2, QObject *parent = nullptr);

    Bezier3 curve() const;
    bool flying() const { return m_flying; }
    double alongTrackDistance() const { return m_distance; }
    void setAlongTrackDistance(double distance);

    struct Placement
    {
        QPointF center;
        double angle = 0; // radians
    };
    Placement positionedContent() const;
    // Maps content of `size` (its own coordinates) onto the curve.
    QTransform contentTransform(QSizeF size) const;

    // Flies from the start to the end in `milliseconds`, one step per frame.
    void fly(int milliseconds);
    void land();

Q_SIGNALS:
    void flyingChanged(bool flying);
    void alongTrackDistanceChanged(double distance);

private:
    PointSource m_from, m_to, m_control1, m_control2;
    bool m_flying = false;
    double m_distance = 0;
    QTimer m_timer;
    qint64 m_flightStart = 0;
    int m_flightMs = 0;
};
