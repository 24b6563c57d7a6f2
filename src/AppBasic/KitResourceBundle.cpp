/*
 * Locates the folder with the kit's resources and reads texts, colours and images from it. The
 * first kitResourceBundle() call takes the override or the default candidates, tests them in order
 * and keeps one instance until the process ends, so an override set later has no effect on it.
 * Lookups build their paths from m_path and answer a miss with the key, nullopt or an empty
 * string.
 */
#include "AppBasic/KitResourceBundle.h"

#include "AppBasic/Guarded.h"
#include "AppBasic/Localizations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

namespace {
std::atomic<int> searches{0};
// nullopt means no override; an empty list is an override without candidates, which makes
// kitResourceBundle() end the process.
Guarded<std::optional<QStringList>> &candidateOverride()
{
    static Guarded<std::optional<QStringList>> folders;
    return folders;
}
} // namespace

KitResourceBundle::KitResourceBundle(QString path) : m_path(std::move(path)) {}

QString KitResourceBundle::localizedString(const QString &key, const QLocale &locale) const
{
    const QString folder = m_path + QStringLiteral("/translations");
    // Only the first match is used: a key missing from that table comes back as itself and is not
    // tried in the next language.
    const QStringList preferred = preferredLocalizations(availableLocalizations(folder), locale.uiLanguages());
    if (preferred.isEmpty())
        return key;
    const LocalizableTable *table = LocalizableTable::at(localizationTablePath(folder, preferred.first()));
    return table ? table->text(key) : key;
}

std::optional<QColor> KitResourceBundle::color(const QString &name, bool dark) const
{
    // Keyed by path because all instances share this one cache.
    static Guarded<QHash<QString, QJsonObject>> manifests;
    const QJsonObject manifest = manifests.with([this](QHash<QString, QJsonObject> &read) {
        auto it = read.find(m_path);
        if (it == read.end()) {
            QFile file(m_path + QStringLiteral("/Colors.json"));
            QJsonObject object;
            if (file.open(QIODevice::ReadOnly))
                object = QJsonDocument::fromJson(file.readAll()).object();
            // An unreadable or malformed file is kept as an empty object too, so it is not read
            // again and its colours stay missing.
            it = read.insert(m_path, object);
        }
        return *it;
    });
    const QJsonObject entry = manifest.value(name).toObject();
    // A missing name or variant ends as an empty text, hence an invalid colour; dark does not fall
    // back to light.
    const QString text = entry.value(dark ? QStringLiteral("dark") : QStringLiteral("light")).toString();
    const QColor c = QColor::fromString(text);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString KitResourceBundle::imagePath(const QString &name) const
{
    // A slash could lead out of Images or into a subfolder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    for (const char *suffix : {".svg", ".png"}) {
        const QString path = m_path + QStringLiteral("/Images/") + name + QLatin1String(suffix);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

std::optional<QString> KitResourceBundle::find(const QStringList &candidateFolders)
{
    ++searches;
    return findResourceBundle(QLatin1String(folderName), candidateFolders);
}

std::optional<QString> findResourceBundle(const QString &bundleFolderName, const QStringList &candidateFolders)
{
    for (const QString &folder : candidateFolders) {
        if (folder.isEmpty())
            continue;
        // Resolves the ".." of the installed candidate: "/opt/bin/../share/tovix" becomes
        // "/opt/share/tovix" plus the bundle name.
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + bundleFolderName);
        if (QFileInfo(path).isDir())
            return path;
    }
    return std::nullopt;
}

QStringList KitResourceBundle::defaultCandidateFolders()
{
    QStringList folders;
    // applicationDirPath() needs the application object; without one only ":" is left to search.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty())
        folders << appDir + QStringLiteral("/../share/tovix");
    folders << QStringLiteral(":");
    if (!appDir.isEmpty())
        folders << appDir;
    return folders;
}

void KitResourceBundle::setCandidateFoldersForTesting(const QStringList &folders)
{
    candidateOverride().set(folders);
}

int KitResourceBundle::searchCountForTesting()
{
    return searches;
}

const KitResourceBundle &kitResourceBundle()
{
    static const KitResourceBundle *bundle = [] {
        const QStringList candidates =
            candidateOverride().get().value_or(KitResourceBundle::defaultCandidateFolders());
        const auto path = KitResourceBundle::find(candidates);
        if (!path)
            qFatal("unable to find bundle named AppBasic_AppBasic");
        // Never deleted, so references handed out stay valid even during static destruction.
        return new KitResourceBundle(*path);
    }();
    return *bundle;
}
