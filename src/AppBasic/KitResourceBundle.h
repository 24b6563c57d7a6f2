#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The kit's own resources (texts, colours, images), kept apart from the application's in the
// folder "AppBasic_AppBasic.bundle". The kit's texts follow the system's locale, not the language
// chosen in the app's settings.
class KitResourceBundle
{
public:
    static constexpr const char *folderName = "AppBasic_AppBasic.bundle";

    explicit KitResourceBundle(QString path);

    QString path() const { return m_path; }

    // The kit's "Localizable" text of `key` for `locale`, or the key itself.
    QString localizedString(const QString &key, const QLocale &locale = QLocale::system()) const;
    // A named colour of Colors.json in its light or dark variant.
    std::optional<QColor> color(const QString &name, bool dark) const;
    // The file of a named image (Images/<name>.svg or .png), or an empty text.
    QString imagePath(const QString &name) const;

    // The first candidate folder that holds the bundle.
    static std::optional<QString> find(const QStringList &candidateFolders);
    // In order: the installed resources (<app dir>/../share/tovix), the kit's embedded resources,
    // the application's own folder.
    static QStringList defaultCandidateFolders();

    // Test hooks: replace the candidates before the first use; count the searches.
    static void setCandidateFoldersForTesting(const QStringList &folders);
    static int searchCountForTesting();

private:
    QString m_path;
};

// Found once, on first use, from any thread; a missing bundle ends the process.
const KitResourceBundle &kitResourceBundle();

// The path of the first folder named `bundleFolderName` in `candidateFolders`, in their order;
// an empty candidate is skipped. Other modules keep bundles of their own the same way.
std::optional<QString> findResourceBundle(const QString &bundleFolderName, const QStringList &candidateFolders);
