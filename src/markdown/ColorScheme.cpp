/*
 * Compares the lightness of the palette's window text and background; equal values count as light.
 */
#include "markdown/ColorScheme.h"

#include <QPalette>

ColorScheme colorSchemeOf(const QPalette &palette)
{
    const int background = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    return text > background ? ColorScheme::dark : ColorScheme::light;
}
