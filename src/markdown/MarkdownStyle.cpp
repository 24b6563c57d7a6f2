/*
 * Puts together everything the markdown look draws with, combining a theme option and scheme with
 * the font families of the given application font.
 */
#include "markdown/MarkdownStyle.h"

MarkdownStyle MarkdownStyle::make(const ThemeOption &option, ColorScheme scheme, const QFont &appFont)
{
    // The values follow the declaration order of the struct's fields; the last two lists are
    // filled in below.
    MarkdownStyle style{option,
                        scheme,
                        MarkdownPalette::make(option.theme, scheme),
                        MarkdownCodeHighlighter(CodeColorTheme::forScheme(scheme)),
                        LazyImageProvider{},
                        appFont.families(),
                        {},
                        {}};
    // This has to come first, since both lists below end with the body families to cover
    // characters their own faces lack.
    if (style.bodyFamilies.isEmpty())
        style.bodyFamilies = {appFont.family()};
    style.monospaceFamilies = QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                          QStringLiteral("Liberation Mono"), QStringLiteral("monospace")}
                              + style.bodyFamilies;
    // Trebuchet is rarely installed on Linux; the humanist sans faces after it look closest.
    style.headingFamilies = QStringList{QStringLiteral("Trebuchet MS"), QStringLiteral("Fira Sans"),
                                        QStringLiteral("Noto Sans")}
                            + style.bodyFamilies;
    return style;
}
