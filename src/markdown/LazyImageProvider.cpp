/*
 * Sizes and paints the frame of one picture. paint() clips to rounded corners, lays the
 * placeholder under a missing or fading picture, draws the picture over it, and then adds a
 * spinner or the failure mark. The caller supplies the image, opacity and spinner turn, so nothing
 * here keeps animation state.
 */
#include "markdown/LazyImageProvider.h"

#include "markdown/MarkdownPalette.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

QSizeF LazyImageProvider::frameSize() const
{
    // A zero or negative ratio becomes a square, which also avoids dividing by zero below.
    const qreal ratio = aspectRatio > 0 ? aspectRatio : 1.0;
    // With the defaults, max(200, 100 * 4/3) gives 200, so the frame is 200 by 150.
    const qreal width = std::max(idealSize.width(), idealSize.height() * ratio);
    return {width, width / ratio};
}

QString LazyImageProvider::failureText() const
{
    if (!failerror)
        return {};
    return QCoreApplication::translate("Localizable", "无法加载图像:") + *failerror;
}

void paintSpinner(QPainter *painter, const QRectF &box, qreal turn, const QColor &colour)
{
    const qreal size = std::min(box.width(), box.height());
    const qreal outer = size / 2;
    const qreal inner = outer * 0.5;
    const int spokes = 12;
    // The modulo brings a full turn back to spoke 0; a turn of 0.5 leads with spoke 6.
    const int lead = int(std::floor(turn * spokes)) % spokes;
    painter->save();
    painter->translate(box.center());
    QPen pen(colour, std::max(1.5, size / 10), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        const int age = (lead - i + spokes) % spokes;
        QColor c = colour;
        // Alpha falls with age from the colour's full value at the lead to a quarter of it at age
        // 11.
        c.setAlphaF(float(c.alphaF() * (1.0 - 0.75 * age / (spokes - 1))));
        pen.setColor(c);
        painter->setPen(pen);
        const qreal angle = 2 * std::numbers::pi * i / spokes;
        // Spoke 0 points up and the rest follow clockwise, as y grows downwards.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter->drawLine(dir * inner, dir * outer);
    }
    painter->restore();
}

void LazyImageProvider::paint(QPainter *painter, const QRectF &frame, const QImage &image, qreal opacity,
                              qreal spinnerTurn, const MarkdownPalette &palette) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter->setClipPath(clip);

    const bool loaded = !image.isNull();
    if (!loaded || opacity < 1.0)
        painter->fillRect(frame, palette.imagePlaceholder);
    if (loaded) {
        // Fill the frame, cropping the picture's longer side.
        const QSizeF pictureSize = image.deviceIndependentSize();
        // The larger scale covers both sides: a 400 by 200 picture in a 200 by 150 frame takes
        // 0.75, showing about 267 by 200 of it, centred.
        const qreal scale = std::max(frame.width() / pictureSize.width(), frame.height() / pictureSize.height());
        const QSizeF shown(frame.width() / scale, frame.height() / scale);
        const QRectF source(QPointF((pictureSize.width() - shown.width()) / 2, (pictureSize.height() - shown.height()) / 2),
                            shown);
        // The source rectangle is in image pixels, while the sizes above are device independent.
        const qreal ratio = image.devicePixelRatio();
        painter->setOpacity(painter->opacity() * std::clamp(opacity, 0.0, 1.0));
        painter->drawImage(frame, image,
                           QRectF(source.topLeft() * ratio, source.size() * ratio));
        painter->setOpacity(1.0);
    }

    const QRectF spinnerBox(frame.center() - QPointF(10, 10), QSizeF(20, 20));
    // A picture already present stays visible under the spinner while loading goes on.
    if (loaded && isLoadingImage)
        paintSpinner(painter, spinnerBox, spinnerTurn, palette.label);
    if (!loaded) {
        if (!failerror) {
            paintSpinner(painter, spinnerBox, spinnerTurn, palette.label);
        } else {
            // A red circled cross and the failure text, in place of the spinner.
            painter->setPen(QPen(palette.failure, 1.5));
            const QRectF mark(frame.center().x() - 8, frame.center().y() - 22, 16, 16);
            painter->drawEllipse(mark);
            painter->drawLine(mark.center() + QPointF(-3.5, -3.5), mark.center() + QPointF(3.5, 3.5));
            painter->drawLine(mark.center() + QPointF(3.5, -3.5), mark.center() + QPointF(-3.5, 3.5));
            // The text starts at the frame's middle, 6 below the mark's lower edge.
            painter->drawText(frame.adjusted(8, frame.height() / 2, -8, -4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                              failureText());
        }
    }
    painter->restore();
}
