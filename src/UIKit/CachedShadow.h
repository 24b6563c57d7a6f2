#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

// The soft shadow of a rounded shape, blurred once (for every widget of the process that asks for
// the same one) and kept, so painting it is a few blits. The blur is of a small tile drawn in nine
// parts for any shape larger than it, so cards of many sizes blur nothing more. A graphics effect
// would blur the whole widget again at every repaint, which a card with a running clock repaints
// every second.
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
    // Points from the tile's edge to where it stops changing along that edge.
    int tileCorner() const;
    QImage shadowImage(QSizeF shape, qreal ratio) const;

    QImage m_image;
    QSizeF m_forSize; // empty for the nine-part tile
    qreal m_forRatio = 0;
};

// A widget's drop shadow as a graphics effect, drawn from a CachedShadow of the shape the widget
// names (in its own coordinates), under the widget as it paints itself. Qt's drop shadow effect
// renders the widget into a picture and blurs that at every paint.
class CachedShadowEffect : public QGraphicsEffect
{
public:
    using Shape = std::function<QRectF()>;
    CachedShadowEffect(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius, Shape shape,
                       QObject *parent = nullptr);

    CachedShadow &shadow() { return m_shadow; }

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    CachedShadow m_shadow;
    Shape m_shape;
};
