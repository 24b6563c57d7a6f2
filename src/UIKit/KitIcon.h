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
