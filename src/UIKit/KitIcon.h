#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The symbol names the screens use ("chevron.left", "checkmark.circle.fill", ...) drawn from the
// bundled SVGs, so nothing depends on the desktop's icon theme. The icon renders at the requested
// size times the device pixel ratio. Without a tint it takes the application palette's text colour
// at paint time (and the disabled text colour in disabled mode), so it follows a theme switch.
// An unknown name gives a null icon.
QIcon kitIcon(const QString &symbolName, const QColor &tint = {});

// Whether the name has a bundled picture.
bool hasKitIcon(const QString &symbolName);

// Renders the symbol into a transparent image of size × devicePixelRatio (ratio set on the image).
QImage kitIconImage(const QString &symbolName, const QSize &size, qreal devicePixelRatio, const QColor &tint);

// A full-colour SVG file as an icon: parsed once for every size and painter that asks, each size
// rendered once into Qt's pixmap cache. Qt's own SVG icons read and parse the file again for every
// new size. A file that is not a valid SVG gives a null icon.
QIcon svgPictureIcon(const QString &path);
