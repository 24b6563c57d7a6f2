#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

// One "Localizable" table: a .qm compiled from a .ts whose context is "Localizable".
// Loaded tables are kept for the life of the process; lookups are safe from any thread.
class LocalizableTable
{
public:
    // The table at `qmPath`, or nullptr when there is none.
    static const LocalizableTable *at(const QString &qmPath);

    // The text for `key`, or the key itself when the table lacks it (or has it untranslated).
    QString text(const QString &key) const;

    ~LocalizableTable();

private:
    LocalizableTable();
    std::unique_ptr<QTranslator> m_translator;
};

// Language codes of the tables in `folder`, named "<basename>_<code>.qm" with "-" written as "_":
// "Localizable_zh_Hans.qm" is the table of "zh-Hans".
QStringList availableLocalizations(const QString &folder, const QString &basename = QStringLiteral("Localizable"));

// The path of the table of `code` in `folder`, or an empty text when there is none.
QString localizationTablePath(const QString &folder, const QString &code,
                              const QString &basename = QStringLiteral("Localizable"));

// The available codes that the user's languages (BCP 47 tags, most preferred first, as
// QLocale::uiLanguages gives them) ask for, in that order. A tag matches a code exactly, by
// language and script ("zh-CN" → "zh-Hans") or by language alone ("en-US" → "en"). When nothing
// matches, the development localisation (or the first available code) stands alone.
QStringList preferredLocalizations(const QStringList &available, const QStringList &uiLanguages,
                                   const QString &development = QStringLiteral("en"));
