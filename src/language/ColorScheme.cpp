/*
 * Maps the appearance choice to its stored number, its title and the scheme it forces, and judges
 * a palette as dark or light. The functions keep no state; title() looks up the key from
 * titleKey() in the current language.
 */
#include "language/ColorScheme.h"

#include "language/Localized.h"

#include <QPalette>

ColorScheme colorSchemeOf(const QPalette &palette)
{
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light.
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

QList<ColorSchemeAppearance> allColorSchemeAppearances()
{
    return {ColorSchemeAppearance::system, ColorSchemeAppearance::dark, ColorSchemeAppearance::light};
}

std::optional<ColorSchemeAppearance> colorSchemeAppearanceFromRawValue(qlonglong raw)
{
    // Checked before the cast, which would accept other numbers; a new case needs a higher bound.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return ColorSchemeAppearance(raw);
}

QString titleKey(ColorSchemeAppearance appearance)
{
    switch (appearance) {
    case ColorSchemeAppearance::system: return QStringLiteral("color_scheme_system");
    case ColorSchemeAppearance::dark: return QStringLiteral("color_scheme_dark");
    case ColorSchemeAppearance::light: return QStringLiteral("color_scheme_light");
    }
    return {};
}

QString title(ColorSchemeAppearance appearance)
{
    return localized(titleKey(appearance));
}

std::optional<ColorScheme> colorScheme(ColorSchemeAppearance appearance)
{
    switch (appearance) {
    case ColorSchemeAppearance::dark: return ColorScheme::dark;
    case ColorSchemeAppearance::light: return ColorScheme::light;
    case ColorSchemeAppearance::system: break;
    }
    // Leaves the choice to the caller, which can supply the desktop's scheme through value_or().
    return std::nullopt;
}
