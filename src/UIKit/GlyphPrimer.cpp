#include "UIKit/GlyphPrimer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

void primeGlyphs(QList<std::pair<QFont, QString>> texts)
{
    if (texts.isEmpty())
        return;
    const auto [font, text] = texts.takeFirst();
    {
        // The glyphs go into the cache whether or not they land inside the picture.
        const qreal ratio = qApp->devicePixelRatio();
        QImage scratch(QSize(8, 8) * ratio, QImage::Format_ARGB32_Premultiplied);
        scratch.setDevicePixelRatio(ratio);
        QPainter p(&scratch);
        p.setFont(font);
        p.drawText(QPointF(0, 0), text);
    }
    if (!texts.isEmpty())
        QTimer::singleShot(0, qApp, [texts = std::move(texts)] { primeGlyphs(texts); });
}
