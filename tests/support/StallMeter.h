#pragma once

// How long the GUI thread goes without turning its event loop: a 1 ms precise timer notes the time
// between its turns on a nanosecond clock. Wait with runUntil() while it measures, never with
// QTest's waits, which sleep between turns of the loop and would count as stalls. A test's own
// blocking work (reading a saved file back, starting a process) goes through harness(), so that
// its time is left out of the gap it falls in.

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
            if (m_last >= 0)
                m_gapsMs.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
        m_clock.start();
        m_tick.start();
        live().push_back(this);
    }
    ~StallMeter() { std::erase(live(), this); }

    void stop() { m_tick.stop(); }

    // Runs `work` (the test's, not the application's) and leaves its time out of every meter.
    template<class Work> static auto harness(Work &&work)
    {
        QElapsedTimer spent;
        spent.start();
        struct LeaveOut
        {
            QElapsedTimer &spent;
            ~LeaveOut()
            {
                for (StallMeter *meter : live())
                    if (meter->m_last >= 0)
                        meter->m_last += spent.nsecsElapsed();
            }
        } leaveOut{spent};
        return work();
    }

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
    static std::vector<StallMeter *> &live()
    {
        static std::vector<StallMeter *> meters;
        return meters;
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    std::vector<double> m_gapsMs;
};
