/*
 * Paints two pictures with vector drawing and keeps the results in one cache for the life of the
 * process. The public functions pair a name with a drawing function; the cache calls it on a miss,
 * with the painter already scaled to points and moved to a centred square. The drawing functions
 * therefore work from 0 to `side` and express sizes as fractions of it. The cache has no lock, so
 * calls must not overlap between threads.
 */
#include "app/faceswap/TaskArtwork.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

using Drawing = std::function<void(QPainter &, qreal side)>;

// Nothing is ever evicted, so each new size or ratio adds an entry. The returned QImage shares its
// pixels with the cached one until either is changed.
QImage cached(const char *name, QSize points, qreal ratio, const Drawing &draw)
{
    static QHash<QString, QImage> images;
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(QLatin1String(name)).arg(points.width()).arg(points.height()).arg(ratio);
    if (const auto it = images.constFind(key); it != images.constEnd())
        return *it;
    const qreal r = ratio > 0 ? ratio : 1.0;
    QImage image((QSizeF(points) * r).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size gives a null image, which cannot be painted on; it is cached and returned as
    // it is.
    if (!image.isNull()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(r, r);
        const qreal side = std::min(points.width(), points.height());
        // A size of 40 by 30 gives a side of 30, shifted 5 to the right.
        p.translate((points.width() - side) / 2, (points.height() - side) / 2);
        draw(p, side);
    }
    // Set after painting: a painter opened on an image that already has a ratio scales by it, and
    // the explicit scale above would then count twice.
    image.setDevicePixelRatio(r);
    images.insert(key, image);
    return image;
}

void drawWallClock(QPainter &p, qreal side)
{
    const QPointF centre(side / 2, side / 2);
    const qreal radius = side / 2 - side * 0.04;
    // Rim in a warm gradient, a cream face, twelve ticks and the hands at ten past ten.
    QLinearGradient rim(QPointF(0, 0), QPointF(side, side));
    rim.setColorAt(0, QColor(0xFF, 0x8D, 0x29));
    rim.setColorAt(1, QColor(0xEF, 0x3A, 0x3A));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(0xFF, 0xFB, 0xF2));
    const qreal face = radius * 0.8;
    p.drawEllipse(centre, face, face);
    p.setPen(QPen(QColor(0x4E, 0x56, 0x73), std::max(1.0, side * 0.045), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        // Angles run clockwise from twelve o'clock, with y pointing down: i = 3 is 90 degrees,
        // giving (1, 0), the three o'clock tick. Every third tick starts further in and so is
        // longer.
        const qreal a = qDegreesToRadians(i * 30.0);
        const qreal inner = face * (i % 3 == 0 ? 0.72 : 0.82);
        p.drawLine(centre + QPointF(std::sin(a), -std::cos(a)) * inner,
                   centre + QPointF(std::sin(a), -std::cos(a)) * face * 0.92);
    }
    const auto hand = [&](qreal degrees, qreal length, qreal width, const QColor &color) {
        const qreal a = qDegreesToRadians(degrees);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, centre + QPointF(std::sin(a), -std::cos(a)) * length);
    };
    // The hour hand stands at 10 * 30 + 10 * 0.5 = 305 degrees, the minute hand at 10 * 6 = 60.
    hand(305, face * 0.5, side * 0.08, QColor(0x4E, 0x56, 0x73));
    hand(60, face * 0.72, side * 0.06, QColor(0x4E, 0x56, 0x73));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEF, 0x3A, 0x3A));
    p.drawEllipse(centre, side * 0.06, side * 0.06);
}

void drawSuccessStamp(QPainter &p, qreal side)
{
    const QColor ink(0x23, 0xAB, 0x01, 225);
    const QPointF centre(side / 2, side / 2);
    const qreal outer = side / 2 - side * 0.05;
    // Two rings, a band of dots between them and a bold tick: an inked seal.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, side * 0.06));
    p.drawEllipse(centre, outer, outer);
    p.setPen(QPen(ink, side * 0.03));
    p.drawEllipse(centre, outer * 0.72, outer * 0.72);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < 16; ++i) {
        const qreal a = qDegreesToRadians(i * 22.5);
        // At a side of 100 the dots cover radii 36.2 to 41.2, between the inner ring's outer edge
        // at 33.9 and the outer ring's inner edge at 42.
        p.drawEllipse(centre + QPointF(std::cos(a), std::sin(a)) * outer * 0.86, side * 0.025, side * 0.025);
    }
    // One path rather than two lines: the ink is translucent, and separate strokes would darken
    // where they overlap.
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-outer * 0.36, 0));
    tick.lineTo(centre + QPointF(-outer * 0.08, outer * 0.28));
    tick.lineTo(centre + QPointF(outer * 0.4, -outer * 0.3));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, side * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

} // namespace

namespace TaskArtwork {

QImage wallClock(QSize points, qreal devicePixelRatio)
{
    return cached("wall-clock", points, devicePixelRatio, drawWallClock);
}

QImage successStamp(QSize points, qreal devicePixelRatio)
{
    return cached("success_stamp", points, devicePixelRatio, drawSuccessStamp);
}

} // namespace TaskArtwork
