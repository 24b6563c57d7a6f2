/*
 * Paints pictures with QPainter from plain shapes: a portrait set as a round badge on a template,
 * a face drawn from a prompt, and a pattern of black and white squares. The functions share no
 * state. What varies in a face comes from stableHash of its prompt, and the pattern comes from a
 * generator with a fixed seed, so equal input gives an equal picture.
 */
#include "ImageMaker.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace ImageMaker {

quint32 stableHash(const QString& text)
{
    quint32 hash = 2166136261u; // FNV-1a
    for (const char byte : text.toUtf8()) {
        // The cast matters where char is signed: a UTF-8 byte above 127 would otherwise be
        // sign-extended and flip the upper bits too.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

QImage composeFaceSwap(const QImage& source, const QImage& target)
{
    QImage out = target.scaled(768, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = out.width();
    const int h = out.height();
    // A 600x800 template becomes 576x768, so the badge is int(576 * 0.38) = 218 px across. The
    // floor of 8 keeps a very narrow template from giving a badge of zero size.
    const int diameter = qMax(8, int(qMin(w, h) * 0.38));
    const QRectF badge(w / 2.0 - diameter / 2.0, h * 0.27 - diameter / 2.0, diameter, diameter);

    // The face is usually in the upper middle of a portrait: crop a square there.
    const int side = qMin(source.width(), source.height());
    // The square is centred across, with a third of the spare height above it: a 600x900 portrait
    // is cut at x 0, y 100, with side 600.
    const QRect crop((source.width() - side) / 2, qMax(0, (source.height() - side) / 3), side, side);
    const QImage face = source.copy(crop).scaled(diameter, diameter, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(badge);
    // The clip is for the portrait only. The ring's pen is centred on the badge's edge, so its
    // outer half would be cut off if the clip were still set.
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(badge.topLeft(), face);
    painter.restore();
    painter.setPen(QPen(Qt::white, qMax(2.0, diameter / 40.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(badge);
    return out;
}

QImage drawEmoji(const QString& prompt, bool withBackground)
{
    // Separate parts of the hash pick the features. A hash of 25 has bit 0 set (round eyes), 25 >>
    // 3 = 3 and 3 % 3 = 0 (a smile), and bit 4 set (a crown).
    const quint32 hash = stableHash(prompt);
    const int size = 512;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared even when a background follows:
    // the rounded corners stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    if (withBackground) {
        const QColor top = QColor::fromHsv(int(hash % 360), 90, 250);
        const QColor bottom = QColor::fromHsv(int((hash / 7) % 360), 140, 210);
        QLinearGradient gradient(0, 0, 0, size);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(0, 0, size, size), 48, 48);
    }

    const QColor faceColour = QColor::fromHsv(40 + int((hash >> 8) % 20), 200, 255);
    const QRectF face(76, 76, 360, 360);
    painter.setPen(QPen(faceColour.darker(150), 10));
    painter.setBrush(faceColour);
    painter.drawEllipse(face);

    // Eyes: round, or happy arcs.
    painter.setPen(QPen(QColor(60, 40, 30), 14, Qt::SolidLine, Qt::RoundCap));
    if (hash & 1) {
        painter.setBrush(QColor(60, 40, 30));
        painter.drawEllipse(QRectF(176, 186, 40, 56));
        painter.drawEllipse(QRectF(296, 186, 40, 56));
    } else {
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: 0 to
        // 180 is the upper half of the ellipse.
        painter.drawArc(QRectF(166, 196, 60, 50), 0, 180 * 16);
        painter.drawArc(QRectF(286, 196, 60, 50), 0, 180 * 16);
    }

    // Mouth: a smile, an open laugh or a small "o".
    switch ((hash >> 3) % 3) {
    case 0:
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(166, 230, 180, 130), 200 * 16, 140 * 16);
        break;
    case 1:
        painter.setBrush(QColor(150, 40, 50));
        painter.drawChord(QRectF(176, 250, 160, 120), 180 * 16, 180 * 16);
        break;
    default:
        painter.setBrush(QColor(150, 40, 50));
        painter.drawEllipse(QRectF(231, 300, 50, 44));
        break;
    }

    // Cheeks.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 120, 140, 110));
    painter.drawEllipse(QRectF(130, 270, 60, 36));
    painter.drawEllipse(QRectF(322, 270, 60, 36));

    if (hash & 16) { // a little crown
        painter.setBrush(QColor(255, 200, 40));
        painter.setPen(QPen(QColor(200, 140, 20), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF crown[] = {{186, 110}, {206, 40}, {236, 86}, {256, 30},
                                 {276, 86}, {306, 40}, {326, 110}};
        painter.drawPolygon(crown, int(std::size(crown)));
    }
    return image;
}

QImage drawCodePicture()
{
    const int modules = 29;
    const int cell = 10;
    const int margin = 4 * cell;
    // 29 cells of 10 px and a margin of 40 px on both sides make 370 px.
    const int side = modules * cell + 2 * margin;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    QRandomGenerator bits(20240501u);
    auto inFinder = [&](int x, int y) {
        auto near = [](int v, int origin) { return v >= origin && v < origin + 8; };
        return (near(x, 0) && near(y, 0)) || (near(x, modules - 8) && near(y, 0))
            || (near(x, 0) && near(y, modules - 8));
    };
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The generator advances only for cells outside the corners, so changing the order of
            // this test or of the loops changes the pattern.
            if (!inFinder(x, y) && (bits.generate() & 1))
                painter.drawRect(margin + x * cell, margin + y * cell, cell, cell);
        }
    }
    for (const QPoint origin : {QPoint(0, 0), QPoint(modules - 7, 0), QPoint(0, modules - 7)}) {
        // Three nested squares of 7, 5 and 3 cells. inFinder keeps 8 cells clear, which leaves a
        // white line beside each corner square.
        const QRect outer(margin + origin.x() * cell, margin + origin.y() * cell, 7 * cell, 7 * cell);
        painter.setBrush(Qt::black);
        painter.drawRect(outer);
        painter.setBrush(Qt::white);
        painter.drawRect(outer.adjusted(cell, cell, -cell, -cell));
        painter.setBrush(Qt::black);
        painter.drawRect(outer.adjusted(2 * cell, 2 * cell, -2 * cell, -2 * cell));
    }
    return image;
}

} // namespace ImageMaker
