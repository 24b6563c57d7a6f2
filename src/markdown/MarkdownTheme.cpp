/*
 * Supplies the theme's text colour for a scheme and the built-in theme, which consists entirely of
 * the struct's default values.
 */
#include "markdown/MarkdownTheme.h"

QColor MarkdownTheme::textColor(ColorScheme scheme) const
{
    QColor c = scheme == ColorScheme::dark ? darkTextColor : lightTextColor;
    c.setAlphaF(float(textOpacity));
    return c;
}

MarkdownTheme MarkdownTheme::gitHub()
{
    return MarkdownTheme{};
}

ThemeOption ThemeOption::gitHub()
{
    return ThemeOption{QStringLiteral("Github"), MarkdownTheme::gitHub()};
}
