/*
 * Pushes the shared language and colour-scheme settings into Qt's application-wide state. The
 * constructor applies both once, connects later changes to the same two functions and builds the
 * content last, so the child widgets are created under the final style, palette, locale and
 * direction.
 */
#include "UIKit/LanguageManagerView.h"

#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "language/SystemColorScheme.h"
#include "UIKit/KitStyle.h"
#include "UIKit/ThemePalette.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QVBoxLayout>

LanguageManagerView::LanguageManagerView(const std::function<QWidget *()> &content, QWidget *parent)
    : QWidget(parent), m_settings(LanguageSettings::shared()), m_colorSchemeSettings(ColorSchemeSettings::shared())
{
    SystemColorScheme::shared().startWatchingDesktop();
    // An installed KitStyle is kept, so a second view does not replace it. QApplication takes
    // ownership of the new one.
    if (!qobject_cast<KitStyle *>(QApplication::style()))
        QApplication::setStyle(new KitStyle);
    applyColorScheme(m_colorSchemeSettings.effectiveColorScheme());
    applyLanguage(false);

    connect(&m_colorSchemeSettings, &ColorSchemeSettings::effectiveColorSchemeChanged, this,
            &LanguageManagerView::applyColorScheme);
    connect(&m_settings, &LanguageSettings::selectedLanguageChanged, this, [this] { applyLanguage(true); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_content = content ? content() : nullptr;
    if (m_content)
        layout->addWidget(m_content);
}

void LanguageManagerView::applyColorScheme(ColorScheme scheme)
{
    m_applied = scheme;
    QApplication::setPalette(tovixPalette(scheme));
}

void LanguageManagerView::applyLanguage(bool announce)
{
    const QLocale locale = m_settings.locale();
    QLocale::setDefault(locale);
    setLocale(locale);
    QGuiApplication::setLayoutDirection(m_settings.layoutDirection());
    // Posted rather than sent: it arrives from the event loop, once the locale and direction above
    // are set, and the queue deletes it.
    if (announce)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
}
