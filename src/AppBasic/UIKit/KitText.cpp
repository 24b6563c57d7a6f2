/*
 * Gives the text for a key and reruns a caller's step when the selected language changes; without
 * TOVIX_HAS_LANGUAGE the key itself is the text and nothing is connected.
 */
#include "AppBasic/UIKit/KitText.h"

#include <QObject>

#ifdef TOVIX_HAS_LANGUAGE
#include "language/LanguageSettings.h"
#include "language/Localized.h"

QString kitLocalized(const QString &key) { return localized(key); }

void onLanguageChanged(QObject *context, std::function<void()> retranslate)
{
    QObject::connect(&LanguageSettings::shared(), &LanguageSettings::selectedLanguageChanged, context,
                     [retranslate = std::move(retranslate)] { retranslate(); });
}
#else
QString kitLocalized(const QString &key) { return key; }
void onLanguageChanged(QObject *, std::function<void()>) {}
#endif
