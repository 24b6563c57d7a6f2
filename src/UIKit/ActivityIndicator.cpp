/*
 * Turns a timer into a rotating ring of spokes: showing the widget starts the timer, its ticks
 * advance the angle and request a repaint, and hiding stops it, with the angle kept for the next
 * show.
 */
#include "UIKit/ActivityIndicator.h"

#include <QPainter>

ActivityIndicator::ActivityIndicator(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // One tick turns by exactly one spoke, 360 / 12 = 30 degrees, so the spokes keep their
        // places and the fade moves round, once in 12 × 33 ms, about 0.4 s.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const qreal pen = std::max(1.5, side / 10.0);
    // The inset keeps the round caps inside the widget: side 20 gives pen 2 and a box of 16.
    const QRectF box((width() - side) / 2 + pen, (height() - side) / 2 + pen, side - 2 * pen, side - 2 * pen);
    QColor c = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    // Twelve spokes fading behind the leading one.
    for (int i = 0; i < 12; ++i) {
        QColor spoke = c;
        spoke.setAlphaF(float(0.15 + 0.85 * (i / 11.0)));
        p.save();
        p.translate(box.center());
        p.rotate(m_angle + i * 30);
        p.setPen(QPen(spoke, pen, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -box.height() / 4), QPointF(0, -box.height() / 2));
        p.restore();
    }
}
