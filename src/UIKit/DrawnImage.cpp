/*
 * Checks the size before anything is allocated, then paints the caller's drawing into a cleared
 * bitmap.
 */
#include "UIKit/DrawnImage.h"

#include <cmath>

QImage drawnImage(double width, double height, const std::function<void(QPainter &)> &drawing)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        return {};
    // For example 10.9 × 20.2 gives 10 × 20 pixels; 8192 × 8192 × 4 is exactly 2^28 and still
    // passes.
    const double w = std::trunc(width), h = std::trunc(height);
    // One bitmap of at most 2^28 bytes, the reader's default limit too.
    if (w < 1 || h < 1 || w > 32767 || h > 32767 || w * h * 4 > double(1 << 28))
        return {};
    QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (drawing)
        drawing(painter);
    painter.end();
    return image;
}
