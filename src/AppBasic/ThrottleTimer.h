#pragma once

#include "AppBasic/DispatchTimeInterval.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// A timer (one-shot or repeating) behind start, suspend, fire and reschedule, plus throttling and
// debouncing keyed by an identifier.
//
// `queue` is the QObject whose thread runs the handlers; nullptr means the GUI thread. Timers are
// always armed on that thread (a call from elsewhere posts there first) and never fire early.
class ThrottleTimer
{
public:
    using Handler = std::function<void(ThrottleTimer &)>;

    // Created suspended: nothing fires until start(). Without a uniqueID a fresh UUID is taken.
    ThrottleTimer(DispatchTimeInterval interval, bool repeats, DispatchTimeInterval leeway, QObject *queue,
                  std::optional<QString> uniqueID, Handler handler);
    ~ThrottleTimer();
    ThrottleTimer(const ThrottleTimer &) = delete;
    ThrottleTimer &operator=(const ThrottleTimer &) = delete;

    static std::unique_ptr<ThrottleTimer> repeatingTimer(DispatchTimeInterval interval, DispatchTimeInterval leeway,
                                                         QObject *queue, Handler handler);

    bool isRunning() const;
    bool repeats() const { return m_repeats; }
    QString uniqueID() const { return m_uniqueID; }

    // Runs the handler now on the calling thread; a one-shot timer then never fires again.
    void fire();
    void start();
    void suspend();
    // Repeating timers only: next deadline now + interval, then every interval.
    void rescheduleRepeating(DispatchTimeInterval interval);
    void rescheduleHandler(Handler handler);

    friend bool operator==(const ThrottleTimer &a, const ThrottleTimer &b) { return a.m_uniqueID == b.m_uniqueID; }

    // Within one interval only the first call's handler runs, at the end of the interval; the
    // others are dropped with the line "grid refersh: 跳过".
    static void throttle(DispatchTimeInterval interval, const QString &identifier, QObject *queue,
                         std::function<void()> handler);
    // Only the last call of a burst runs, one interval after that call.
    static void debounce(DispatchTimeInterval interval, const QString &identifier, QObject *queue,
                         std::function<void()> handler);
    static void cancelThrottle(const QString &identifier);

    // Throttles an asynchronous handler. Completes with true once the throttled work has started the
    // handler, with false at once when the call is dropped or when the pending work is cancelled.
    // Await it on the GUI thread.
    static QCoro::Task<bool> asyncThrottle(DispatchTimeInterval interval, QString identifier, QObject *queue,
                                           std::function<QCoro::Task<>()> handler);

    struct State;

private:
    std::shared_ptr<State> d;
    bool m_repeats;
    QString m_uniqueID;
};

size_t qHash(const ThrottleTimer &timer, size_t seed = 0);
