/*
 * Draws a picture, scaled and centred, onto a transparent canvas of a given size, with its corners
 * optionally rounded.
 */
#include "platform/ImageCanvas.h"

#include <QPainter>

#include <algorithm>

QPainterPath roundedRectPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // For a 100 by 40 rectangle a radius of 30 becomes 20, and a negative one becomes 0.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

QImage imageOnCanvas(const QImage &image, QSize pixels, Qt::AspectRatioMode mode, qreal radiusPixels)
{
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(QPointF(0, 0), QSizeF(pixels));
    // A 400x200 picture on a 100x100 canvas is fitted as 100x50 at (0, 25), or fills it as 200x100
    // at (-50, 0), losing 50 pixels on each side.
    const QSizeF drawn = QSizeF(image.size()).scaled(
        bounds.size(), mode == Qt::KeepAspectRatioByExpanding ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF placed(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    // The picture's own corners: a fitted one's inside its bars, a filled one's at the canvas.
    if (radiusPixels > 0)
        p.setClipPath(roundedRectPath(placed.intersected(bounds), radiusPixels));
    p.drawImage(placed, image);
    p.end();
    return canvas;
}
