/*
 * Builds the full colour set for one scheme from a theme, the scheme and an accent. Fixed colours
 * sit beside ones derived from the label, so the derived ones follow the scheme without values of
 * their own.
 */
#include "markdown/MarkdownPalette.h"

#include "markdown/MarkdownTheme.h"

QColor markdownQuoteBarColor()
{
    static const QColor colour(254, 93, 95);
    return colour;
}

QColor markdownInlineCodeColor()
{
    static const QColor colour(254, 93, 35);
    return colour;
}

namespace {

// Opacity applied on top of the colour's own, as a view's opacity would.
QColor withOpacity(QColor c, qreal opacity)
{
    // Multiplies the alpha instead of replacing it: the label's 217 of 255 (about 0.85) at 0.05
    // gives about 0.043, or 11 of 255.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

MarkdownPalette MarkdownPalette::make(const MarkdownTheme &theme, ColorScheme scheme, QColor accent)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor label = dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
    MarkdownPalette p;
    p.text = theme.textColor(scheme);
    p.label = label;
    p.accent = accent;
    p.link = dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
    p.strikethrough = dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    p.quoteBar = markdownQuoteBarColor();
    p.quoteBackground = withOpacity(label, 0.05);
    p.inlineCodeBackground = withOpacity(markdownInlineCodeColor(), 0.5);
    p.codeBlockBackground = dark ? QColor(37, 38, 42) : QColor(247, 247, 249);
    p.tableBorder = dark ? QColor(66, 68, 78) : QColor(228, 228, 232);
    p.tableHeaderBackground = dark ? QColor(37, 38, 42) : QColor(247, 247, 249);
    p.rule = p.tableBorder;
    p.imagePlaceholder = withOpacity(QColor(128, 128, 128), 0.2);
    p.imageShadow = QColor(0, 0, 0, 84);
    // Copied from a field filled in above, as is the rule colour, so the order of these
    // assignments matters.
    p.failure = p.strikethrough;
    return p;
}
