#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

#include <qcoro/qcorofwd.h>

namespace QKeychain { class Job; }

// The bearer token in the Secret Service (one generic-password item), with an in-memory copy so every
// request reads it synchronously from any thread. load() reads the item once; setToken() updates the
// copy at once and the item in the background. Without a usable keychain the token lives in memory
// for this run only (never in a file) and the store says so once. The token text never reaches a log.
class TokenStore : public QObject
{
    Q_OBJECT
public:
    // Service AppEnviroment::AppGroup(), account AppEnviroment::DefaultsCurrentUserToken(), both
    // taken at first use. Lives until the process ends.
    static TokenStore &shared();

    TokenStore(QString service, QString account, QObject *parent = nullptr);
    ~TokenStore() override;

    // Starts the one read of the item; a second call does nothing. GUI thread.
    void load();
    bool isLoaded() const;
    // Completes once the first read has finished (at once when it already has).
    QCoro::Task<void> whenLoaded();

    // Thread-safe. An empty stored token counts as none.
    std::optional<QString> token() const;
    // Replaces the token (none or empty deletes the item). Any thread; the keychain work runs on the
    // GUI thread, in call order, and only the newest pending change is written.
    void setToken(const std::optional<QString> &token);

    bool isKeychainAvailable() const;
    // GUI thread: true while a change is not yet in the keychain.
    bool hasPendingOperations() const;

    QString service() const { return m_service; }
    QString account() const { return m_account; }

Q_SIGNALS:
    void loaded();
    // Emitted once, the first time the keychain turns out to be unusable.
    void keychainUnavailable();
    // The queue of keychain operations has drained.
    void idle();

private:
    enum class OpKind { Read, Write, Delete };
    struct Op {
        OpKind kind;
        QString data;
        quint64 generation;
    };

    void enqueue(Op op);
    void startNext();
    void finished(QKeychain::Job *job, const Op &op);
    void becomeUnavailable(int error, const QString &reason);

    const QString m_service;
    const QString m_account;

    struct Shared;
    std::unique_ptr<Shared> d; // what other threads read, under its own lock

    std::deque<Op> m_queue; // GUI thread only
    bool m_running = false;
    bool m_loadStarted = false;
};
