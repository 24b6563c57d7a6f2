/*
 * Runs handlers after a delay on the thread of a chosen QObject, in two separate ways. A timer
 * object shares a State with its QTimer; start, suspend and reschedule change that state under its
 * mutex, then have arm() run on the timer's thread to match the QTimer to it. The static calls
 * keep one pending WorkItem per identifier in a process-wide table, where throttle keeps the first
 * item and debounce the latest. asyncThrottle goes through the same throttle step and turns the
 * end of its item into the resumption of a coroutine.
 */
#include "AppBasic/ThrottleTimer.h"

#include "AppBasic/ThreadSafeDictionary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <coroutine>
#include <utility>

namespace {

QObject *contextOf(QObject *queue)
{
    // Still null when no application object exists, so callers must check.
    return queue ? queue : QCoreApplication::instance();
}

qint64 remainingMs(const QDeadlineTimer &deadline)
{
    return deadline.isForever() ? -1 : std::max<qint64>(0, deadline.remainingTime());
}

// One pending piece of throttled or debounced work.
struct WorkItem {
    std::function<void()> handler;
    std::function<void(bool started)> onDone; // asyncThrottle's resumption
    // Cancelling stops no timer: the timer of a cancelled item still fires, sees this flag and
    // skips the handler.
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};

    void finish(bool started)
    {
        // The exchange lets only the first outcome through. After a normal run finish(true) comes
        // first, and the finish(false) from the guard's destructor then does nothing.
        if (!done.exchange(true) && onDone)
            onDone(started);
    }
};
using WorkItemPtr = std::shared_ptr<WorkItem>;

ThreadSafeDictionary<QString, WorkItemPtr> &workItems()
{
    static auto *table = new ThreadSafeDictionary<QString, WorkItemPtr>; // lives until the process ends
    return *table;
}

// Removes the identifier's entry only while it still holds this item, so work that replaced it stays.
void removeEntry(const QString &identifier, const WorkItemPtr &item)
{
    workItems().update(identifier, [&](std::optional<WorkItemPtr> &entry) {
        if (entry && *entry == item)
            entry.reset();
    });
}

// Also frees the entry when the work is dropped unrun (its queue object went away).
struct EntryGuard {
    QString identifier;
    WorkItemPtr item;
    ~EntryGuard()
    {
        // Runs when the last lambda holding the guard is gone. After a normal run the entry is
        // already removed or belongs to newer work, so both calls have no effect.
        removeEntry(identifier, item);
        item->finish(false);
    }
};

void schedule(DispatchTimeInterval interval, const QString &identifier, QObject *queue, const WorkItemPtr &item)
{
    QObject *context = contextOf(queue);
    const auto ms = interval.waitMilliseconds();
    if (!context || !ms)
        return; // never: stays pending until cancelled
    // Taken before posting, so time spent in the event queue counts: with 200 ms asked and 50 ms
    // queued, the timer is armed for 150 ms.
    const QDeadlineTimer deadline(*ms, Qt::PreciseTimer);
    // Made only after the early return above, since its destructor would free the entry of work
    // that has to stay pending.
    std::shared_ptr<EntryGuard> guard(new EntryGuard{identifier, item});
    QPointer<QObject> target(context);
    // Post first: the timer must be armed on the queue's own thread.
    QMetaObject::invokeMethod(context, [deadline, target, guard]() mutable {
        if (!target)
            return;
        QTimer::singleShot(std::chrono::milliseconds(remainingMs(deadline)), Qt::PreciseTimer, target.data(),
                           [guard] {
                               const WorkItemPtr &item = guard->item;
                               if (item->cancelled)
                                   return;
                               // The entry is still in the table while the handler runs, so a
                               // throttle call for the same identifier from inside it is dropped.
                               // onDone hears true only after the handler has returned.
                               item->handler();
                               removeEntry(guard->identifier, item);
                               item->finish(true);
                           });
    }, Qt::QueuedConnection);
}

