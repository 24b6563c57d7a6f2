/*
 * Keeps two secrets, the token and the cookies, in memory and mirrors them to the system keychain.
 * Getters answer from memory under a mutex; setters change memory at once and post the keychain
 * work to the main thread, where a queue runs one job at a time. load() queues the initial reads,
 * and a generation number per item stops a slow read from overwriting a newer value. After a
 * keychain failure the store goes on with memory alone.
 */
#include "signin/TokenStore.h"

#include "AppBasic/AppSettings.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "signin/AppEnviroment.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <qt6keychain/keychain.h>

// State that any thread may touch, always under `mutex`. The queue, m_running and m_readsLeft have
// no lock and belong to the object's own thread.
struct TokenStore::Shared {
    mutable QMutex mutex;
    std::array<std::optional<QString>, ItemCount> values;
    // Bumped by every change of an item; a read started before a change is stale.
    std::array<quint64, ItemCount> generations{};
    int posted = 0; // changes on their way to the GUI thread's queue
    bool loaded = false;
    bool available = true;
    bool notified = false;
};

// The service and account names are fixed by the first call, so the launch values have to be
// written before it. The instance is never deleted.
TokenStore &TokenStore::shared()
{
    static TokenStore *store = [] {
        QString service = AppEnviroment::AppGroup();
        if (service.isEmpty()) {
            qWarning() << "TokenStore: used before the launch values were written";
            service = QStringLiteral("group.app.tovix.Tovix");
        }
        return new TokenStore(service, AppEnviroment::DefaultsCurrentUserToken());
    }();
    return *store;
}

TokenStore::TokenStore(QString service, QString account, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_accounts{std::move(account), cookiesAccount()},
      d(std::make_unique<Shared>())
{
}

TokenStore::~TokenStore() = default;

void TokenStore::load()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_loadStarted)
        return;
    // Set before anything is queued, so a second load() cannot queue the reads twice and upset
    // m_readsLeft.
    m_loadStarted = true;
    m_readsLeft = ItemCount;
    std::array<quint64, ItemCount> generations;
    {
        QMutexLocker lock(&d->mutex);
        // Snapshot taken before the reads are queued: any setValue() from here on makes the
        // matching read stale.
        generations = d->generations;
    }
    // Runs after the lock is released, because enqueue() leads to isKeychainAvailable(), which
    // locks the same non-recursive mutex.
    for (const Item item : {Token, Cookies})
        enqueue({OpKind::Read, item, {}, generations[item]});
}

bool TokenStore::isLoaded() const
{
    QMutexLocker lock(&d->mutex);
    return d->loaded;
}

QCoro::Task<void> TokenStore::whenLoaded()
{
    // loaded() is emitted only once, so waiting for it after the fact would never resume.
    if (isLoaded())
        co_return;
    co_await qCoro(this, &TokenStore::loaded);
}

std::optional<QString> TokenStore::value(Item item) const
{
    QMutexLocker lock(&d->mutex);
    return d->values[item];
}

void TokenStore::setValue(Item item, const std::optional<QString> &text)
{
    // An empty text is treated as no value, so it leads to a Delete, not to a Write of an empty
    // item.
    const std::optional<QString> value = text && !text->isEmpty() ? text : std::nullopt;
    quint64 generation;
    {
        QMutexLocker lock(&d->mutex);
        d->values[item] = value;
        generation = ++d->generations[item];
        // Counted under the same lock as the new value, so hasPendingOperations() reports the
        // change even before it reaches the queue.
        ++d->posted;
    }
    QPointer<TokenStore> self(this);
    runOnMain([self, item, value, generation] {
        // The store may be destroyed before the posted call runs.
        if (!self)
            return;
        {
            QMutexLocker lock(&self->d->mutex);
            --self->d->posted;
        }
        self->enqueue({value ? OpKind::Write : OpKind::Delete, item, value.value_or(QString()), generation});
    });
}

std::optional<QString> TokenStore::token() const
{
    return value(Token);
}

void TokenStore::setToken(const std::optional<QString> &token)
{
    setValue(Token, token);
}

std::optional<QString> TokenStore::cookies() const
{
    return value(Cookies);
}

void TokenStore::setCookies(const std::optional<QString> &text)
{
    setValue(Cookies, text);
}

bool TokenStore::isKeychainAvailable() const
{
    QMutexLocker lock(&d->mutex);
    return d->available;
}

bool TokenStore::hasPendingOperations() const
{
    {
        QMutexLocker lock(&d->mutex);
        if (d->posted > 0)
            return true;
    }
    // Reads unlocked members, so call it on the object's thread.
    return m_running || !m_queue.empty();
}

