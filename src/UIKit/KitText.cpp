/*
 * Forwards key lookup to the localisation functions and connects a retranslation callback to the
 * shared settings, with `context` as the receiver.
 */
#include "UIKit/KitText.h"

#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QObject>

QString kitLocalized(const QString &key) { return localized(key); }

void onLanguageChanged(QObject *context, std::function<void()> retranslate)
{
    QObject::connect(&LanguageSettings::shared(), &LanguageSettings::selectedLanguageChanged, context,
                     [retranslate = std::move(retranslate)] { retranslate(); });
}
