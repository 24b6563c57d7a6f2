/*
 * Paints a symbol from a cached picture that is rebuilt when the screen's pixel ratio changes.
 */
#include "UIKit/GradientSymbol.h"

#include "UIKit/KitIcon.h"

#include <QPainter>

GradientSymbol::GradientSymbol(const QString &symbolName, int side, const QLinearGradient &gradient, QWidget *parent)
    : QWidget(parent), m_symbol(symbolName), m_gradient(gradient)
{
    setFixedSize(side, side);
}

void GradientSymbol::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_filled.isNull() || m_filled.devicePixelRatio() != ratio) {
        // The symbol's shape, then the gradient drawn only where the shape is.
        m_filled = kitIconImage(m_symbol, size(), ratio, Qt::black);
        if (!m_filled.isNull()) {
            QPainter f(&m_filled);
            // SourceIn keeps the icon's alpha and replaces its black with the gradient, so smooth
            // edges stay smooth.
            f.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // Only the given gradient's stops are used; its own start and end points give way to
            // the widget's width.
            QLinearGradient fill(QPointF(0, 0), QPointF(width(), 0));
            fill.setStops(m_gradient.stops());
            f.fillRect(QRectF(0, 0, width(), height()), fill);
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, m_filled);
}
