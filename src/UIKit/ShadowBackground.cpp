/*
 * Fills its whole rectangle with the app background colour; the shadow is set up once, at
 * construction, its opacity clamped so that 1.5 counts as 1.0.
 */
#include "UIKit/ShadowBackground.h"

#include "UIKit/Color.h"
#include "UIKit/KitStyles.h"

#include <QPainter>

#include <algorithm>

ShadowBackground::ShadowBackground(qreal shadowOpacity, QWidget *parent) : QWidget(parent)
{
    QColor shadow(Qt::black);
    shadow.setAlphaF(float(std::clamp(shadowOpacity, 0.0, 1.0)));
    applyShadow(this, shadow, 15, QPointF(0, -10));
}

void ShadowBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Color::appBkgColor());
}
