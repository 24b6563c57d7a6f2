#pragma once

#include "language/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QMap>

// What the code grammar reports. `custom` stands for kinds named by text, which no theme colours.
enum class TokenKind { keyword, string, type, call, number, comment, property, dotAccess, preprocessing, custom };

// Colours of highlighted code. Only the plain-text colour and the token colours reach the output;
// the font and background are kept for callers that lay code out themselves.
struct CodeColorTheme
{
    QFont font;
    QColor plainTextColor;
    QColor backgroundColor;
    QMap<TokenKind, QColor> tokenColors;

    static CodeColorTheme dark();
    static CodeColorTheme light();
    static CodeColorTheme forScheme(ColorScheme scheme);
};
