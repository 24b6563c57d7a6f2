#include "AppBasic/Dispatch.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>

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
        QList<int> order;
        std::atomic<bool> returnedBeforeRun{false};
        QThread *worker = QThread::create([&] {
            runOnMain([&] { order << 1; });
            runOnMain([&] { order << 2; });
            returnedBeforeRun = order.isEmpty();
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(returnedBeforeRun);
        QTRY_COMPARE(order, (QList<int>{1, 2}));
    }

    void delayZeroNeverRunsInsideCall()
    {
        bool ran = false;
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
            delay(0.05, [&] { ran = true; onMain = isMainThread(); });
        });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QTRY_VERIFY(ran);
        QVERIFY(onMain);
    }
};

QTEST_GUILESS_MAIN(tst_Dispatch)
#include "tst_Dispatch.moc"
