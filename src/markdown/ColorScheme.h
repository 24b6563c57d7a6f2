#pragma once

class QPalette;

// The window's appearance as the markdown look sees it.
enum class ColorScheme { light, dark };

// Dark when the window's text is lighter than its background (Qt 6.4 has no scheme hint).
ColorScheme colorSchemeOf(const QPalette &palette);
