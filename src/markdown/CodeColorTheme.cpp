/*
 * Builds the dark and light palettes for highlighted code. Both go through makeTheme(), which
 * spreads six token colours over nine token kinds, so the two themes cover the same kinds. Each
 * call makes a new theme and asks the font database again, so a caller that needs it often should
 * keep the result.
 */
#include "markdown/CodeColorTheme.h"

#include <QFontDatabase>

namespace {

QColor rgb(float r, float g, float b)
{
    return QColor::fromRgbF(r, g, b, 1.0f);
}

// All eight parameters are colours, so swapping two at a call still compiles; keep the order
// plain, background, keyword, string, names, number, comment, preprocessing.
CodeColorTheme makeTheme(QColor plain, QColor background, QColor keyword, QColor string, QColor names,
                         QColor number, QColor comment, QColor preprocessing)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A pixel size replaces the system font's own size, whatever that was.
    font.setPixelSize(16);
    // Type names, calls, properties and dot accesses share one colour.
    return CodeColorTheme{font, plain, background,
                          {{TokenKind::keyword, keyword},
                           {TokenKind::string, string},
                           {TokenKind::type, names},
                           {TokenKind::call, names},
                           {TokenKind::number, number},
                           {TokenKind::comment, comment},
                           {TokenKind::property, names},
                           {TokenKind::dotAccess, names},
                           {TokenKind::preprocessing, preprocessing}}};
}

} // namespace

CodeColorTheme CodeColorTheme::dark()
{
    return makeTheme(rgb(1.0f, 1.0f, 1.0f), rgb(0.098f, 0.098f, 0.098f), rgb(0.948f, 0.14f, 0.547f),
                     rgb(0.988f, 0.273f, 0.317f), rgb(0.584f, 0.898f, 0.361f), rgb(0.587f, 0.517f, 0.974f),
                     rgb(0.424f, 0.475f, 0.529f), rgb(0.952f, 0.526f, 0.229f));
}

CodeColorTheme CodeColorTheme::light()
{
    return makeTheme(rgb(0.0f, 0.0f, 0.0f), rgb(1.0f, 1.0f, 1.0f), rgb(0.706f, 0.0f, 0.384f),
                     rgb(0.729f, 0.0f, 0.067f), rgb(0.267f, 0.537f, 0.576f), rgb(0.0f, 0.043f, 1.0f),
                     rgb(0.336f, 0.376f, 0.42f), rgb(0.431f, 0.125f, 0.051f));
}

CodeColorTheme CodeColorTheme::forScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? dark() : light();
}
