/*
 * Turns a folder of .qm files and a list of user languages into translated texts. A caller lists
 * the codes with availableLocalizations, ranks them with preferredLocalizations, gets a file name
 * from localizationTablePath and loads it through LocalizableTable::at. Loaded tables and the
 * listings of embedded folders are cached for the whole process, while other folders are listed
 * anew on each call.
 */
#include "AppBasic/Localizations.h"

#include "AppBasic/Guarded.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace {
constexpr const char *kContext = "Localizable";
}

LocalizableTable::LocalizableTable() : m_translator(std::make_unique<QTranslator>()) {}
LocalizableTable::~LocalizableTable() = default;

const LocalizableTable *LocalizableTable::at(const QString &qmPath)
{
    static auto *tables = new Guarded<QHash<QString, LocalizableTable *>>; // kept until the process ends
    return tables->with([&qmPath](QHash<QString, LocalizableTable *> &loaded) -> const LocalizableTable * {
        // A stored nullptr is a hit as well: a path that once failed is not tried again, even if
        // the file appears later.
        if (const auto it = loaded.constFind(qmPath); it != loaded.cend())
            return *it;
        LocalizableTable *table = nullptr;
        if (QFileInfo(qmPath).isFile()) {
            table = new LocalizableTable;
            if (!table->m_translator->load(qmPath)) {
                delete table;
                table = nullptr;
            }
        }
        // Entries are never replaced or removed, so callers may keep the returned pointer.
        loaded.insert(qmPath, table);
        return table;
    });
}

QString LocalizableTable::text(const QString &key) const
{
    const QString text = m_translator->translate(kContext, key.toUtf8().constData());
    return text.isEmpty() ? key : text;
}

QStringList availableLocalizations(const QString &folder, const QString &basename)
{
    // Embedded folders never change, so their listing is read once.
    static auto *embedded = new Guarded<QHash<QString, QStringList>>;
    const bool isEmbedded = folder.startsWith(QLatin1Char(':'));
    // The basename is part of the key because it decides which files are listed.
    const QString cacheKey = folder + QLatin1Char('|') + basename;
    using Listings = QHash<QString, QStringList>;
    if (isEmbedded) {
        const auto known = embedded->with([&cacheKey](const Listings &cache) -> std::optional<QStringList> {
            if (const auto it = cache.constFind(cacheKey); it != cache.cend())
                return *it;
            return std::nullopt;
        });
        if (known)
            return *known;
    }
    QStringList codes;
    const QString prefix = basename + QLatin1Char('_');
    const auto files = QDir(folder).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // "Localizable_zh_Hans.qm" loses its prefix, then the three characters of ".qm", and
        // "zh_Hans" becomes "zh-Hans". A file named just "Localizable_.qm" leaves no code and is
        // skipped.
        QString code = file.mid(prefix.size());
        code.chop(3);
        code.replace(QLatin1Char('_'), QLatin1Char('-'));
        if (!code.isEmpty())
            codes << code;
    }
    // Two threads may both miss and list the folder; they store the same result.
    if (isEmbedded)
        embedded->with([&](Listings &cache) { cache.insert(cacheKey, codes); });
    return codes;
}

QString localizationTablePath(const QString &folder, const QString &code, const QString &basename)
{
    // Exact codes only: "zh_Hans" or "zh-hans" name no table even though a file name would match.
    if (!availableLocalizations(folder, basename).contains(code))
        return {};
    QString file = code;
    file.replace(QLatin1Char('-'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + basename + QLatin1Char('_') + file + QStringLiteral(".qm");
}

// With "en" and "zh-Hans" available, the tags "zh-CN", "en-US" give "zh-Hans", "en": "zh-CN"
// itself is not available, but its language and script are.
QStringList preferredLocalizations(const QStringList &available, const QStringList &uiLanguages,
                                   const QString &development)
{
    QStringList result;
    for (const QString &tag : uiLanguages) {
        QStringList candidates{tag};
        const QLocale locale(tag);
        // A tag QLocale does not recognise becomes the C locale, so only its exact text is
        // compared.
        if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
            const QString language = QLocale::languageToCode(locale.language());
            if (locale.script() != QLocale::AnyScript)
                candidates << language + QLatin1Char('-') + QLocale::scriptToCode(locale.script());
            candidates << language;
        }
        for (const QString &c : std::as_const(candidates)) {
            if (available.contains(c)) {
                if (!result.contains(c))
                    result << c;
                // Candidates run from most to least specific, and the first available one settles
                // the tag even if already listed: "en-US" and "en-GB" together add "en" once.
                break;
            }
        }
    }
    // The result is empty only when nothing is available at all, so callers must check before
    // taking the first element.
    if (result.isEmpty()) {
        if (available.contains(development))
            result << development;
        else if (!available.isEmpty())
            result << available.first();
    }
    return result;
}
