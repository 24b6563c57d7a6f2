/*
 * Checks delayed work that is keyed by an identifier, and the timer class that offers it.
 * Throttling keeps the first call of a burst and logs a line for each one it drops, while
 * debouncing keeps the last call and restarts the wait. Handlers arrive through the main thread's
 * event loop, so the slots must keep it turning with QTRY macros or qWait before they look at
 * results. Pending identifiers outlive a single call, which is why the slots use identifiers of
 * their own. Timing checks set lower bounds on when work runs, as a busy machine may deliver late.
 */
#include "AppBasic/Dispatch.h"
#include "AppBasic/ThrottleTimer.h"
#include "TestSettingsHome.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <atomic>

namespace {
// Must equal the logged line exactly, spelling included: ignoreMessage compares the text and fails
// the test if the expected line never comes.
const QString kSkip = QStringLiteral("grid refersh: 跳过");
constexpr auto ms(qint64 n) { return DispatchTimeInterval::milliseconds(n); }

// Runs `f` on `threads` threads at once and waits for all of them.
void onThreads(int threads, const std::function<void(int)> &f)
{
    // Start gate: each worker counts itself in and spins until all have arrived, so that the calls
    // to f really overlap.
    std::atomic<int> ready{0};
    QList<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it; the rest may be captured by
        // reference since the function joins the workers before returning.
        workers << QThread::create([&, t] {
            ++ready;
            while (ready < threads) {
            }
            f(t);
        });
        workers.last()->start();
    }
    for (QThread *w : workers) {
        // This blocks the calling thread without running its event loop, so when called on the
        // main thread, handlers bound for that thread can only run after onThreads returns.
        QVERIFY(w->wait(10000));
        delete w;
    }
}

QCoro::Task<> noop()
{
    // This statement is what makes the function a coroutine and lets it return a finished task.
    co_return;
}

// Records when the awaited asyncThrottle completes, and with what.
QCoro::Task<> awaitThrottle(QString id, qint64 interval, std::optional<bool> *result, qint64 *at, QElapsedTimer *clock)
{
    *result = co_await ThrottleTimer::asyncThrottle(ms(interval), id, nullptr, [] { return noop(); });
    *at = clock->elapsed();
}
} // namespace

