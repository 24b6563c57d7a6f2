#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

// The soft shadow of a rounded shape, blurred once per size (for every widget of the process that
// asks for the same one) and kept, so painting it is one blit. A graphics effect would blur the
// whole widget again at every repaint, which a card with a running clock repaints every second.
class CachedShadow
{
public:
    CachedShadow(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius);

    void setCornerRadius(qreal radius);
    // Paints the shadow of a shape filling `shape`, in the painter's coordinates.
    void paint(QPainter &painter, const QRectF &shape, qreal devicePixelRatio);
    // How far the shadow reaches beyond the shape on each side, offset included.
    QMarginsF reach() const;

private:
    QColor m_color;
    qreal m_blur;
    QPointF m_offset;
    qreal m_radius;
    QImage m_image;
    QSizeF m_forSize;
    qreal m_forRatio = 0;
};
