#pragma once

#include <QString>

#include <functional>

class QObject;

// The interface text of a key in the chosen language (the key itself when there is none).
QString kitLocalized(const QString &key);

// Runs `retranslate` whenever the user picks another interface language, for as long as `context`
// lives. Widgets call their retranslateUi() through it.
void onLanguageChanged(QObject *context, std::function<void()> retranslate);
