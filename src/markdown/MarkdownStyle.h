#pragma once

#include "markdown/LazyImageProvider.h"
#include "markdown/MarkdownCodeHighlighter.h"
#include "markdown/MarkdownPalette.h"
#include "markdown/MarkdownTheme.h"

#include <QFont>
#include <QStringList>

// The kit's fixed markdown look for one theme and colour scheme: what the document builder and
// the view draw with. Sizes are pixels; em is the theme's base text size.
struct MarkdownStyle
{
    ThemeOption themeOption;
    ColorScheme colorScheme = ColorScheme::light;
    MarkdownPalette palette;
    MarkdownCodeHighlighter codeHighlighter;
    LazyImageProvider imageProvider;
    QStringList bodyFamilies;
    QStringList monospaceFamilies;
    QStringList headingFamilies; // level 1

    qreal em() const { return themeOption.theme.baseFontSize; }
    qreal markerWidth() const { return 2.0 * em(); } // a 1.5 em marker box and its gap to the text

    static constexpr qreal headingOneScale = 2.5;
    static constexpr qreal imageBlockMarginEm = 1.6;
    static constexpr qreal quoteBarWidth = 4;
    static constexpr qreal quotePadding = 16;
    static constexpr qreal imageBlockCornerRadius = 8;
    static constexpr qreal imageShadowRadius = 8;
    static constexpr qreal imageShadowOffsetY = 8;

    // `appFont` gives the body families (the app sets CJK and colour-emoji families on it).
    static MarkdownStyle make(const ThemeOption &option, ColorScheme scheme, const QFont &appFont);
};
