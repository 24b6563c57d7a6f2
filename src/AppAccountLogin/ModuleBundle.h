#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The account module's own resources, in the folder "AppAccountLogin_AppAccountLogin.bundle": its
// "Localizable" tables, apart from the application's. Its texts follow the language chosen in the
// app's settings; a key the table lacks shows as the key.
class ModuleBundle
{
public:
    static constexpr const char *bundleName = "AppAccountLogin_AppAccountLogin";
    static constexpr const char *folderName = "AppAccountLogin_AppAccountLogin.bundle";

    // The first of `candidateFolders` that holds the bundle. Without one the module says "unable to
    // find bundle named AppAccountLogin_AppAccountLogin" and every text shows its key.
    static ModuleBundle locate(const QStringList &candidateFolders);
    // In order: the installed resources (<app dir>/../share/tovix), the resources built into the
    // module's code, the application's own folder.
    static QStringList defaultCandidateFolders();

    std::optional<QString> path() const { return m_path; }
    QString localizedString(const QString &key) const;

private:
    explicit ModuleBundle(std::optional<QString> path) : m_path(std::move(path)) { }
    std::optional<QString> m_path;
};

// Found once, on first use, from any thread, and kept for the process.
const ModuleBundle &moduleBundle();

// The account text of `key` from the module's table.
QString accountLocalized(const QString &key);

// The module's record; nothing reads it.
struct AppAccountLogin
{
    QString text = QStringLiteral("Hello, World!");
};
