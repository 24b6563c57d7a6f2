/*
 * Interrupts a stalled GUI thread with a signal and records its call stack from inside the signal
 * handler. A 1 ms timer on that thread stores the time of its latest beat, and the watchdog thread
 * signals when that beat grows too old. Each sample carries the beat it was taken under, and each
 * long gap is kept under the same value, which is how the destructor joins the two. The timer, the
 * watchdog and the handler meet in one static state; turning addresses into names waits until the
 * watchdog has ended.
 */
#pragma once

// Where the GUI thread is while it does not turn its event loop: with TOVIX_STALL_SAMPLES=<file>
// set, a watchdog thread takes the GUI thread's stack every 2 ms once it has gone 6 ms without a
// turn, and at the end writes to <file> the stacks of each gap of 16 ms or more, longest first,
// and how often each function was on them. A tool for finding a stall's cause, not a test: without
// the variable it does nothing.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <functional>
#include <map>
#include <memory>
#include <pthread.h>
#include <thread>
#include <time.h>
#include <vector>

class StallSampler
{
public:
    // `label` names what the test does at a moment; it is asked on the GUI thread.
    explicit StallSampler(std::function<QString()> label = {}) : m_label(std::move(label))
    {
        m_path = qEnvironmentVariable("TOVIX_STALL_SAMPLES");
        if (m_path.isEmpty())
            return;
        // The thread that makes the sampler is the one that gets sampled, so it has to be the GUI
        // thread, whose event loop also drives the timer.
        state().gui = pthread_self();
        void *warm[4];
        backtrace(warm, 4); // loads the unwinder before a signal needs it
        struct sigaction action = {};
        action.sa_sigaction = &StallSampler::takeStack;
        // With SA_RESTART many system calls the signal interrupts resume instead of failing with
        // EINTR in the code being sampled.
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber(), &action, nullptr);
        // Set before the watchdog starts: against a beat of 0 the thread would look stalled from
        // the first check.
        state().beat = monotonicNs();
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        QObject::connect(&m_beat, &QTimer::timeout, [this] { beat(); });
        m_beat.start();
        m_watchdog = std::thread([] { watch(); });
    }

    ~StallSampler()
    {
        // Without a path no thread was started, and joining it would throw.
        if (m_path.isEmpty())
            return;
        // The join ends the signalling before write() reads the samples. A gap still open here has
        // had no closing beat, so it is not reported.
        state().stop = true;
        m_watchdog.join();
        m_beat.stop();
        write();
    }

