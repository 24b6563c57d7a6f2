/*
 * Checks on which thread, and when, handed-over work runs: on the main thread at once, queued or
 * after a delay, and from worker threads on Qt's shared pool. The tests themselves run on the main
 * thread, where posted work gets its turn inside the QTRY macros; a plain QVERIFY before one
 * therefore sees the state before that work. Worker jobs are held with atomics and semaphores to
 * make overlaps certain, and their waits have deadlines so that a failed check can't hang the run.
 */
#include "AppBasic/Dispatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

class tst_Dispatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void runOnMainFromMainRunsAtOnce()
    {
        bool ran = false;
        runOnMain([&] { ran = true; });
        QVERIFY(ran);
    }

    void runOnMainFromWorkerKeepsOrder()
    {
        // Needs no lock: the jobs append on the main thread, and the worker reads it while the
        // main thread is blocked in wait.
        QList<int> order;
        std::atomic<bool> returnedBeforeRun{false};
        QThread *worker = QThread::create([&] {
            runOnMain([&] { order << 1; });
            runOnMain([&] { order << 2; });
            returnedBeforeRun = order.isEmpty();
        });
        worker->start();
        // Blocks without turning the event loop, so both jobs stay queued until QTRY_COMPARE. They
        // refer to this function's locals, which outlive the worker.
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(returnedBeforeRun);
        QTRY_COMPARE(order, (QList<int>{1, 2}));
    }

    void delayZeroNeverRunsInsideCall()
    {
        bool ran = false;
        // Even a delay of zero goes through the event loop, so callers can rely on the code after
        // the call running first.
        delay(0, [&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void delayWaitsAtLeast_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("0.12") << 0.12;
        QTest::newRow("0.5") << 0.5;
        QTest::newRow("1") << 1.0;
    }
    void delayWaitsAtLeast()
    {
        QFETCH(double, seconds);
        QElapsedTimer clock;
        clock.start();
        qint64 elapsed = -1;
        delay(seconds, [&] { elapsed = clock.elapsed(); });
        QTRY_VERIFY_WITH_TIMEOUT(elapsed >= 0, 5000);
        QVERIFY2(elapsed >= qint64(seconds * 1000), qPrintable(QString::number(elapsed)));
    }

    void delayFromWorkerFires()
    {
        std::atomic<bool> onMain{false};
        bool ran = false;
        QThread *worker = QThread::create([&] {
            // The worker runs no event loop and ends right after this call, so the delay must be
            // timed elsewhere, and the job lands on the main thread.
            delay(0.05, [&] { ran = true; onMain = isMainThread(); });
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_VERIFY(ran);
        QVERIFY(onMain);
    }

    // Workers' jobs run whole on threads of Qt's shared pool, which grows for them: a piece of
    // repaint work handed to the pool while they all run still starts, and the pool is back to its
    // size once they are done.
    void besideRepaintsLeavesTheSharedPoolItsThreads()
    {
        QThreadPool *shared = QThreadPool::globalInstance();
        const int size = shared->maxThreadCount();
        // With room for a single thread, the three jobs below can overlap only if the pool's limit
        // is raised for them.
        shared->setMaxThreadCount(1);
        constexpr int kWorkers = 3;
        std::atomic<int> running{0};
        std::atomic<int> onSharedThreads{0};
        std::atomic<bool> release{false};
        std::vector<std::unique_ptr<QThread>> workers;
        // Sized before the threads start: each worker writes its own element, so the vector must
        // not grow meanwhile.
        std::vector<QThread *> ranOn(kWorkers, nullptr);
        for (int i = 0; i < kWorkers; ++i) {
            // The index is copied, since the loop changes it while the worker may still be
            // starting.
            workers.emplace_back(QThread::create([&, i] {
                ranOn[i] = besideRepaints([&] {
                    if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
                        ++onSharedThreads;
                    ++running;
                    QDeadlineTimer deadline(10000);
                    while (!release && !deadline.hasExpired())
                        QThread::msleep(1);
                    return QThread::currentThread();
                });
            }));
            workers.back()->start();
        }
        // All three jobs must be inside their loops at once before the extra piece is started, or
        // a free thread could take it.
        QTRY_COMPARE_WITH_TIMEOUT(running.load(), kWorkers, 5000);
        std::atomic<bool> pieceRan{false};
        shared->start([&] { pieceRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(pieceRan, 5000);
        release = true;
        for (auto &worker : workers)
            QVERIFY(worker->wait(10000));
        QCOMPARE(onSharedThreads.load(), kWorkers);
        // The job's result comes back to the calling worker, and it names a pool thread, not the
        // worker itself.
        for (int i = 0; i < kWorkers; ++i)
            QVERIFY(ranOn[i] && ranOn[i] != workers[i].get());
        QCOMPARE(shared->maxThreadCount(), 1);
        // The pool is shared by the whole process, so its former size is put back for the tests
        // that follow.
        shared->setMaxThreadCount(size);
    }

    // Work handed over later runs on the threads made ahead: the process gains no thread for it.
    // Threads are told apart by their ids: the earlier tests' threads may end meanwhile.
    void keepThreadsStartedMakesThemAhead()
    {
        // On Linux this directory holds one entry per live thread, named by its id.
        const auto threads = [] {
            const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            return QSet<QString>(ids.begin(), ids.end());
        };
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        const QSet<QString> before = threads();
        keepThreadsStarted(pool);
        QTRY_COMPARE_WITH_TIMEOUT((threads() - before).size(), 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(pool.activeThreadCount(), 0, 5000);
        // A negative timeout means idle threads never expire; otherwise those made ahead could be
        // gone before work arrives.
        QCOMPARE(pool.expiryTimeout(), -1);
        const QSet<QString> made = threads();
        std::atomic<int> running{0};
        std::atomic<bool> release{false};
        for (int i = 0; i < 3; ++i)
            pool.start([&] {
                ++running;
                QDeadlineTimer deadline(10000);
                while (!release && !deadline.hasExpired())
                    QThread::msleep(1);
            });
        // The three jobs must overlap, or one thread could serve them in turn and the check below
        // would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(running.load(), 3, 5000);
        QVERIFY((threads() - made).isEmpty());
        release = true;
        // The jobs use running and release, which are declared after the pool and so destroyed
        // before it; they must end first.
        QVERIFY(pool.waitForDone(10000));
    }

    // A worker's picture work waits for a library's load to end before it goes to the shared pool,
    // and runs as soon as it has.
    void besideRepaintsWaitsForALibraryLoad()
    {
        QSemaphore loadBegan, loadMayEnd;
        std::atomic<bool> loading{false}, ranDuringLoad{false}, ran{false};
        std::unique_ptr<QThread> loader(QThread::create([&] {
            loadLibraryApart([&] {
                loading = true;
                loadBegan.release();
                loadMayEnd.tryAcquire(1, 10000);
                // Cleared inside the load's body, so work that reads false in ranDuringLoad began
                // after this point.
                loading = false;
            });
        }));
        loader->start();
        // Makes sure the load is under way before the worker asks for its turn.
        QVERIFY(loadBegan.tryAcquire(1, 5000));
        std::unique_ptr<QThread> worker(QThread::create([&] {
            runBesideRepaints([&] {
                ranDuringLoad = loading.load();
                ran = true;
            });
        }));
        worker->start();
        // Gives the worker time to run its job too early; without the pause the check below could
        // pass just because the thread had not started.
        QThread::msleep(100);
        QVERIFY(!ran);
        loadMayEnd.release();
        QVERIFY(worker->wait(10000));
        QVERIFY(loader->wait(10000));
        QVERIFY(ran);
        QVERIFY(!ranDuringLoad);
    }

    void besideRepaintsOnTheGuiThreadRunsInPlace()
    {
        // The returned thread is the caller's own, so the job was not handed to the pool.
        QCOMPARE(besideRepaints([] { return QThread::currentThread(); }), QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(tst_Dispatch)
#include "tst_Dispatch.moc"
