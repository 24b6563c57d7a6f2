#pragma once

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

// The two settings suites of the app. Each is one JSON file whose values keep their types
// (text, integer, double, Boolean, data, date, lists and maps) across restarts.
// Safe to use from any thread; `changed` is emitted on the thread that made the change, once made.
// Values are read and changed in memory; the files are written behind, on a thread of their own
// (no caller waits for the disk), and what is still pending when the process ends is written first.
class AppSettings : public QObject
{
    Q_OBJECT
public:
    enum class Suite { Standard, AppGroup };
    Q_ENUM(Suite)

    static AppSettings &shared();

    QVariant value(Suite suite, const QString &key, const QVariant &fallback = {}) const;
    bool contains(Suite suite, const QString &key) const;
    void setValue(Suite suite, const QString &key, const QVariant &value);
    void remove(Suite suite, const QString &key);
    // Returns once every change made before is on disk.
    void sync();

    // Files of the suites, under $XDG_CONFIG_HOME/tovix/ (the folder and the files owner-only).
    // A file that cannot be read at start (not JSON, binary, not an object) is kept beside as
    // "<file>.unreadable-<yyyyMMdd-HHmmss>", named in one log line, and its suite starts empty.
    QString fileName(Suite suite) const;

    // Drops the in-memory state and re-reads both files, as a new start would.
    void reloadForTesting();

    // The registered JSON format; exposed so tests can write raw files.
    static int jsonFormat();

    // Runs on the thread that writes, just before each file is written.
    void setBeforeWriteHookForTesting(std::function<void()> hook);

Q_SIGNALS:
    void changed(AppSettings::Suite suite, const QString &key);

private:
    AppSettings();
    ~AppSettings() override;
    struct Private;
    std::unique_ptr<Private> d;
};

inline AppSettings::Suite standardSuite() { return AppSettings::Suite::Standard; }
inline AppSettings::Suite appGroupSuite() { return AppSettings::Suite::AppGroup; }
