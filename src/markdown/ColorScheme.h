#pragma once

#include "language/ColorScheme.h"

class QPalette;

// Dark when the window's text is lighter than its background (Qt 6.4 has no scheme hint).
ColorScheme colorSchemeOf(const QPalette &palette);