// The throttle step; false when the call was dropped.
bool throttleItem(DispatchTimeInterval interval, const QString &identifier, QObject *queue, const WorkItemPtr &item)
{
    // Look-up and insertion share one update() call; split in two, they could let two threads both
    // find the slot free. With 500 ms, calls at 0, 200 and 400 give one run at about 500, with the
    // handler from 0.
    const bool accepted = workItems().update(identifier, [&](std::optional<WorkItemPtr> &entry) {
        if (entry)
            return false;
        entry = item;
        return true;
    });
    if (!accepted) {
        qInfo().noquote() << "grid refersh: 跳过";
        return false;
    }
    schedule(interval, identifier, queue, item);
    return true;
}

} // namespace

// ---- instance timer ----

struct ThrottleTimer::State {
    QRecursiveMutex mutex;
    // Null once the ThrottleTimer is destroyed; a late timeout checks it before calling the
    // handler.
    ThrottleTimer *owner = nullptr;
    Handler handler;
    QPointer<QTimer> timer;
    // Empty for an interval that never ends; arm() then keeps the timer stopped.
    std::optional<qint64> intervalMs;
    // An absolute due time, which goes on approaching while the timer is suspended.
    QDeadlineTimer deadline;
    bool running = false;
    bool finished = false; // a one-shot that has fired or was fired by hand

    // On the timer's thread: arms the QTimer for the next deadline, or stops it.
    void arm()
    {
        QMutexLocker lock(&mutex);
        if (!timer)
            return;
        // Works from the current state alone, so callers need not say what changed, and several
        // queued arm() calls end in the same result.
        if (!running || finished || !owner || !intervalMs) {
            timer->stop();
            return;
        }
        timer->start(std::chrono::milliseconds(remainingMs(deadline)));
    }

    void onTimeout(bool repeats)
    {
        QMutexLocker lock(&mutex);
        // The state may have changed after this timeout was already due, so it is checked again
        // here.
        if (!owner || !running || finished)
            return;
        if (repeats) {
            // Missed periods fold into one event, as a timer source does.
            const qint64 period = std::max<qint64>(1, *intervalMs);
            while (deadline.hasExpired())
                deadline += period;
        } else {
            // Set before the handler runs, so an arm() that the handler causes finds the one-shot
            // over.
            finished = true;
        }
        // Called through a copy, because the handler may replace itself with rescheduleHandler()
        // while it runs.
        Handler h = handler;
        if (h)
            h(*owner); // the lock is recursive: the handler may use its timer
        // The handler may have destroyed its timer, which clears owner.
        if (owner && repeats)
            arm();
    }
};

namespace {
// Runs f on the timer's thread: at once when already there, else queued.
void onTimerThread(const std::shared_ptr<ThrottleTimer::State> &state, std::function<void()> f)
{
    QTimer *timer = state->timer.data();
    if (!timer)
        return;
    if (timer->thread() == QThread::currentThread())
        f();
    else
        QMetaObject::invokeMethod(timer, std::move(f), Qt::QueuedConnection);
}
} // namespace

ThrottleTimer::ThrottleTimer(DispatchTimeInterval interval, bool repeats, DispatchTimeInterval /*leeway*/,
                             QObject *queue, std::optional<QString> uniqueID, Handler handler)
    : d(std::make_shared<State>()),
      m_repeats(repeats),
      m_uniqueID(uniqueID ? *uniqueID : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    d->owner = this;
    d->handler = std::move(handler);
    d->intervalMs = interval.waitMilliseconds();
    // The interval counts from construction, not from start(): a 1000 ms timer started 300 ms
    // later fires after another 700 ms.
    d->deadline = d->intervalMs ? QDeadlineTimer(*d->intervalMs, Qt::PreciseTimer) : QDeadlineTimer(QDeadlineTimer::Forever);

    auto *timer = new QTimer;
    // Single-shot even for repeating timers: onTimeout() arms each period against the deadline, so
    // lateness does not add up.
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The QTimer can outlive its owner until deleteLater() takes effect; a timeout in that time
    // finds no state to lock.
    std::weak_ptr<State> weak = d;
    QObject::connect(timer, &QTimer::timeout, timer, [weak, repeats] {
        if (auto state = weak.lock())
            state->onTimeout(repeats);
    });
    // Moving is allowed only from the thread the timer lives in, which is still this one.
    if (QObject *context = contextOf(queue); context && context->thread() != timer->thread())
        timer->moveToThread(context->thread());
    d->timer = timer;
}

