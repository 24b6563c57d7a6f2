/*
 * Keeps the chosen appearance in step with its stored number and announces changes of the scheme
 * that results. A new choice and a desktop change both end in notifyIfEffectiveChanged(), which
 * compares with the last announced scheme and so drops repeats.
 */
#include "language/ColorSchemeSettings.h"

#include "AppBasic/SharedObject.h"
#include "language/Languages.h"
#include "language/SystemColorScheme.h"

ColorSchemeSettings &ColorSchemeSettings::shared()
{
    static auto *instance = onGuiThread(new ColorSchemeSettings); // lives until the process ends
    return *instance;
}

ColorSchemeSettings::ColorSchemeSettings(QObject *parent)
    : QObject(parent), m_color(defaultsKeyText(DefaultsKeys::selectedColorScheme), std::nullopt)
{
    if (!m_color.value())
        m_color.setValue(0);
    if (const auto raw = m_color.value()) {
        if (const auto appearance = colorSchemeAppearanceFromRawValue(*raw))
            m_selected = *appearance;
    }
    m_color.setValue(rawValue(m_selected)); // an integer outside 0–2 becomes 0
    // Set before connecting, so the first desktop signal is compared with the real starting scheme
    // and not with the member's default.
    m_lastEffective = effectiveColorScheme();
    connect(&SystemColorScheme::shared(), &SystemColorScheme::colorSchemeChanged, this,
            &ColorSchemeSettings::notifyIfEffectiveChanged);
}

void ColorSchemeSettings::setSelectedAppearance(ColorSchemeAppearance appearance)
{
    // Stored even when the choice is unchanged, which overwrites a differing stored value.
    m_color.setValue(rawValue(appearance));
    if (appearance == m_selected)
        return;
    m_selected = appearance;
    Q_EMIT selectedAppearanceChanged(appearance);
    // Going from system to dark on a dark desktop changes the choice but not the effective scheme,
    // so only the first signal is emitted.
    notifyIfEffectiveChanged();
}

ColorScheme ColorSchemeSettings::effectiveColorScheme() const
{
    return colorScheme(m_selected).value_or(SystemColorScheme::shared().colorScheme());
}

void ColorSchemeSettings::notifyIfEffectiveChanged()
{
    const ColorScheme now = effectiveColorScheme();
    if (now == m_lastEffective)
        return;
    m_lastEffective = now;
    Q_EMIT effectiveColorSchemeChanged(now);
}
