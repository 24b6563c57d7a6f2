#include "AppBasic/RasterBands.h"

#include <QCache>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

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

namespace {

// A clip of several rects (a paint event's region, as a rule) cuts each row of a band into as many
// runs. Drawn once per rect of it, the painter clipped to that rect, a band stays one run a row.
// `draw` gets the part of `area` in the rect (rounded out to whole points: the clip cuts it).
// A clip of many rects (a path's) is taken as it is.
constexpr int kMostPieces = 64;

// What the cached pictures may take together.
constexpr qsizetype kPictureBytes = 16 * 1024 * 1024;

void eachPiece(QPainter &painter, const QRect &area, const std::function<void(const QRect &)> &draw)
{
    const QTransform toDevice = painter.deviceTransform();
    QRegion clip = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
    if (painter.hasClipping()) {
        const QRegion own = toDevice.map(painter.clipRegion());
        clip = clip.isEmpty() ? own : clip.intersected(own);
    }
    clip &= toDevice.mapRect(QRectF(area)).toAlignedRect();
    if (clip.rectCount() <= 1 || clip.rectCount() > kMostPieces) {
        draw(area);
        return;
    }
    const QTransform toLogical = toDevice.inverted();
    for (const QRect &piece : clip) {
        const QRectF logical = toLogical.mapRect(QRectF(piece));
        painter.save();
        painter.setClipRect(logical, Qt::IntersectClip);
        draw(area & logical.toAlignedRect());
        painter.restore();
    }
}

template<class Picture, class Draw>
void drawBanded(QPainter &painter, const QPoint &at, const Picture &picture, Draw draw)
{
    const int rows = bandRows(painter);
    if (rows == 0) {
        draw(QPointF(at), QRectF(picture.rect()));
        return;
    }
    // Source rows are device pixels; the band's logical height follows the picture's ratio.
    const qreal ratio = picture.devicePixelRatio();
    const int sourceRows = std::max(1, int(rows * ratio));
    const QRect area(at, (QSizeF(picture.size()) / ratio).toSize());
    eachPiece(painter, area, [&](const QRect &within) {
        for (int y = 0; y < picture.height(); y += sourceRows) {
            const int h = std::min(sourceRows, picture.height() - y);
            const qreal top = at.y() + y / ratio;
            if (top + h / ratio > within.top() && top <= within.bottom() + 1)
                draw(QPointF(at.x(), top), QRectF(0, y, picture.width(), h));
        }
    });
}

} // namespace

void fillRect(QPainter &painter, const QRect &rect, const QBrush &brush)
{
    const int rows = bandRows(painter);
    // An opaque colour is a plain memory fill, done in place whatever its size.
    if (rows == 0 || (brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 && painter.opacity() >= 1.0
                      && painter.compositionMode() == QPainter::CompositionMode_SourceOver)) {
        painter.fillRect(rect, brush);
        return;
    }
    eachPiece(painter, rect, [&](const QRect &within) {
        for (int y = within.top(); y <= within.bottom(); y += rows)
            painter.fillRect(QRect(within.left(), y, within.width(), std::min(rows, within.bottom() + 1 - y)), brush);
    });
}

void clipped(QPainter &painter, const QRect &area, const std::function<void()> &draw)
{
    const int rows = bandRows(painter);
    if (rows == 0) {
        draw();
        return;
    }
    eachPiece(painter, area, [&](const QRect &within) {
        if (within.height() <= rows && within == area) {
            draw();
            return;
        }
        for (int y = within.top(); y <= within.bottom(); y += rows) {
            painter.save();
            painter.setClipRect(QRect(within.left(), y, within.width(), std::min(rows, within.bottom() + 1 - y)),
                                Qt::IntersectClip);
            draw();
            painter.restore();
        }
    });
}

void drawPixmap(QPainter &painter, const QPoint &at, const QPixmap &pixmap)
{
    drawBanded(painter, at, pixmap, [&](QPointF to, QRectF from) { painter.drawPixmap(to, pixmap, from); });
}

void drawImage(QPainter &painter, const QPoint &at, const QImage &image)
{
    drawBanded(painter, at, image, [&](QPointF to, QRectF from) { painter.drawImage(to, image, from); });
}

namespace {

// Kept apart from QPixmapCache, so that pictures never push out the icons kept there.
QCache<QString, QPixmap> &pictures()
{
    static QCache<QString, QPixmap> cache(kPictureBytes);
    return cache;
}

QPixmap cachedPicture(const QString &key, const QSize &size, qreal ratio, const std::function<QPixmap(QSize)> &make)
{
    const QString fullKey = QStringLiteral("%1 %2x%3@%4").arg(key).arg(size.width()).arg(size.height()).arg(ratio);
    if (const QPixmap *kept = pictures().object(fullKey))
        return *kept;
    const QPixmap pixmap = make((QSizeF(size) * ratio).toSize());
    const qsizetype bytes = qsizetype(pixmap.width()) * pixmap.height() * 4;
    pictures().insert(fullKey, new QPixmap(pixmap), qsizetype(std::min<qsizetype>(bytes, kPictureBytes)));
    return pixmap;
}

} // namespace

QPixmap picture(const QString &key, const QSize &size, qreal ratio, const std::function<void(QPainter &)> &draw)
{
    return cachedPicture(key, size, ratio, [&](QSize pixels) {
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            draw(p);
        }
        return pixmap;
    });
}

void drawPicture(QPainter &painter, const QString &key, const QSize &size, qreal ratio,
                 const std::function<void(QPainter &)> &draw)
{
    drawPixmap(painter, QPoint(0, 0), picture(key, size, ratio, draw));
}

QPixmap shapesPicture(const QString &key, const QSize &size, qreal ratio, const std::function<void(QPainter &)> &draw)
{
    return cachedPicture(key, size, ratio, [&](QSize pixels) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        inRasterPool([&] {
            QPainter p(&image);
            draw(p);
        });
        return QPixmap::fromImage(std::move(image));
    });
}

void drawShapesPicture(QPainter &painter, const QString &key, const QSize &size, qreal ratio,
                       const std::function<void(QPainter &)> &draw)
{
    drawPixmap(painter, QPoint(0, 0), shapesPicture(key, size, ratio, draw));
}

void inRasterPool(const std::function<void()> &work)
{
    // The pool Qt's raster engine splits its blends over.
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    pool->start([&] {
        work();
        done.release();
    });
    done.acquire();
}

QString keyOf(const QGradientStops &stops)
{
    QString key;
    for (const QGradientStop &stop : stops)
        key += QStringLiteral(" %1 %2").arg(stop.first).arg(stop.second.name(QColor::HexArgb));
    return key;
}

} // namespace RasterBands
