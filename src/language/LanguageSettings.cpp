/*
 * Holds the selected interface language, restores it from the settings at construction and tells
 * observers when it changes. Locale and text direction are derived from the selection on each
 * call. Widgets join in through retranslateOnLanguageChange(), which listens to the shared
 * instance.
 */
#include "language/LanguageSettings.h"

#include "AppBasic/SharedObject.h"
#include "language/Localized.h"

LanguageSettings &LanguageSettings::shared()
{
    static auto *instance = onGuiThread(new LanguageSettings); // lives until the process ends
    return *instance;
}

LanguageSettings::LanguageSettings(Languages defaultLanguage, QObject *parent)
    : QObject(parent), m_language(defaultsKeyText(DefaultsKeys::selectedLanguage), std::nullopt)
{
    // Runs only when no text is stored. If the device's language is not among the known ones, code
    // stays empty and the selection remains deviceLanguage.
    if (!m_language.value()) {
        std::optional<QString> code;
        if (defaultLanguage == Languages::deviceLanguage) {
            if (const auto system = systemLanguage())
                code = languageCode(*system);
        } else {
            code = languageCode(defaultLanguage);
        }
        m_language.setValue(code);
    }
    if (const auto text = m_language.value()) {
        if (const auto language = languagesFromCode(*text))
            m_selected = *language;
    }
    // The settled selection is stored once more: an unknown code becomes "deviceLanguage".
    store(m_selected);
}

void LanguageSettings::store(Languages language)
{
    m_language.setValue(languageCode(language));
}

void LanguageSettings::setSelectedLanguage(Languages language)
{
    // Storing comes before the comparison, so choosing the same language again still rewrites the
    // code but emits nothing.
    store(language);
    if (language == m_selected)
        return;
    m_selected = language;
    Q_EMIT selectedLanguageChanged(language);
}

QString LanguageSettings::localeIdentifier() const
{
    return languageCode(m_selected);
}

QLocale LanguageSettings::locale() const
{
    // The code "deviceLanguage" names no locale, so the system's is asked for directly.
    if (m_selected == Languages::deviceLanguage)
        return QLocale::system();
    return QLocale(localeIdentifier());
}

std::optional<Languages> LanguageSettings::systemLanguage()
{
    const QStringList preferred = appPreferredLocalizations();
    if (preferred.isEmpty())
        return std::nullopt;
    // Only the first entry is tried; if its code is not in the table the result is empty, even
    // when a later one would match.
    return languagesFromCode(preferred.first());
}

Qt::LayoutDirection LanguageSettings::layoutDirection() const
{
    // Codes that name no known language (deviceLanguage among them) read as the C locale: left to right.
    return QLocale(localeIdentifier()).textDirection() == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void retranslateOnLanguageChange(QObject *context, std::function<void()> retranslate)
{
    // Calling an empty std::function would throw, so nothing is run or connected.
    if (!context || !retranslate)
        return;
    // Has to run before the connection, which moves the function into the lambda.
    retranslate();
    // With context as the receiver, Qt drops the connection when it is destroyed, so the callback
    // cannot outlive the widget it uses.
    QObject::connect(&LanguageSettings::shared(), &LanguageSettings::selectedLanguageChanged, context,
                     [retranslate = std::move(retranslate)] { retranslate(); });
}
