#pragma once

#include <QMutex>
#include <QThread>
#include <QVariantMap>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSettings;

// The settings files, read and written on a thread of their own: a write ends in an fdatasync that
// takes 10 to 20 ms, which no caller should wait for. Changes are applied in call order and the
// files written once the queue runs dry, so a burst of changes is one write. The QSettings objects
// are touched by this thread alone; once it has finished, calls do their work where they are made.
class SettingsWriter : public QThread
{
public:
    explicit SettingsWriter(int format);
    ~SettingsWriter() override;

    // Writes what is pending to the files open now, then opens `paths` in their place (each first
    // handed to `prepare`, on the writing thread) and returns what each holds. Waits for all that.
    QList<QVariantMap> open(const QStringList &paths, std::function<void(const QString &)> prepare);

    void setValue(int file, const QString &key, const QVariant &value);
    void remove(int file, const QString &key);

    // Returns once every change asked for before is on disk.
    void flush();
    // Flushes and ends the thread.
    void finish();

    // Runs on the writing thread just before each file is written; for tests.
    void setBeforeWriteHook(std::function<void()> hook);

protected:
    void run() override;

private:
    using Job = std::function<void()>;
    void post(Job job, bool wait = false);
    void runInPlace(const Job &job);
    void writeDirty();

    QMutex m_queueMutex;
    QWaitCondition m_wake;
    QWaitCondition m_ran;
    std::deque<Job> m_jobs;
    quint64 m_posted = 0;
    quint64 m_done = 0;
    bool m_finishing = false;

    // Only ever used by the job running now.
    QMutex m_filesMutex;
    const int m_format;
    std::vector<std::unique_ptr<QSettings>> m_files;
    std::vector<bool> m_dirty;
    std::function<void()> m_beforeWrite;
};