std::unique_ptr<ThrottleTimer> ThrottleTimer::repeatingTimer(DispatchTimeInterval interval,
                                                             DispatchTimeInterval leeway, QObject *queue,
                                                             Handler handler)
{
    return std::make_unique<ThrottleTimer>(interval, true, leeway, queue, std::nullopt, std::move(handler));
}

ThrottleTimer::~ThrottleTimer()
{
    qInfo().noquote() << "ThrottleTimer deinit";
    QPointer<QTimer> timer;
    {
        // Waits for a timeout handler running on another thread, as onTimeout() holds this mutex
        // throughout. Clearing the fields turns later timeouts and queued arm() calls into no-ops.
        QMutexLocker lock(&d->mutex);
        d->owner = nullptr;
        d->running = false;
        timer = d->timer;
        d->timer = nullptr;
    }
    if (!timer)
        return;
    // Never deleted in place: this may run inside the timer's own timeout.
    if (timer->thread() == QThread::currentThread())
        timer->stop();
    timer->deleteLater();
}

bool ThrottleTimer::isRunning() const
{
    QMutexLocker lock(&d->mutex);
    return d->running;
}

void ThrottleTimer::fire()
{
    Handler h;
    {
        QMutexLocker lock(&d->mutex);
        // Copied so that the handler runs without the mutex, unlike in onTimeout(). Neither
        // running nor finished is checked, so this also works on a suspended timer.
        h = d->handler;
    }
    if (h)
        h(*this);
    if (!m_repeats) {
        {
            QMutexLocker lock(&d->mutex);
            d->finished = true;
        }
        // The queued lambda holds the state itself, not this, since the ThrottleTimer may be gone
        // when it runs.
        auto state = d;
        onTimerThread(d, [state] { state->arm(); });
    }
}

void ThrottleTimer::start()
{
    {
        QMutexLocker lock(&d->mutex);
        // A second start() changes nothing, and the deadline is not renewed by any start().
        if (d->running)
            return;
        d->running = true;
    }
    auto state = d;
    onTimerThread(d, [state] { state->arm(); });
}

void ThrottleTimer::suspend()
{
    {
        QMutexLocker lock(&d->mutex);
        if (!d->running)
            return;
        // Periods missed while suspended give one event: with a period of 100, suspended at 50 and
        // started at 350, it fires at once and next at 400.
        d->running = false;
    }
    auto state = d;
    onTimerThread(d, [state] { state->arm(); });
}

void ThrottleTimer::rescheduleRepeating(DispatchTimeInterval interval)
{
    if (!m_repeats)
        return;
    {
        QMutexLocker lock(&d->mutex);
        // A never-ending interval stops the timer but leaves running set, so a later call with a
        // finite one revives it without start().
        d->intervalMs = interval.waitMilliseconds();
        d->deadline = d->intervalMs ? QDeadlineTimer(*d->intervalMs, Qt::PreciseTimer)
                                    : QDeadlineTimer(QDeadlineTimer::Forever);
    }
    auto state = d;
    onTimerThread(d, [state] { state->arm(); });
}

void ThrottleTimer::rescheduleHandler(Handler handler)
{
    // Needs no arm(), as the handler is read anew at each event.
    QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}

