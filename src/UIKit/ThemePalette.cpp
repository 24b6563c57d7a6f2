/*
 * Builds the application's colours for a given scheme. The palette is filled for all widget states
 * first and then overridden for disabled ones, so that order has to stay. Any scheme other than
 * dark gets the light values.
 */
#include "UIKit/ThemePalette.h"

QColor themeColor()
{
    return QColor(0x38, 0xB2, 0xCD);
}

QPalette tovixPalette(ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xF4, 0xF5, 0xF7);
    const QColor base = dark ? QColor(0x2A, 0x2B, 0x2F) : QColor(0xFF, 0xFF, 0xFF);
    const QColor alternate = dark ? QColor(0x32, 0x33, 0x38) : QColor(0xF0, 0xF1, 0xF4);
    const QColor text = dark ? QColor(0xEC, 0xED, 0xEF) : QColor(0x1D, 0x1D, 0x1F);
    const QColor button = dark ? QColor(0x33, 0x34, 0x39) : QColor(0xFA, 0xFA, 0xFB);
    const QColor disabledText = dark ? QColor(0x7A, 0x7C, 0x82) : QColor(0xA0, 0xA3, 0xA8);

    QPalette p;
    // Without a group argument, setColor() writes the active, inactive and disabled groups alike.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, themeColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The factors are percentages of the HSV value: 205 becomes 246 with lighter(120) and about
    // 178 with darker(115).
    p.setColor(QPalette::Link, dark ? themeColor().lighter(120) : themeColor().darker(115));
    p.setColor(QPalette::LinkVisited, dark ? themeColor() : themeColor().darker(135));
    // From Light to Shadow each role is darker than the one before in both schemes; styles rely on
    // that order to shade bevels.
    p.setColor(QPalette::Light, dark ? QColor(0x45, 0x46, 0x4C) : Qt::white);
    p.setColor(QPalette::Midlight, dark ? QColor(0x3A, 0x3B, 0x40) : QColor(0xE6, 0xE7, 0xEA));
    p.setColor(QPalette::Mid, dark ? QColor(0x2C, 0x2D, 0x31) : QColor(0xC8, 0xCA, 0xCF));
    p.setColor(QPalette::Dark, dark ? QColor(0x16, 0x17, 0x19) : QColor(0xA6, 0xA8, 0xAD));
    p.setColor(QPalette::Shadow, Qt::black);
    // Must follow the general calls above, which would otherwise overwrite the disabled colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, dark ? QColor(0x3A, 0x3B, 0x40) : QColor(0xD0, 0xD2, 0xD6));
    return p;
}

QColor pickerTextColor(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}
