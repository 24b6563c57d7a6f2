#pragma once

#include "language/ColorScheme.h"

#include <QObject>

// The desktop's light or dark preference, read from the XDG desktop portal's "color-scheme"
// setting over D-Bus and followed while the app runs. Light until the desktop answers, and light
// when there is no portal. Never blocks: the query is asynchronous. Lives on the GUI thread.
class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    static SystemColorScheme &shared();

    ColorScheme colorScheme() const { return m_scheme; }

    // Asks the desktop once and subscribes to its changes; later calls do nothing.
    void startWatchingDesktop();

    // Test hook: fixes the scheme and ignores the desktop from then on.
    void setColorSchemeForTesting(ColorScheme scheme);

    // The portal's value: 1 prefers dark; 0 (no preference), 2 (light) and anything else are light.
    static ColorScheme fromPortalValue(const QVariant &value);

Q_SIGNALS:
    void colorSchemeChanged(ColorScheme scheme);

private:
    friend class PortalSettingsListener;
    SystemColorScheme() = default;
    void read(const QString &method);
    void set(ColorScheme scheme);

    ColorScheme m_scheme = ColorScheme::light;
    bool m_watching = false;
    bool m_fixed = false;
};
