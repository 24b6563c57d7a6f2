#include "UIKit/GlyphPrimer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

void primeGlyphs(QList<PrimedText> texts)
{
    if (texts.isEmpty())
        return;
    const PrimedText next = texts.takeFirst();
    {
        // The glyphs go into the cache whether or not they land inside the picture.
        const qreal ratio = qApp->devicePixelRatio();
        QImage scratch(QSize(8, 8) * ratio, next.intoPicture ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        scratch.setDevicePixelRatio(ratio);
        QPainter p(&scratch);
        p.setFont(next.font);
        p.drawText(QPointF(0, 0), next.text);
    }
    if (!texts.isEmpty())
        QTimer::singleShot(0, qApp, [texts = std::move(texts)] { primeGlyphs(texts); });
}
