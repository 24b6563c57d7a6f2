#include "UIKit/SharedClock.h"

#include <QCoreApplication>
#include <QMap>

SharedClock &SharedClock::every(int intervalMs)
{
    static QMap<int, SharedClock *> clocks;
    SharedClock *&clock = clocks[intervalMs];
    if (!clock)
        clock = new SharedClock(intervalMs, QCoreApplication::instance());
    return *clock;
}

SharedClock::SharedClock(int intervalMs, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    // A coarse timer may drift by a few percent, which no clock face shows, and lets the system
    // fold our wake-ups into others.
    m_timer.setTimerType(intervalMs >= 1000 ? Qt::CoarseTimer : Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SharedClock::tick);
}

void SharedClock::subscribe(QObject *subscriber, std::function<void()> tick)
{
    if (!subscriber)
        return;
    if (!m_watches.contains(subscriber)) {
        m_watches.insert(subscriber, connect(subscriber, &QObject::destroyed, this,
                                             [this, subscriber] { unsubscribe(subscriber); }));
    }
    m_ticks.insert(subscriber, std::move(tick));
    if (!m_timer.isActive())
        m_timer.start();
}

void SharedClock::unsubscribe(QObject *subscriber)
{
    m_ticks.remove(subscriber);
    if (const auto watch = m_watches.take(subscriber))
        disconnect(watch);
    if (m_ticks.isEmpty())
        m_timer.stop();
}

void SharedClock::tick()
{
    // A callback may unsubscribe itself or others: run over a snapshot, skipping those gone.
    const QList<const QObject *> subscribers = m_ticks.keys();
    for (const QObject *subscriber : subscribers) {
        const auto it = m_ticks.constFind(subscriber);
        if (it != m_ticks.constEnd()) {
            const std::function<void()> callback = it.value();
            callback();
        }
    }
}
