#pragma once

#include <QFunctionPointer>
#include <QString>

// Heavy libraries (the web engine, OpenCV) live in plugins of the app's own, loaded on first use so
// that no start pays for them. A plugin is looked for beside the executable, in the installed
// plugin folder (<libdir>/tovix, found from the executable's folder) and in `buildDir`, where the
// build puts it. Returns the resolved entry, or nullptr (with a warning saying where it looked).
// The library stays loaded for the life of the process.
QFunctionPointer loadAppPlugin(const QString &fileName, const char *entryName, const QString &buildDir);

// Where plugins are installed, relative to the executable's folder.
QString appPluginRelativeDir();