class tst_ThrottleTimer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void throttleRunsOnlyTheFirstCallAtTheEndOfTheInterval()
    {
        QElapsedTimer clock;
        clock.start();
        QList<int> ran;
        qint64 ranAt = -1;
        // One expected line for each of the two calls that will be dropped, registered before they
        // are made.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(kSkip));
        QTest::ignoreMessage(QtInfoMsg, qPrintable(kSkip));
        ThrottleTimer::throttle(ms(200), QStringLiteral("burst"), nullptr, [&] { ran << 1; ranAt = clock.elapsed(); });
        // delay takes seconds: this call comes at about 100 ms and the next at 150 ms, both inside
        // the 200 ms interval that the first call opened.
        delay(0.1, [&] { ThrottleTimer::throttle(ms(200), QStringLiteral("burst"), nullptr, [&] { ran << 2; }); });
        delay(0.15, [&] { ThrottleTimer::throttle(ms(200), QStringLiteral("burst"), nullptr, [&] { ran << 3; }); });
        QTRY_COMPARE_WITH_TIMEOUT(ran, QList<int>{1}, 3000);
        QVERIFY2(ranAt >= 200, qPrintable(QString::number(ranAt)));
        // Keeps the loop running a little longer, so that a dropped call that was merely postponed
        // would show up.
        QTest::qWait(100);
        QCOMPARE(ran, QList<int>{1});

        // After the handler the identifier is free again: a new call starts a new interval.
        const qint64 secondCall = clock.elapsed();
        ThrottleTimer::throttle(ms(100), QStringLiteral("burst"), nullptr, [&] { ran << 4; ranAt = clock.elapsed(); });
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QList<int>{1, 4}), 3000);
        QVERIFY(ranAt - secondCall >= 100);
    }

    void identifiersArePendingIndependently()
    {
        // A set, because nothing fixes which of two equal intervals ends first.
        QSet<QString> ran;
        ThrottleTimer::throttle(ms(50), QStringLiteral("a"), nullptr, [&] { ran << "a"; });
        ThrottleTimer::throttle(ms(50), QStringLiteral("b"), nullptr, [&] { ran << "b"; });
        QTRY_COMPARE(ran, (QSet<QString>{"a", "b"}));
    }

    void debounceRunsOnlyTheLastCallOneIntervalAfterIt()
    {
        QElapsedTimer clock;
        clock.start();
        QList<int> ran;
        qint64 ranAt = -1;
        ThrottleTimer::debounce(ms(200), QStringLiteral("typing"), nullptr, [&] { ran << 1; });
        delay(0.1, [&] { ThrottleTimer::debounce(ms(200), QStringLiteral("typing"), nullptr, [&] { ran << 2; }); });
        delay(0.15, [&] {
            ThrottleTimer::debounce(ms(200), QStringLiteral("typing"), nullptr, [&] { ran << 3; ranAt = clock.elapsed(); });
        });
        QTRY_COMPARE_WITH_TIMEOUT(ran, QList<int>{3}, 3000);
        // The last call comes at about 150 ms and waits its own full 200 ms, hence 350; counting
        // from the first call would give 200.
        QVERIFY2(ranAt >= 350, qPrintable(QString::number(ranAt)));
        QTest::qWait(100);
        QCOMPARE(ran, QList<int>{3});
    }

    void throttleAndDebounceShareOneTable()
    {
        QList<QString> ran;
        ThrottleTimer::debounce(ms(80), QStringLiteral("shared"), nullptr, [&] { ran << "debounced"; });
        QTest::ignoreMessage(QtInfoMsg, qPrintable(kSkip));
        // The shorter interval does not help: the pending debounce holds the identifier, so this
        // call is dropped.
        ThrottleTimer::throttle(ms(10), QStringLiteral("shared"), nullptr, [&] { ran << "throttled"; });
        QTRY_COMPARE(ran, QList<QString>{"debounced"});

        ThrottleTimer::throttle(ms(80), QStringLiteral("shared"), nullptr, [&] { ran << "throttled"; });
        // The other way round the debounce wins: it replaces the pending throttle instead of being
        // dropped.
        ThrottleTimer::debounce(ms(10), QStringLiteral("shared"), nullptr, [&] { ran << "debounced again"; });
        QTRY_COMPARE(ran, (QList<QString>{"debounced", "debounced again"}));
        // Longer than the 80 ms of the replaced throttle, so its handler would have run by now if
        // it were still scheduled.
        QTest::qWait(150);
        QCOMPARE(ran.size(), 2);
    }

    void cancelThrottle()
    {
        ThrottleTimer::cancelThrottle(QStringLiteral("unknown")); // nothing pending: nothing happens

        bool ran = false;
        ThrottleTimer::throttle(ms(50), QStringLiteral("cancel"), nullptr, [&] { ran = true; });
        // Cancelling must free the identifier at once, or the next throttle would be dropped as a
        // repeat.
        ThrottleTimer::cancelThrottle(QStringLiteral("cancel"));
        bool second = false;
        ThrottleTimer::throttle(ms(50), QStringLiteral("cancel"), nullptr, [&] { second = true; }); // accepted
        QTRY_VERIFY(second);
        QTest::qWait(50);
        QVERIFY(!ran);
    }

    // A debounce made while a throttled handler runs must stay pending after that handler returns.
    void anEntryIsRemovedOnlyByItsOwnWork()
    {
        QList<QString> ran;
        ThrottleTimer::throttle(ms(10), QStringLiteral("own"), nullptr, [&] {
            ran << "first";
            // This puts a new entry under the identifier whose handler is still running. If the
            // cleanup after the handler removed by name alone, it would delete this entry.
            ThrottleTimer::debounce(ms(150), QStringLiteral("own"), nullptr, [&] { ran << "debounced"; });
        });
        QTRY_COMPARE(ran, QList<QString>{"first"});
        QTest::ignoreMessage(QtInfoMsg, qPrintable(kSkip));
        // The proof that the new entry survived: this call is dropped with a skip line, which it
        // could only be while the debounce is pending.
        ThrottleTimer::throttle(ms(10), QStringLiteral("own"), nullptr, [&] { ran << "must not run"; });
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QList<QString>{"first", "debounced"}), 3000);
        QTest::qWait(50);
        QCOMPARE(ran.size(), 2);
    }

    void throttleFromManyThreadsRunsOnce()
    {
        constexpr int threads = 8, callsEach = 200;
        std::atomic<int> runs{0};
        std::atomic<bool> onMain{false};
        // Counts the skip lines, as the calls below produce far too many to announce one by one.
        LogLineCounter skips(kSkip);
        onThreads(threads, [&](int) {
            for (int i = 0; i < callsEach; ++i)
                ThrottleTimer::throttle(ms(300), QStringLiteral("threads"), nullptr, [&] {
                    ++runs;
                    onMain = isMainThread();
                });
        });
        QTRY_COMPARE_WITH_TIMEOUT(runs.load(), 1, 5000);
        // Outlasts the 300 ms interval, so a second accepted call would have run by now.
        QTest::qWait(400);
        QCOMPARE(runs.load(), 1);
        QVERIFY(onMain);
        // 8 threads times 200 calls are 1600; exactly one is accepted, so 1599 must be logged as
        // dropped. Any other number means that two threads got past the check together or a call
        // vanished silently.
        QCOMPARE(skips.value(), threads * callsEach - 1);
    }

    void debounceFromManyThreadsRunsOnce()
    {
        constexpr int threads = 8, callsEach = 200;
        std::atomic<int> runs{0};
        onThreads(threads, [&](int) {
            // Each call replaces the one before it, whichever thread made it, so of 1600 only one
            // handler may remain. Two survivors would mean that a replaced timer was not
            // cancelled.
            for (int i = 0; i < callsEach; ++i)
                ThrottleTimer::debounce(ms(200), QStringLiteral("debounce threads"), nullptr, [&] { ++runs; });
        });
        QTRY_COMPARE_WITH_TIMEOUT(runs.load(), 1, 5000);
        QTest::qWait(300);
        QCOMPARE(runs.load(), 1);
        // The identifier is free again afterwards.
        ThrottleTimer::debounce(ms(10), QStringLiteral("debounce threads"), nullptr, [&] { ++runs; });
        QTRY_COMPARE(runs.load(), 2);
    }

    void asyncThrottle()
    {
        QElapsedTimer clock;
        clock.start();
        // No value means the caller is still waiting, true that the work ran, false that the call
        // was dropped or cancelled.
        std::optional<bool> first, dropped, cancelled;
        qint64 firstAt = -1, droppedAt = -1, cancelledAt = -1;
        // A QCoro task starts running at once, so this call already holds the identifier when the
        // second one is made.
        auto firstTask = awaitThrottle(QStringLiteral("async"), 150, &first, &firstAt, &clock);
        QTest::ignoreMessage(QtInfoMsg, qPrintable(kSkip));
        auto droppedTask = awaitThrottle(QStringLiteral("async"), 150, &dropped, &droppedAt, &clock);
        // Checked without turning the event loop, so the dropped call must complete immediately.
        QCOMPARE(dropped, std::optional<bool>(false)); // a dropped call is not left waiting
        QTRY_COMPARE_WITH_TIMEOUT(first, std::optional<bool>(true), 3000);
        QVERIFY(firstAt >= 150);

        // The long interval makes sure that the answer below comes from the cancellation and not
        // from the timer running out.
        auto cancelledTask = awaitThrottle(QStringLiteral("async cancel"), 5000, &cancelled, &cancelledAt, &clock);
        ThrottleTimer::cancelThrottle(QStringLiteral("async cancel"));
        QTRY_COMPARE(cancelled, std::optional<bool>(false));
    }

    void newTimerWaitsForStart()
    {
        int fired = 0;
        ThrottleTimer timer(ms(30), false, ms(0), nullptr, std::nullopt, [&](ThrottleTimer &) { ++fired; });
        QVERIFY(!timer.isRunning());
        // Well beyond the 30 ms interval, so a timer that started itself would have fired.
        QTest::qWait(80);
        QCOMPARE(fired, 0);
        timer.start();
        timer.start(); // resumes once
        QVERIFY(timer.isRunning());
        QTRY_COMPARE(fired, 1);
        QTest::qWait(80);
        QCOMPARE(fired, 1); // one-shot
    }

    void fireOnOneShotEndsIt()
    {
        int fired = 0;
        ThrottleTimer timer(ms(40), false, ms(0), nullptr, std::nullopt, [&](ThrottleTimer &) { ++fired; });
        timer.suspend(); // not running: nothing to do
        // fire() runs the handler before it returns, as the count is checked right away. It also
        // uses up the one-shot timer, so the later start() has no effect.
        timer.fire();
        QCOMPARE(fired, 1);
        timer.start();
        QTest::qWait(120);
        QCOMPARE(fired, 1);
        timer.rescheduleRepeating(ms(10)); // one-shot: ignored
        QTest::qWait(50);
        QCOMPARE(fired, 1);
    }

    void repeatingTimerKeepsItsScheduleAndSuspends()
    {
        int fired = 0;
        auto timer = ThrottleTimer::repeatingTimer(ms(30), ms(0), nullptr, [&](ThrottleTimer &) { ++fired; });
        QVERIFY(timer->repeats());
        timer->start();
        // Only a lower bound, since the number of ticks depends on the load of the machine.
        QTRY_VERIFY(fired >= 3);
        timer->fire();
        const int afterFire = fired;
        QTRY_VERIFY(fired > afterFire); // fire() does not stop a repeating timer
        timer->suspend();
        QVERIFY(!timer->isRunning());
        // Read after suspend(), as this count must stay frozen both during the wait and after the
        // handler is replaced.
        const int suspendedAt = fired;
        QTest::qWait(100);
        QCOMPARE(fired, suspendedAt);

        int replaced = 0;
        // Handler and interval are swapped while the timer is suspended; start() then resumes it
        // with the new ones, and the old handler's count must not move again.
        timer->rescheduleHandler([&](ThrottleTimer &) { ++replaced; });
        timer->rescheduleRepeating(ms(20));
        timer->start();
        QTRY_VERIFY(replaced >= 2);
        QCOMPARE(fired, suspendedAt);
    }

    void timerStartedFromAnotherThreadFiresOnMain()
    {
        // Atomic because the handler would run on another thread if the rule under test were
        // broken.
        std::atomic<bool> onMain{false};
        std::atomic<int> fired{0};
        ThrottleTimer timer(ms(20), false, ms(0), nullptr, std::nullopt, [&](ThrottleTimer &) {
            onMain = isMainThread();
            ++fired;
        });
        // The starting thread has already ended when the timer fires, so the timer must not depend
        // on that thread's event loop.
        onThreads(1, [&](int) { timer.start(); });
        QTRY_COMPARE(fired.load(), 1);
        QVERIFY(onMain);
    }

    void destroyedTimerPrintsItsLineAndRunsNothing()
    {
        bool fired = false;
        // Registered before the timer exists; the test fails if the destructor does not print the
        // line.
        QTest::ignoreMessage(QtInfoMsg, "ThrottleTimer deinit");
        {
            ThrottleTimer timer(ms(10), false, ms(0), nullptr, std::nullopt, [&](ThrottleTimer &) { fired = true; });
        }
        QTest::qWait(50);
        QVERIFY(!fired);
    }

    void identity()
    {
        // One line for each of the three timers below, printed when they go out of scope at the
        // end of the slot.
        QTest::ignoreMessage(QtInfoMsg, "ThrottleTimer deinit");
        QTest::ignoreMessage(QtInfoMsg, "ThrottleTimer deinit");
        QTest::ignoreMessage(QtInfoMsg, "ThrottleTimer deinit");
        ThrottleTimer anonymous(ms(10), false, ms(0), nullptr, std::nullopt, {});
        // Without an identifier the timer makes up its own, 36 characters long.
        QCOMPARE(anonymous.uniqueID().size(), 36);
        ThrottleTimer a(ms(10), false, ms(0), nullptr, QStringLiteral("same"), {});
        // Differs from a in interval and repeat flag, so equality must rest on the identifier
        // alone.
        ThrottleTimer b(ms(99), true, ms(5), nullptr, QStringLiteral("same"), {});
        QVERIFY(a == b);
        QVERIFY(!(a == anonymous));
        // Equal timers need equal hashes, or a QSet or QHash could hold both of them.
        QCOMPARE(qHash(a), qHash(b));
    }

    void conversions_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("0.2 s") << 0.2 << qint64(200);
        QTest::newRow("0.0005 s") << 0.0005 << qint64(0);
        // Fractions are cut off toward zero: -1.5 ms becomes -1, where rounding down would give
        // -2. In the row above, 0.5 ms becomes 0.
        QTest::newRow("-0.0015 s") << -0.0015 << qint64(-1);
        QTest::newRow("1.5 s") << 1.5 << qint64(1500);
    }
    void conversions()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, milliseconds);
        QCOMPARE(intervalFromSeconds(seconds), DispatchTimeInterval::milliseconds(milliseconds));
    }

    void secondsOfIntervals()
    {
        QCOMPARE(secondsOfInterval(DispatchTimeInterval::milliseconds(1500)), 1.5);
        QCOMPARE(secondsOfInterval(DispatchTimeInterval::seconds(3)), 3.0);
        QCOMPARE(secondsOfInterval(DispatchTimeInterval::microseconds(2500)), 0.0025);
        // An endless interval has no length in seconds and is reported as 0, so this result alone
        // cannot tell it from a zero interval; waitMilliseconds() can, by returning no value.
        QCOMPARE(secondsOfInterval(DispatchTimeInterval::never()), 0.0);
        // Waits are rounded up to whole milliseconds, the opposite of the cut-off in
        // intervalFromSeconds, so even one nanosecond waits 1 ms.
        QCOMPARE(DispatchTimeInterval::nanoseconds(1).waitMilliseconds(), std::optional<qint64>(1)); // never early
        QCOMPARE(DispatchTimeInterval::never().waitMilliseconds(), std::nullopt);
    }
};

// Creates a core application without a GUI, which still supplies the event loop that the timers
// need.
QTEST_GUILESS_MAIN(tst_ThrottleTimer)
#include "tst_ThrottleTimer.moc"
