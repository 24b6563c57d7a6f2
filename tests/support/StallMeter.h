#pragma once

// How long the GUI thread goes without turning its event loop: a 1 ms precise timer notes the time
// between its turns on a nanosecond clock, the first from the meter's making, so work done in one
// go right after it counts too. Wait with runUntil() while it measures, never with QTest's waits,
// which sleep between turns of the loop and would count as stalls.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gapsMs.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
        m_clock.start();
        m_tick.start();
    }

    void stop() { m_tick.stop(); }

    double worstMs() const { return m_gapsMs.empty() ? 0 : *std::max_element(m_gapsMs.begin(), m_gapsMs.end()); }
    double percentileMs(double q) const
    {
        if (m_gapsMs.empty())
            return 0;
        std::vector<double> sorted = m_gapsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[size_t(q * double(sorted.size() - 1))];
    }
    size_t samples() const { return m_gapsMs.size(); }

    // Turns the event loop until `done` holds (checked every few milliseconds) or `timeoutMs`
    // pass; true when it held. Between events the loop waits in the event dispatcher, never asleep.
    static bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        bool held = false;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) {
                held = true;
                loop.quit();
            }
        });
        check.start(2);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return held;
    }

    // Turns the event loop for `ms` milliseconds.
    static void run(int ms) { runUntil([] { return false; }, ms); }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_gapsMs;
};
