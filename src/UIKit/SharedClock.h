#pragma once

#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

// One timer per interval for every subscriber, so a list with a hundred running clocks wakes the
// process once per tick, not a hundred times. The timer runs only while someone listens; a
// subscriber that goes away leaves by itself. GUI thread only.
//
//     SharedClock::every(1000).subscribe(this, [this] { updateElapsedTime(); });
//     ...
//     SharedClock::every(1000).unsubscribe(this);
class SharedClock : public QObject
{
    Q_OBJECT
public:
    // The clock of that interval, made on first use and kept until the process ends.
    static SharedClock &every(int intervalMs);

    explicit SharedClock(int intervalMs, QObject *parent = nullptr);

    // Calls `tick` on every tick until unsubscribed or `subscriber` is destroyed. Subscribing again
    // replaces the callback.
    void subscribe(QObject *subscriber, std::function<void()> tick);
    void unsubscribe(QObject *subscriber);
    bool isSubscribed(const QObject *subscriber) const { return m_ticks.contains(subscriber); }

    int subscriberCount() const { return int(m_ticks.size()); }
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

private:
    void tick();

    QTimer m_timer;
    QHash<const QObject *, std::function<void()>> m_ticks;
    QHash<const QObject *, QMetaObject::Connection> m_watches;
};
