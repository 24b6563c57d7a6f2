/*
 * Finds the text for a key in the table of the selected language, and picks that table from the
 * stored code, the interface languages and the localisations available in a folder. localized()
 * passes the app's own folder to localizedFromFolder().
 */
#include "language/Localized.h"

#include "AppBasic/AppUserDefault.h"
#include "AppBasic/Guarded.h"
#include "AppBasic/Localizations.h"
#include "language/Languages.h"

#include <QLocale>

namespace {
Guarded<std::optional<QStringList>> &uiLanguagesOverride()
{
    static Guarded<std::optional<QStringList>> languages;
    return languages;
}

QStringList uiLanguages()
{
    // Only an unset override falls back to the system; an empty list counts as an override with no
    // languages.
    return uiLanguagesOverride().get().value_or(QLocale::system().uiLanguages());
}
} // namespace

QString appLocalizationsFolder()
{
    return QStringLiteral(":/i18n");
}

QStringList appLocalizations()
{
    return availableLocalizations(appLocalizationsFolder());
}

QStringList appPreferredLocalizations()
{
    return preferredLocalizations(appLocalizations(), uiLanguages());
}

void setUiLanguagesForTesting(std::optional<QStringList> languages)
{
    uiLanguagesOverride().set(std::move(languages));
}

QString localized(const QString &key)
{
    return localizedFromFolder(key, appLocalizationsFolder());
}

QString localizedFromFolder(const QString &key, const QString &folder)
{
    // Read from the settings on each call, so a newly stored language applies from the next
    // lookup.
    const AppUserDefault<std::optional<QString>> stored(defaultsKeyText(DefaultsKeys::selectedLanguage), std::nullopt);
    std::optional<QString> code = stored.value();
    const QStringList available = availableLocalizations(folder);
    // "deviceLanguage" has no table of its own, so it is replaced by the best available match for
    // the interface languages, or by no code.
    if (code == languageCode(Languages::deviceLanguage)) {
        const QStringList preferred = preferredLocalizations(available, uiLanguages());
        code = preferred.isEmpty() ? std::nullopt : std::optional<QString>(preferred.first());
    }
    // With no code at all, the development table stands in for "the first folder found".
    QString path;
    if (code)
        path = localizationTablePath(folder, *code);
    else if (const QStringList preferred = preferredLocalizations(available, {}); !preferred.isEmpty())
        path = localizationTablePath(folder, preferred.first());
    // Without a table the key itself is returned, so the caller still has something to show.
    if (path.isEmpty())
        return key;
    const LocalizableTable *table = LocalizableTable::at(path);
    return table ? table->text(key) : key;
}
