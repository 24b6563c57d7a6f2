#pragma once

#include "AppBasic/AppUserDefault.h"
#include "language/ColorScheme.h"

#include <QObject>

// The user's appearance choice, kept under "selectedColorScheme" (0 system, 1 dark, 2 light) in
// the standard settings suite; every write stores the new value before the field changes.
// `effectiveColorScheme` resolves `system` with the desktop's preference. Used on the GUI thread.
class ColorSchemeSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ColorSchemeAppearance selectedAppearance READ selectedAppearance WRITE setSelectedAppearance NOTIFY selectedAppearanceChanged)
public:
    static ColorSchemeSettings &shared();

    // Writes 0 when no integer is stored; an integer outside 0–2 reads as `system` and is replaced.
    explicit ColorSchemeSettings(QObject *parent = nullptr);

    ColorSchemeAppearance selectedAppearance() const { return m_selected; }
    void setSelectedAppearance(ColorSchemeAppearance appearance);

    // The scheme the window shows: the chosen one, or the desktop's for `system`.
    ColorScheme effectiveColorScheme() const;

Q_SIGNALS:
    void selectedAppearanceChanged(ColorSchemeAppearance appearance);
    void effectiveColorSchemeChanged(ColorScheme scheme);

private:
    void notifyIfEffectiveChanged();

    ColorSchemeAppearance m_selected = ColorSchemeAppearance::system;
    AppUserDefault<std::optional<qlonglong>> m_color;
    ColorScheme m_lastEffective = ColorScheme::light;
};
