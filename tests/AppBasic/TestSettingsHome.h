#pragma once

#include "AppBasic/AppSettings.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

// Points the settings store at a folder of this test process alone, so suites running side by
// side never share a settings file. Call before anything reads a setting.
inline const QTemporaryDir &useTemporarySettingsHome()
{
    static QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    AppSettings::shared().reloadForTesting();
    return dir;
}

// A first start: no settings file at all.
inline void clearAllSettings()
{
    AppSettings::shared().reloadForTesting();
    QFile::remove(AppSettings::shared().fileName(AppSettings::Suite::Standard));
    QFile::remove(AppSettings::shared().fileName(AppSettings::Suite::AppGroup));
    AppSettings::shared().reloadForTesting();
}

// Runs a child program (another start of the app, reading the same settings folder) after the
// settings are on disk, and returns its "key value" output lines by key.
inline QMap<QString, QString> runSettingsChild(const QString &program)
{
    AppSettings::shared().sync();
    QProcess child;
    child.start(program, {});
    if (!child.waitForFinished(20000) || child.exitCode() != 0)
        qWarning() << "child failed:" << child.readAllStandardError();
    QMap<QString, QString> lines;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        lines.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    return lines;
}

// Counts log lines equal to `line` while it lives (thread-safe).
#include <QMutex>
#include <atomic>

class LogLineCounter
{
public:
    explicit LogLineCounter(QString line)
    {
        expected() = std::move(line);
        count() = 0;
        previous() = qInstallMessageHandler(&LogLineCounter::handle);
    }
    ~LogLineCounter() { qInstallMessageHandler(previous()); }
    int value() const { return count(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message == expected())
            ++count();
        else if (previous())
            previous()(type, context, message);
    }
    static QString &expected()
    {
        static QString s;
        return s;
    }
    static std::atomic<int> &count()
    {
        static std::atomic<int> c{0};
        return c;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
};
