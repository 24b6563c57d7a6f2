/*
 * Queues changes as jobs; one thread takes the whole queue at a time, runs it in order and then
 * writes the files that changed. Callers that need a result wait until the count of finished jobs
 * reaches their own ticket. m_queueMutex guards the queue, the counters and the finishing flag,
 * and m_filesMutex the files, so callers can go on queuing during a slow write. After finish() a
 * job runs on the calling thread instead.
 */
#include "AppBasic/SettingsWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

SettingsWriter::SettingsWriter(int format) : m_format(format)
{
    setObjectName(QStringLiteral("settings writer"));
    start();
}

SettingsWriter::~SettingsWriter()
{
    finish();
}

void SettingsWriter::run()
{
    QMutexLocker lock(&m_queueMutex);
    for (;;) {
        if (m_jobs.empty()) {
            // Checked only with the queue empty, so jobs queued before finish() still run.
            if (m_finishing)
                return;
            m_wake.wait(&m_queueMutex);
            continue;
        }
        std::deque<Job> jobs;
        jobs.swap(m_jobs);
        lock.unlock();
        {
            QMutexLocker files(&m_filesMutex);
            for (const Job &job : jobs)
                job();
            writeDirty();
        }
        lock.relock();
        // Counted only after writeDirty(), so a waiter wakes with its batch already through the
        // write. After a first batch of three jobs m_done goes from 0 to 3, which releases tickets
        // 1 to 3 together.
        m_done += jobs.size();
        m_ran.wakeAll();
    }
}

// Must not be called with `wait` from inside a job: m_done moves only after the batch ends, so the
// job would wait for itself.
void SettingsWriter::post(Job job, bool wait)
{
    QMutexLocker lock(&m_queueMutex);
    if (m_finishing) {
        // Released before waiting, since run() needs this mutex to finish its last batch.
        lock.unlock();
        QThread::wait(); // what was queued before runs first
        runInPlace(job);
        return;
    }
    m_jobs.push_back(std::move(job));
    const quint64 ticket = ++m_posted;
    m_wake.wakeOne();
    while (wait && m_done < ticket)
        m_ran.wait(&m_queueMutex);
}

void SettingsWriter::runInPlace(const Job &job)
{
    QMutexLocker files(&m_filesMutex);
    job();
    writeDirty();
}

void SettingsWriter::writeDirty()
{
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (!m_dirty[i])
            continue;
        m_dirty[i] = false;
        if (m_beforeWrite)
            m_beforeWrite();
        QSettings &file = *m_files[i];
        file.sync();
        // Its own write-behind request is moot now (and this thread runs no event loop).
        QCoreApplication::removePostedEvents(&file, QEvent::UpdateRequest);
        if (file.status() != QSettings::NoError)
            qWarning().noquote() << "AppSettings: cannot write" << file.fileName();
    }
}

QList<QVariantMap> SettingsWriter::open(const QStringList &paths, std::function<void(const QString &)> prepare)
{
    QList<QVariantMap> contents;
    // The lambda borrows locals by reference, which works because `wait` keeps this frame alive
    // until it has run.
    post(
        [&] {
            writeDirty();
            m_files.clear();
            m_dirty.clear();
            for (const QString &path : paths) {
                prepare(path);
                auto file = std::make_unique<QSettings>(path, QSettings::Format(m_format));
                QVariantMap values;
                for (const QString &key : file->allKeys())
                    values.insert(key, file->value(key));
                contents.append(values);
                m_files.push_back(std::move(file));
                m_dirty.push_back(false);
            }
        },
        true);
    return contents;
}

void SettingsWriter::setValue(int file, const QString &key, const QVariant &value)
{
    post([this, file, key, value] {
        // A negative index becomes a huge size_t and is dropped like one past the end.
        if (size_t(file) < m_files.size()) {
            m_files[size_t(file)]->setValue(key, value);
            m_dirty[size_t(file)] = true;
        }
    });
}

void SettingsWriter::remove(int file, const QString &key)
{
    post([this, file, key] {
        if (size_t(file) < m_files.size()) {
            m_files[size_t(file)]->remove(key);
            m_dirty[size_t(file)] = true;
        }
    });
}

void SettingsWriter::flush()
{
    post([] {}, true);
}

void SettingsWriter::finish()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_finishing = true;
        m_wake.wakeOne();
    }
    QThread::wait();
}

void SettingsWriter::setBeforeWriteHook(std::function<void()> hook)
{
    post([this, hook = std::move(hook)] { m_beforeWrite = hook; });
}
