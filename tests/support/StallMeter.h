#pragma once

// How long the GUI thread goes without turning its event loop: a 1 ms precise timer notes the time
// between its turns on a nanosecond clock, the first from the meter's making, so work done in one
// go right after it counts too. Wait with runUntil() while it measures, never with QTest's waits,
// which sleep between turns of the loop and would count as stalls. Beside each gap it notes how
// long the thread itself ran in it, and how long it was ready to run but waited for a processor
// (the kernel's account of the thread): on a loaded machine a gap can be long while the thread
// ran little. What is neither is the thread's own waiting: for the display server, or for its
// pool. A test's own blocking work (reading a saved file back, starting a process) goes through
// harness(), so that its time is left out of the gap it falls in. setStep() names what the test
// is doing, so the longest gaps can be told by the step they fell in.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 ran = threadNanoseconds();
            const qint64 waited = threadWaitNanoseconds();
            const double gapMs = double(now - m_last) / 1e6;
            const double ranMs = double(ran - m_lastRan) / 1e6;
            const double waitedMs = std::max(0.0, double(waited - m_lastWaited) / 1e6);
            m_gapsMs.push_back(gapMs);
            m_busyMs = std::max(m_busyMs, ranMs);
            m_worstUnwaitedMs = std::max(m_worstUnwaitedMs, gapMs - waitedMs);
            if (gapMs >= kNotedGapMs)
                m_noted.push_back({gapMs, ranMs, waitedMs, double(m_last) / 1e9, currentStep()});
            m_last = now;
            m_lastRan = ran;
            m_lastWaited = waited;
        });
        m_clock.start();
        m_lastRan = threadNanoseconds();
        m_lastWaited = threadWaitNanoseconds();
        m_tick.start();
        live().push_back(this);
    }
    ~StallMeter() { std::erase(live(), this); }

    void stop() { m_tick.stop(); }

    // A gap, the time the thread itself ran in it, the time it waited for a processor in it, when
    // it began (seconds from the meter's making) and the step it fell in.
    struct Gap
    {
        double ms;
        double ranMs;
        double waitedMs;
        double atSeconds;
        QString step;
    };

    // Names what the test does from now on, for the gaps that follow in every meter.
    static void setStep(const QString &name) { currentStep() = name; }
    static QString step() { return currentStep(); }
    // The `count` longest gaps, longest first.
    std::vector<Gap> worstGaps(size_t count) const
    {
        std::vector<Gap> gaps = m_noted;
        std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.ms > b.ms; });
        gaps.resize(std::min(count, gaps.size()));
        return gaps;
    }

    // Runs `work` (the test's, not the application's) and leaves its time out of every meter.
    template<class Work> static auto harness(Work &&work)
    {
        QElapsedTimer spent;
        spent.start();
        struct LeaveOut
        {
            QElapsedTimer &spent;
            const qint64 ranBefore = threadNanoseconds();
            const qint64 waitedBefore = threadWaitNanoseconds();
            ~LeaveOut()
            {
                const qint64 ran = threadNanoseconds() - ranBefore;
                const qint64 waited = threadWaitNanoseconds() - waitedBefore;
                for (StallMeter *meter : live()) {
                    meter->m_last += spent.nsecsElapsed();
                    meter->m_lastRan += ran;
                    meter->m_lastWaited += waited;
                }
            }
        } leaveOut{spent};
        return work();
    }

    // The longest the thread ran within one gap.
    double worstBusyMs() const { return m_busyMs; }
    // The longest gap once its wait for a processor is taken out: what the thread took itself,
    // running or waiting on its own account.
    double worstUnwaitedMs() const { return m_worstUnwaitedMs; }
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
    // Seconds since the meter's making, the harness's time included.
    double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    // When the meter was made, on the system's monotonic clock: lines its gaps up with a profiler's.
    double originSeconds() const
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - seconds();
    }

    // Turns the event loop until `done` holds (checked every few milliseconds) or `timeoutMs`
    // pass; true when it held. Between events the loop waits in the event dispatcher, never asleep.
    // It turns at least once even when `done` already holds, so that what a test does next falls in
    // a turn of its own, as a person's next step would, and not in the gap of the step before.
    static bool runUntil(const std::function<bool()> &done, int timeoutMs)
    {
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
    // Gaps shorter than this are counted but not kept one by one.
    static constexpr double kNotedGapMs = 4;

    static QString &currentStep()
    {
        static QString name;
        return name;
    }
    static std::vector<StallMeter *> &live()
    {
        static std::vector<StallMeter *> meters;
        return meters;
    }
    static qint64 threadNanoseconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    // The time the thread was ready to run but waited for a processor: the second figure of the
    // kernel's scheduler account, in nanoseconds (0 where the kernel keeps none). Meters tick on
    // the GUI thread, so the file opened by the first is that thread's.
    static qint64 threadWaitNanoseconds()
    {
        static const int account = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        char text[96] = {};
        if (account < 0 || ::pread(account, text, sizeof text - 1, 0) <= 0)
            return 0;
        const char *waited = text;
        while (*waited && *waited != ' ')
            ++waited;
        return std::strtoll(waited, nullptr, 10);
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastRan = 0;
    qint64 m_lastWaited = 0;
    double m_busyMs = 0;
    double m_worstUnwaitedMs = 0;
    std::vector<double> m_gapsMs;
    std::vector<Gap> m_noted;
};
