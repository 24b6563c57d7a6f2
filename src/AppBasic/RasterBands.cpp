#include "AppBasic/RasterBands.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace RasterBands {

int bandRows(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale)
        return 0;
    return std::max(1, int(std::floor(deviceRows / std::max(1.0, std::abs(t.m22())))));
}

void fillRect(QPainter &painter, const QRect &rect, const QColor &color)
{
    const int rows = bandRows(painter);
    // An opaque fill is a plain memory fill, done in place whatever its size.
    if (rows == 0 || (color.alpha() == 255 && painter.opacity() >= 1.0
                      && painter.compositionMode() == QPainter::CompositionMode_SourceOver)) {
        painter.fillRect(rect, color);
        return;
    }
    for (int y = rect.top(); y <= rect.bottom(); y += rows)
        painter.fillRect(QRect(rect.left(), y, rect.width(), std::min(rows, rect.bottom() + 1 - y)), color);
}

void clipped(QPainter &painter, const QRect &area, const std::function<void()> &draw)
{
    const int rows = bandRows(painter);
    if (rows == 0 || area.height() <= rows) {
        draw();
        return;
    }
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        painter.save();
        painter.setClipRect(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)), Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

void drawPixmap(QPainter &painter, const QPoint &at, const QPixmap &pixmap)
{
    const int rows = bandRows(painter);
    if (rows == 0) {
        painter.drawPixmap(at, pixmap);
        return;
    }
    // Source rows are device pixels; the band's logical height follows the pixmap's ratio.
    const qreal ratio = pixmap.devicePixelRatio();
    const int sourceRows = std::max(1, int(rows * ratio));
    for (int y = 0; y < pixmap.height(); y += sourceRows) {
        const int h = std::min(sourceRows, pixmap.height() - y);
        painter.drawPixmap(QPointF(at.x(), at.y() + y / ratio), pixmap, QRectF(0, y, pixmap.width(), h));
    }
}

} // namespace RasterBands