// With writes of A and then B waiting, only B is kept. A job already running is no longer in the
// queue and finishes first. Reads are never dropped, since load() counts on each one completing.
void TokenStore::enqueue(Op op)
{
    if (op.kind != OpKind::Read) {
        // Only the newest change of an item matters; older ones not yet started are dropped.
        std::erase_if(m_queue, [&op](const Op &o) { return o.kind != OpKind::Read && o.item == op.item; });
    }
    m_queue.push_back(std::move(op));
    startNext();
}

void TokenStore::startNext()
{
    if (m_running)
        return;
    if (!isKeychainAvailable()) {
        // Memory only from now on: pending reads complete with what the copy holds.
        std::deque<Op> rest;
        // The queue is emptied into a local first because finished() can emit loaded() or set
        // cookies, and either may queue more work during the loop. Waiting writes are discarded;
        // memory already holds their values.
        rest.swap(m_queue);
        for (const Op &o : rest) {
            if (o.kind == OpKind::Read)
                finished(nullptr, o);
        }
    }
    if (m_queue.empty()) {
        Q_EMIT idle();
        return;
    }
    const Op op = m_queue.front();
    m_queue.pop_front();

    QKeychain::Job *job = nullptr;
    switch (op.kind) {
    case OpKind::Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case OpKind::Write: {
        auto *write = new QKeychain::WritePasswordJob(m_service);
        write->setTextData(op.data);
        job = write;
        break;
    }
    case OpKind::Delete:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    // The job deletes itself after finishing, so its result has to be taken inside the handler.
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text file
    job->setKey(m_accounts[op.item]);
    m_running = true;
    QPointer<TokenStore> self(this);
    connect(job, &QKeychain::Job::finished, this, [self, op](QKeychain::Job *j) {
        if (!self)
            return;
        // Cleared before finished(), which may itself enqueue and start a job; the startNext()
        // that follows then sees m_running and returns.
        self->m_running = false;
        self->finished(j, op);
        self->startNext();
    });
    job->start();
}

// A null job means the keychain was given up earlier: the read completes without a result and
// without reporting the failure again.
void TokenStore::finished(QKeychain::Job *job, const Op &op)
{
    const QKeychain::Error error = job ? job->error() : QKeychain::NoBackendAvailable;
    // A missing item is a normal outcome, for a first read as well as for deleting what was never
    // stored.
    const bool ok = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    if (job && !ok)
        becomeUnavailable(int(error), job->errorString());

    if (op.kind != OpKind::Read)
        return;

    const bool found = job && error == QKeychain::NoError;
    {
        QMutexLocker lock(&d->mutex);
        // If load() read at generation 0 and setToken() has since raised it to 1, the old keychain
        // text is ignored and the new token stays.
        if (found && d->generations[op.item] == op.generation) {
            const QString text = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
            d->values[op.item] = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        }
    }
    // Runs before the read is counted as done, so cookies taken over from the settings are in
    // place when loaded() is emitted.
    if (op.item == Cookies)
        moveCookiesOutOfSettings(found);

    if (--m_readsLeft > 0)
        return;
    bool emitLoaded = false;
    {
        QMutexLocker lock(&d->mutex);
        emitLoaded = !d->loaded;
        d->loaded = true;
    }
    if (emitLoaded)
        Q_EMIT loaded();
}

void TokenStore::moveCookiesOutOfSettings(bool inKeychain)
{
    AppSettings &settings = AppSettings::shared();
    if (!settings.contains(standardSuite(), cookiesAccount()))
        return;
    // The keychain's item is the newer one; without it the settings' text becomes the copy (and
    // the item, where there is a keychain).
    const QString legacy = settings.value(standardSuite(), cookiesAccount()).toString();
    // The check of cookies() protects a value set while the read was still under way.
    if (!inKeychain && !legacy.isEmpty() && !cookies())
        setCookies(legacy);
    settings.remove(standardSuite(), cookiesAccount());
    settings.sync();
}

// Nothing sets `available` back, so one real error ends keychain use for this run. Later errors
// are silent because `notified` is already set.
void TokenStore::becomeUnavailable(int error, const QString &reason)
{
    bool first = false;
    {
        QMutexLocker lock(&d->mutex);
        d->available = false;
        first = !d->notified;
        d->notified = true;
    }
    // The lock has been released here, so slots connected to keychainUnavailable() can call back
    // into the store without deadlock.
    if (!first)
        return;
    qWarning().noquote() << "TokenStore: keychain unavailable, error" << error << "-" << reason
                         << "- the sign-in lasts for this run only";
    showKitToast(QStringLiteral("⚠️ 系统钥匙串不可用"), QStringLiteral("登录状态只保留到本次退出"));
    Q_EMIT keychainUnavailable();
}
