#pragma once

#include "AppBasic/AppUserDefault.h"
#include "language/Languages.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

// The user's interface language, kept under "LanguageManagerSelectedLanguage" in the standard
// settings suite. Every write stores the new code before the field changes and before
// `selectedLanguageChanged` is emitted, so `localized` already answers in the new language when
// observers run. Used on the GUI thread.
class LanguageSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Languages selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
public:
    // The one instance the app uses; created on first use and kept until the process ends.
    static LanguageSettings &shared();

    // Writes a default when nothing usable is stored: the device's language for `deviceLanguage`,
    // else the given one; then stores the code of the selection it settles on.
    explicit LanguageSettings(Languages defaultLanguage = Languages::deviceLanguage, QObject *parent = nullptr);

    Languages selectedLanguage() const { return m_selected; }
    void setSelectedLanguage(Languages language);

    // The code of the selection ("deviceLanguage" names no known language).
    QString localeIdentifier() const;
    // The locale to format with: the selection's, or the system's for `deviceLanguage`.
    QLocale locale() const;
    // The first of the app's preferred localisations, when it is one of the languages.
    static std::optional<Languages> systemLanguage();
    Qt::LayoutDirection layoutDirection() const;
    bool isRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

Q_SIGNALS:
    void selectedLanguageChanged(Languages language);

private:
    void store(Languages language);

    Languages m_selected = Languages::deviceLanguage;
    AppUserDefault<std::optional<QString>> m_language;
};

// The rule for every widget that shows localised text: call this once from its constructor with
// its retranslateUi(). It runs `retranslate` now and again after every change of the interface
// language, for as long as `context` lives, on the context's thread.
void retranslateOnLanguageChange(QObject *context, std::function<void()> retranslate);
