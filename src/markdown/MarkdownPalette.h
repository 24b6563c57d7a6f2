#pragma once

#include "language/ColorScheme.h"

#include <QColor>

struct MarkdownTheme;

// Bar beside block quotes, #FE5D5F.
QColor markdownQuoteBarColor();
// Behind inline code (drawn at half strength), #FE5D23.
QColor markdownInlineCodeColor();

// Every colour the markdown look paints with, for one colour scheme, kept together so the kit's
// palette can feed it in one place.
struct MarkdownPalette
{
    QColor text;                 // body text: the theme's text colour at its opacity
    QColor label;                // the label colour at full strength
    QColor accent;               // the app's theme colour
    QColor link;                 // mint
    QColor strikethrough;        // red
    QColor quoteBar;
    QColor quoteBackground;      // label at 5 %
    QColor inlineCodeBackground; // inline code colour at 50 %
    QColor codeBlockBackground;
    QColor tableBorder;
    QColor tableHeaderBackground;
    QColor rule;
    QColor imagePlaceholder;     // grey at 20 %
    QColor imageShadow;          // black at 33 %
    QColor failure;              // red, for a picture's failure label

    static constexpr QRgb defaultAccent = 0xFF38B2CD;

    static MarkdownPalette make(const MarkdownTheme &theme, ColorScheme scheme,
                                QColor accent = QColor::fromRgba(defaultAccent));
};
