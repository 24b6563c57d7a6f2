/*
 * Finds the module's resource folder and looks its texts up there; accountLocalized() goes through
 * the one shared bundle, which fixes the folder while each text is still looked up per call.
 */
#include "AppAccountLogin/ModuleBundle.h"

#include "AppAccountLogin/AccountLog.h"
#include "AppBasic/KitResourceBundle.h"
#include "language/Localized.h"

ModuleBundle ModuleBundle::locate(const QStringList &candidateFolders)
{
    std::optional<QString> path = findResourceBundle(QLatin1String(folderName), candidateFolders);
    if (!path)
        qCWarning(lcAccount).noquote() << "unable to find bundle named" << QLatin1String(bundleName);
    // A bundle is returned even when no folder was found; its empty path is what localizedString()
    // tests.
    return ModuleBundle(std::move(path));
}

QStringList ModuleBundle::defaultCandidateFolders()
{
    // The same three places as the kit's bundle.
    return KitResourceBundle::defaultCandidateFolders();
}

QString ModuleBundle::localizedString(const QString &key) const
{
    if (!m_path)
        return key;
    return localizedFromFolder(key, *m_path + QStringLiteral("/translations"));
}

const ModuleBundle &moduleBundle()
{
    static const ModuleBundle bundle = ModuleBundle::locate(ModuleBundle::defaultCandidateFolders());
    return bundle;
}

QString accountLocalized(const QString &key)
{
    return moduleBundle().localizedString(key);
}