size_t qHash(const ThrottleTimer &timer, size_t seed)
{
    // Hashes the same field that operator== compares, so equal timers have equal hashes, as QHash
    // requires.
    return qHash(timer.uniqueID(), seed);
}

// ---- throttle and debounce by identifier ----

void ThrottleTimer::throttle(DispatchTimeInterval interval, const QString &identifier, QObject *queue,
                             std::function<void()> handler)
{
    auto item = std::make_shared<WorkItem>();
    item->handler = std::move(handler);
    throttleItem(interval, identifier, queue, item);
}

void ThrottleTimer::debounce(DispatchTimeInterval interval, const QString &identifier, QObject *queue,
                             std::function<void()> handler)
{
    auto item = std::make_shared<WorkItem>();
    item->handler = std::move(handler);
    WorkItemPtr replaced;
    workItems().update(identifier, [&](std::optional<WorkItemPtr> &entry) {
        if (entry)
            replaced = *entry;
        entry = item;
    });
    // Done outside update(), so onDone does not run within the table's callback. With 300 ms,
    // calls at 0, 100 and 250 run once at about 550; the timers due at 300 and 400 find their
    // items cancelled.
    if (replaced) {
        replaced->cancelled = true;
        replaced->finish(false);
    }
    schedule(interval, identifier, queue, item);
}

void ThrottleTimer::cancelThrottle(const QString &identifier)
{
    // Takes out throttled and debounced work alike, since both share the table; an unknown
    // identifier gives null.
    const WorkItemPtr removed = workItems().update(identifier, [](std::optional<WorkItemPtr> &entry) {
        return std::exchange(entry, std::nullopt).value_or(nullptr);
    });
    if (removed) {
        removed->cancelled = true;
        removed->finish(false);
    }
}

namespace {

// Resumes one awaiting coroutine on the GUI thread, exactly once, whichever side comes first.
struct AsyncThrottleGate {
    QMutex mutex;
    std::optional<bool> result;
    std::coroutine_handle<> waiter;

    void complete(bool started)
    {
        std::coroutine_handle<> h;
        {
            QMutexLocker lock(&mutex);
            if (result)
                return;
            result = started;
            // The handle is taken under the lock but resumed through the event loop, so the
            // coroutine never runs inside the caller of complete().
            h = std::exchange(waiter, {});
        }
        if (h)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        std::shared_ptr<AsyncThrottleGate> gate;
        bool await_ready() const
        {
            QMutexLocker lock(&gate->mutex);
            return gate->result.has_value();
        }
        bool await_suspend(std::coroutine_handle<> h)
        {
            QMutexLocker lock(&gate->mutex);
            // The result may arrive between await_ready() and here. Without this second look the
            // handle would be stored after complete() had passed, and the coroutine would never
            // resume.
            if (gate->result)
                return false;
            gate->waiter = h;
            return true;
        }
        bool await_resume() const
        {
            QMutexLocker lock(&gate->mutex);
            return gate->result.value_or(false);
        }
    };
};

} // namespace

QCoro::Task<bool> ThrottleTimer::asyncThrottle(DispatchTimeInterval interval, QString identifier, QObject *queue,
                                               std::function<QCoro::Task<>()> handler)
{
    auto gate = std::make_shared<AsyncThrottleGate>();
    auto item = std::make_shared<WorkItem>();
    item->handler = [handler = std::move(handler)] {
        if (handler)
            handler(); // an eager task: it runs on by itself
    };
    item->onDone = [gate](bool started) { gate->complete(started); };
    if (!throttleItem(interval, identifier, queue, item))
        co_return false;
    // Leaves the item's lifetime to the table and the guard while this coroutine is suspended.
    item.reset();
    // A named awaiter: GCC 12 mishandles the lifetime of a temporary one.
    AsyncThrottleGate::Awaiter awaiter{gate};
    // True means the handler was called, not that its task has finished.
    const bool started = co_await awaiter;
    co_return started;
}
