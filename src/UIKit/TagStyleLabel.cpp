/*
 * Paints a label's text over a rounded rectangle in the tag colour, with margins that keep the
 * text off its edges.
 */
#include "UIKit/TagStyleLabel.h"

#include "UIKit/KitStyles.h"

#include <QPainter>

TagStyleLabel::TagStyleLabel(const QString &text, const QColor &color, qreal cornerRadius, QWidget *parent)
    : QLabel(text, parent), m_color(color), m_radius(cornerRadius)
{
    setContentsMargins(5, 3, 5, 3);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagStyleLabel::setTagColor(const QColor &color)
{
    m_color = color;
    update();
}

void TagStyleLabel::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void TagStyleLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel paints the text, since a widget allows
        // one active painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawPath(roundedRectPath(rect(), m_radius));
    }
    QLabel::paintEvent(event);
}
