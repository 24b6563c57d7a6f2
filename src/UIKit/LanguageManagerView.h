#pragma once

#include "language/ColorScheme.h"

#include <QWidget>

#include <functional>

class LanguageSettings;
class ColorSchemeSettings;

// The root of the window's content. It applies the shared language and colour-scheme settings
// to the whole application and keeps them applied:
// - the Fusion style with our light or dark palette (for `system`, the desktop's preference);
// - the default locale and this view's locale (the chosen language, the system's for deviceLanguage);
// - the application's layout direction (right to left for languages written that way);
// - after a language change, QEvent::LanguageChange to every window.
// Widgets with localised text follow through retranslateOnLanguageChange (LanguageSettings.h).
class LanguageManagerView : public QWidget
{
    Q_OBJECT
public:
    // The builder is called once, after the settings are in place.
    explicit LanguageManagerView(const std::function<QWidget *()> &content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    ColorScheme appliedColorScheme() const { return m_applied; }

private:
    void applyColorScheme(ColorScheme scheme);
    void applyLanguage(bool announce);

    LanguageSettings &m_settings;
    ColorSchemeSettings &m_colorSchemeSettings;
    QWidget *m_content = nullptr;
    ColorScheme m_applied = ColorScheme::light;
};
