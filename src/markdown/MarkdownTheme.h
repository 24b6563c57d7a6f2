#pragma once

#include "language/ColorScheme.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>

#include <array>

// The renderer's theme: the base text style and the block styles the kit's look keeps as they
// are (headings 2 to 6, paragraphs, code blocks, lists, tables, rules). Sizes in pixels.
struct MarkdownTheme
{
    qreal baseFontSize = 15;
    QColor lightTextColor{6, 6, 6};
    QColor darkTextColor{251, 251, 252};
    qreal textOpacity = 0.8;
    QColor backgroundColor{Qt::transparent};
    qreal lineHeightPercent = 125;
    std::array<qreal, 6> headingScale{2.0, 1.5, 1.25, 1.0, 0.875, 0.85}; // in em, by level
    qreal codeBlockScale = 0.85;

    QColor textColor(ColorScheme scheme) const;

    static MarkdownTheme gitHub();
};

// A named theme. Equality and hashing look at the name only.
struct ThemeOption
{
    QString name;
    MarkdownTheme theme;

    static ThemeOption gitHub(); // "Github"

    friend bool operator==(const ThemeOption &a, const ThemeOption &b) { return a.name == b.name; }
};

inline size_t qHash(const ThemeOption &option, size_t seed = 0)
{
    return qHash(option.name, seed);
}
