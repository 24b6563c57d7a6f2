#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The interface text of `key` from the "Localizable" table of the chosen language, or the key
// itself when the table lacks it or the chosen language has no table. The stored choice is read
// at every call, so a new choice shows at the next lookup. Safe from any thread.
QString localized(const QString &key);

// The same lookup in the "Localizable" tables of another folder (a module's own bundle), for the
// same chosen language.
QString localizedFromFolder(const QString &key, const QString &tablesFolder);

// Where the application's tables live, and the codes of the ones present ("en", "zh-Hans").
QString appLocalizationsFolder();
QStringList appLocalizations();

// The present tables ordered by the user's languages; "en" when none of them is present.
QStringList appPreferredLocalizations();

// Test hook: pretend the desktop's languages are these (nothing: the real ones).
void setUiLanguagesForTesting(std::optional<QStringList> languages);
