#pragma once

#include <QImage>
#include <QString>

// Pictures the stand-in makes in place of the real service's work. Shapes only, no text, so no
// font or display is needed.
namespace ImageMaker {

// The template with the portrait cut into a round badge over its upper part.
QImage composeFaceSwap(const QImage& source, const QImage& target);

// A sticker drawn from the prompt (the same prompt gives the same face); with a coloured
// background, or on a transparent one.
QImage drawEmoji(const QString& prompt, bool withBackground);

// A square pattern that looks like a QR code, for the help page's group picture.
QImage drawCodePicture();

// A stable hash of a text, for picking colours and shapes.
quint32 stableHash(const QString& text);

} // namespace ImageMaker
