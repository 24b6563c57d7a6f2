/*
 * Tries the candidate paths in order and returns the first entry point that resolves; a file that
 * is missing, fails to load or lacks the entry only moves the search on to the next path.
 */
#include "AppBasic/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QString appPluginRelativeDir() { return QStringLiteral(TOVIX_PLUGIN_RELATIVE_DIR); }

QFunctionPointer loadAppPlugin(const QString &fileName, const char *entryName, const QString &buildDir)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{QDir(appDir).filePath(fileName),
                                 QDir::cleanPath(QDir(appDir).filePath(appPluginRelativeDir()) + QLatin1Char('/') + fileName),
                                 QDir(buildDir).filePath(fileName)};
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // Destroying a QLibrary does not unload what it loaded, so the returned function pointer
        // stays valid after this local object is gone.
        QLibrary library(path);
        if (!library.load()) {
            qWarning().noquote() << "plugin not loaded:" << library.errorString();
            continue;
        }
        if (QFunctionPointer entry = library.resolve(entryName))
            return entry;
        qWarning().noquote() << "plugin without its entry:" << path;
    }
    qWarning().noquote() << "no plugin" << fileName << "in" << candidates.join(QLatin1String(", "));
    return nullptr;
}
