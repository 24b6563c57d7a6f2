#pragma once

#include "language/ColorScheme.h"

#include <QColor>
#include <QPalette>

// The app's theme colour, #38B2CD.
QColor themeColor();
// Our own light and dark palettes for the Fusion style.
QPalette tovixPalette(ColorScheme scheme);
// The system blue of the pickers' entries.
QColor pickerTextColor(ColorScheme scheme);
