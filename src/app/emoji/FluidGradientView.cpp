/*
 * Paints a base colour with soft radial blobs over it, their positions computed from a single
 * running phase. A timer advances the phase by elapsed time and asks for a repaint;
 * followVisibility is the one place that starts or stops it, called on show, on hide and on a
 * change of speed.
 */
#include "app/emoji/FluidGradientView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

FluidGradientView::FluidGradientView(QList<QColor> colorPool, qreal speed, QWidget *parent)
    : QWidget(parent), m_colors(std::move(colorPool)), m_speed(speed)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Uses the time really elapsed, so late ticks don't slow the motion. At speed 1 a tick of
        // 33 ms adds 0.00825, or one unit in four seconds.
        m_phase += m_speed * qreal(m_clock.restart()) / 4000.0;
        update();
    });
}

void FluidGradientView::setSpeed(qreal speed)
{
    if (qFuzzyCompare(speed, m_speed))
        return;
    m_speed = speed;
    followVisibility();
    update();
}

void FluidGradientView::setShape(qreal cornerRadius, const QColor &outline, qreal outlineWidth)
{
    m_radius = cornerRadius;
    m_outline = outline;
    m_outlineWidth = outlineWidth;
    update();
}

void FluidGradientView::followVisibility()
{
    if (m_speed > 0 && isVisible()) {
        // The clock starts only together with the timer: time spent hidden causes no jump, and a
        // repeated call doesn't lose the running interval.
        if (!m_timer.isActive()) {
            m_clock.start();
            m_timer.start();
        }
    } else {
        m_timer.stop();
    }
}

void FluidGradientView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followVisibility();
}

void FluidGradientView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followVisibility();
}

void FluidGradientView::paintEvent(QPaintEvent *)
{
    if (m_colors.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(r, m_radius, m_radius);
        p.setClipPath(clip);
    }
    p.fillRect(r, m_colors.first());
    const qreal reach = std::max(r.width(), r.height()) * 0.75;
    // Starts at the second colour and wraps round to the first: three colours give blobs in
    // colours 1, 2 and 0 over a base of colour 0.
    for (qsizetype i = 1; i < m_colors.size() + 1; ++i) {
        const QColor c = m_colors.at(i % m_colors.size());
        // Each blob on its own Lissajous path, so they never move in step.
        const qreal t = m_phase * (1.0 + 0.23 * qreal(i)) + qreal(i) * 1.7;
        const QPointF centre(r.center().x() + std::sin(t) * r.width() * 0.4,
                             r.center().y() + std::cos(t * 1.3) * r.height() * 0.4);
        QRadialGradient g(centre, reach);
        QColor inner = c, outer = c;
        inner.setAlphaF(0.85);
        outer.setAlphaF(0);
        g.setColorAt(0, inner);
        g.setColorAt(1, outer);
        p.fillRect(r, g);
    }
    if (m_outlineWidth > 0) {
        // The clip would trim the outline's edge. Moving it in by half its width keeps the whole
        // stroke inside the widget: a width of 2 insets it by 1.
        p.setClipping(false);
        const qreal inset = m_outlineWidth / 2;
        p.setPen(QPen(m_outline, m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), m_radius - inset, m_radius - inset);
    }
}
