#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <optional>

#include <qcoro/qcorofwd.h>

namespace QKeychain { class Job; }

// The sign-in secrets in the Secret Service: the bearer token, and the cookies captured from the
// service as one JSON object text, each one generic-password item of the same service, with
// in-memory copies so every request reads them synchronously from any thread. load() reads both
// items once; a change updates the copy at once and the item in the background. Without a usable
// keychain the secrets live in memory for this run only (never in a file) and the store says so
// once. Neither text ever reaches a log.
class TokenStore : public QObject
{
    Q_OBJECT
public:
    // Service AppEnviroment::AppGroup(), token account AppEnviroment::DefaultsCurrentUserToken(),
    // both taken at first use. Lives until the process ends.
    static TokenStore &shared();

    // The account of the cookies' item; also the settings key older versions kept them under, in
    // the clear, which the first load moves into the keychain.
    static QString cookiesAccount() { return QStringLiteral("customCookiesStringKey"); }

    TokenStore(QString service, QString account, QObject *parent = nullptr);
    ~TokenStore() override;

    // Starts the one read of the items; a second call does nothing. GUI thread.
    void load();
    bool isLoaded() const;
    // Completes once the first read has finished (at once when it already has).
    QCoro::Task<void> whenLoaded();

    // Thread-safe. An empty stored token counts as none.
    std::optional<QString> token() const;
    // Replaces the token (none or empty deletes the item). Any thread; the keychain work runs on the
    // GUI thread, in call order, and only the newest pending change of an item is written.
    void setToken(const std::optional<QString> &token);

    // The captured cookies' text, with the same rules as the token.
    std::optional<QString> cookies() const;
    void setCookies(const std::optional<QString> &text);

    bool isKeychainAvailable() const;
    // GUI thread: true while a change is not yet in the keychain.
    bool hasPendingOperations() const;

    QString service() const { return m_service; }
    QString account() const { return m_accounts[Token]; }

Q_SIGNALS:
    void loaded();
    // Emitted once, the first time the keychain turns out to be unusable.
    void keychainUnavailable();
    // The queue of keychain operations has drained.
    void idle();

private:
    enum Item { Token, Cookies, ItemCount };
    enum class OpKind { Read, Write, Delete };
    struct Op {
        OpKind kind;
        Item item;
        QString data;
        quint64 generation;
    };

    std::optional<QString> value(Item item) const;
    void setValue(Item item, const std::optional<QString> &value);
    void enqueue(Op op);
    void startNext();
    void finished(QKeychain::Job *job, const Op &op);
    void becomeUnavailable(int error, const QString &reason);
    void moveCookiesOutOfSettings(bool inKeychain);

    const QString m_service;
    const std::array<QString, ItemCount> m_accounts;

    struct Shared;
    std::unique_ptr<Shared> d; // what other threads read, under its own lock

    std::deque<Op> m_queue; // GUI thread only
    bool m_running = false;
    bool m_loadStarted = false;
    int m_readsLeft = 0;
};
