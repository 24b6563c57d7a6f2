#pragma once

#include <QList>
#include <QString>

#include <optional>

class QPalette;

enum class ColorScheme { light, dark };

// Dark when the palette's window colour is darker than mid grey (Qt 6.4 has no scheme hint).
ColorScheme colorSchemeOf(const QPalette &palette);

// The user's appearance choice; the raw value is what is stored.
enum class ColorSchemeAppearance { system = 0, dark = 1, light = 2 };

// system, dark, light: the order the picker shows.
QList<ColorSchemeAppearance> allColorSchemeAppearances();
// 0, 1 and 2 only.
std::optional<ColorSchemeAppearance> colorSchemeAppearanceFromRawValue(qlonglong raw);
inline int rawValue(ColorSchemeAppearance appearance) { return int(appearance); }
// "color_scheme_system", "color_scheme_dark", "color_scheme_light".
QString titleKey(ColorSchemeAppearance appearance);
// The localised title.
QString title(ColorSchemeAppearance appearance);
// Nothing for `system`: the desktop's own scheme applies.
std::optional<ColorScheme> colorScheme(ColorSchemeAppearance appearance);
