/*
 * Draws the first text into a scratch image, then passes the remaining list back to itself through
 * a zero timer until none is left.
 */
#include "UIKit/GlyphPrimer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

void primeGlyphs(QList<PrimedText> texts)
{
    if (texts.isEmpty())
        return;
    QTimer::singleShot(0, qApp, [texts = std::move(texts)]() mutable {
        const PrimedText next = texts.takeFirst();
        // The glyphs go into the cache whether or not they land inside the picture.
        const qreal ratio = qApp->devicePixelRatio();
        const QImage::Format format = next.intoPicture ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        // At a ratio of 2 this is 16 × 16 device pixels, and the glyphs are rendered at that
        // scale.
        QImage scratch(QSize(8, 8) * ratio, format);
        scratch.setDevicePixelRatio(ratio);
        QPainter p(&scratch);
        p.setFont(next.font);
        p.drawText(QPointF(0, 0), next.text);
        p.end();
        primeGlyphs(std::move(texts));
    });
}