private:
    // Sampling starts well below the reported length, so a 16 ms gap has up to about five stacks,
    // from 6 ms on. Samples of gaps that end sooner use slots too but are not printed.
    static constexpr qint64 kWatchAfterNs = 6'000'000;
    static constexpr qint64 kEveryNs = 2'000'000;
    static constexpr double kReportedGapMs = 16;
    static constexpr int kDepth = 64;
    // Allocated up front, since the handler must not allocate. At one sample every 2 ms the slots
    // last for about 40 s of stalled time, then sampling ends.
    static constexpr int kSlots = 20000;

    struct Sample
    {
        qint64 gapStart; // the beat the gap began at: names the gap
        int depth;
        void *frames[kDepth];
    };
    struct State
    {
        pthread_t gui{};
        std::atomic<qint64> beat{0};
        std::atomic<int> used{0};
        std::atomic<bool> taken{false};
        std::atomic<bool> stop{false};
        Sample samples[kSlots];
    };
    struct Gap
    {
        qint64 start;
        double ms;
        QString label;
    };

    static State &state()
    {
        static auto *s = new State; // outlives the watchdog and any late signal
        return *s;
    }
    // A function, because SIGRTMIN is a run-time value in glibc.
    static int signalNumber() { return SIGRTMIN + 5; }
    static qint64 monotonicNs()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    void beat()
    {
        const qint64 now = monotonicNs();
        // The value swapped out is the beat the handler stamped on this gap's samples, so it
        // serves as the gap's key. The label is asked for only now, when the gap is over.
        const qint64 last = state().beat.exchange(now);
        const double ms = double(now - last) / 1e6;
        if (ms >= kReportedGapMs)
            m_gaps.push_back({last, ms, m_label ? m_label() : QString()});
    }

    static void watch()
    {
        State &s = state();
        while (!s.stop) {
            const timespec pauseFor{0, 1'000'000};
            nanosleep(&pauseFor, nullptr);
            const qint64 since = s.beat;
            if (monotonicNs() - since < kWatchAfterNs || s.used >= kSlots)
                continue;
            // Cleared before the signal goes out; cleared afterwards, it could wipe out the
            // handler's answer.
            s.taken = false;
            pthread_kill(s.gui, signalNumber());
            // Waits up to 10 ms (200 times 50 µs) for the handler. Real-time signals queue, so
            // sending without waiting could pile them up on a thread that is slow to take them.
            for (int i = 0; i < 200 && !s.taken; ++i) {
                const timespec shortPause{0, 50'000};
                nanosleep(&shortPause, nullptr);
            }
            // The other 1 ms of the 2 ms interval is the pause at the top of the loop.
            const timespec next{0, kEveryNs - 1'000'000};
            nanosleep(&next, nullptr);
        }
    }

    // Runs on the GUI thread itself, so the beat cannot move while it is read here.
    static void takeStack(int, siginfo_t *, void *)
    {
        State &s = state();
        // The counter can run past kSlots, hence the check here and the clamp in write().
        const int slot = s.used.fetch_add(1);
        if (slot < kSlots) {
            Sample &sample = s.samples[slot];
            sample.gapStart = s.beat;
            sample.depth = backtrace(sample.frames, kDepth);
        }
        // Set even when no slot was left, as the watchdog waits for it.
        s.taken = true;
    }

    // A frame as "function (library)", from the dynamic symbols, or addr2line for the rest.
    QString name(void *frame)
    {
        // Addresses recur across samples, and an unresolved one can cost a process start.
        if (const auto known = m_names.find(frame); known != m_names.end())
            return known->second;
        Dl_info info{};
        QString out = QStringLiteral("?");
        if (dladdr(frame, &info) && info.dli_fname) {
            const QString library = QString::fromLocal8Bit(info.dli_fname).section(u'/', -1);
            QString function;
            if (info.dli_sname) {
                int status = 0;
                char *plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                // C names do not demangle and are kept as they are.
                function = QString::fromLocal8Bit(status == 0 && plain ? plain : info.dli_sname);
                std::free(plain);
            } else {
                // A return address points past its call, so one is taken off to land inside it:
                // base 0x7f0000000000 and frame 0x7f0000001235 give 0x1234.
                const quintptr offset = quintptr(frame) - quintptr(info.dli_fbase) - 1;
                QProcess lookup;
                lookup.start(QStringLiteral("addr2line"),
                             {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                              QString::fromLocal8Bit(info.dli_fname), QString::number(offset, 16)});
                lookup.waitForFinished(5000);
                // addr2line prints the function first, then the file and line. If it cannot run,
                // only the library is left in the name.
                function = QString::fromLocal8Bit(lookup.readAllStandardOutput()).section(u'\n', 0, 0);
            }
            out = function.left(160) + QStringLiteral(" (") + library + u')';
        }
        m_names.emplace(frame, out);
        return out;
    }

    void write()
    {
        State &s = state();
        const int used = std::min(int(s.used), kSlots);
        std::map<qint64, std::vector<const Sample *>> byGap;
        for (int i = 0; i < used; ++i)
            byGap[s.samples[i].gapStart].push_back(&s.samples[i]);
        std::sort(m_gaps.begin(), m_gaps.end(), [](const Gap &a, const Gap &b) { return a.ms > b.ms; });

        QByteArray out;
        QHash<QString, int> onStack;
        int sampled = 0;
        for (const Gap &gap : m_gaps) {
            const auto samples = byGap.find(gap.start);
            out += QStringLiteral("=== gap %1 ms in %2: %3 samples\n")
                       .arg(gap.ms, 0, 'f', 1)
                       .arg(gap.label)
                       .arg(samples == byGap.end() ? 0 : samples->second.size())
                       .toUtf8();
            if (samples == byGap.end())
                continue;
            for (const Sample *sample : samples->second) {
                ++sampled;
                // Counts a function once per sample, however deep it recurses, so its figure never
                // exceeds the number of samples.
                QSet<QString> seen;
                out += "  --\n";
                for (int f = 2; f < sample->depth; ++f) { // past the handler and the signal frame
                    const QString frame = name(sample->frames[f]);
                    out += "    " + frame.toUtf8() + '\n';
                    if (!seen.contains(frame)) {
                        seen.insert(frame);
                        ++onStack[frame];
                    }
                }
            }
        }
        // A hash has no order, so the counts are copied to a list for ranking.
        QList<std::pair<int, QString>> ranked;
        for (auto it = onStack.begin(); it != onStack.end(); ++it)
            ranked.append({it.value(), it.key()});
        std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QByteArray summary = QStringLiteral("%1 gaps of %2 ms or more, %3 samples in them; functions on their stacks:\n")
                                 .arg(m_gaps.size())
                                 .arg(kReportedGapMs)
                                 .arg(sampled)
                                 .toUtf8();
        for (qsizetype i = 0; i < std::min<qsizetype>(ranked.size(), 120); ++i)
            summary += QStringLiteral("%1  %2\n").arg(ranked[i].first, 5).arg(ranked[i].second).toUtf8();
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(summary + '\n' + out);
    }

    std::function<QString()> m_label;
    QString m_path;
    QTimer m_beat;
    std::thread m_watchdog;
    std::vector<Gap> m_gaps;
    std::map<void *, QString> m_names;
};
