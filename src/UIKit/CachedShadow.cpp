#include "UIKit/CachedShadow.h"

#include "UIKit/BlurFade.h"
#include "UIKit/KitStyles.h"

#include <QCache>
#include <QPainter>

#include <climits>
#include <cmath>

namespace {

// Every shadow of one shape, size and ratio is the same picture: a list of cards blurs it once.
QCache<QString, QImage> &sharedShadows()
{
    static QCache<QString, QImage> cache(32 * 1024 * 1024);
    return cache;
}

} // namespace

CachedShadow::CachedShadow(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius)
    : m_color(color), m_blur(blurRadius), m_offset(offset), m_radius(cornerRadius)
{
}

void CachedShadow::setCornerRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    m_image = QImage();
}

QMarginsF CachedShadow::reach() const
{
    return QMarginsF(std::max(0.0, m_blur - m_offset.x()), std::max(0.0, m_blur - m_offset.y()),
                     std::max(0.0, m_blur + m_offset.x()), std::max(0.0, m_blur + m_offset.y()));
}

void CachedShadow::paint(QPainter &painter, const QRectF &shape, qreal devicePixelRatio)
{
    if (shape.isEmpty())
        return;
    if (m_image.isNull() || m_forSize != shape.size() || m_forRatio != devicePixelRatio) {
        const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
        const QString key = QStringLiteral("%1x%2@%3 r%4 b%5 %6")
                                .arg(shape.width()).arg(shape.height()).arg(ratio).arg(m_radius).arg(m_blur)
                                .arg(m_color.rgba());
        m_forSize = shape.size();
        m_forRatio = devicePixelRatio;
        if (const QImage *shared = sharedShadows().object(key)) {
            m_image = *shared;
            painter.drawImage(shape.topLeft() + m_offset - QPointF(m_blur, m_blur), m_image);
            return;
        }
        const QSizeF total = shape.size() + QSizeF(2 * m_blur, 2 * m_blur);
        QImage image((total * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            p.fillPath(roundedRectPath(QRectF(QPointF(m_blur, m_blur), shape.size()), m_radius), m_color);
        }
        m_image = blurredImage(image, m_blur * ratio);
        m_image.setDevicePixelRatio(ratio);
        sharedShadows().insert(key, new QImage(m_image), int(std::min<qint64>(m_image.sizeInBytes(), INT_MAX)));
    }
    painter.drawImage(shape.topLeft() + m_offset - QPointF(m_blur, m_blur), m_image);
}

CachedShadowEffect::CachedShadowEffect(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius,
                                       Shape shape, QObject *parent)
    : QGraphicsEffect(parent), m_shadow(color, blurRadius, offset, cornerRadius), m_shape(std::move(shape))
{
}

QRectF CachedShadowEffect::boundingRectFor(const QRectF &rect) const { return rect.marginsAdded(m_shadow.reach()); }

void CachedShadowEffect::draw(QPainter *painter)
{
    if (m_shape)
        m_shadow.paint(*painter, m_shape(), painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    drawSource(painter);
}
