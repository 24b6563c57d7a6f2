#include "AppBasic/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <memory>

class tst_AfterFirstPaint : public QObject
{
    Q_OBJECT
private:
    static void paint(QObject *window, int times)
    {
        for (int i = 0; i < times; ++i) {
            QEvent event(QEvent::Paint);
            QCoreApplication::sendEvent(window, &event);
        }
    }

private Q_SLOTS:
    // Once, whatever the mix of paints and the fallback, and never from inside the paint itself.
    void runsOnce_data()
    {
        QTest::addColumn<int>("paints");
        QTest::addColumn<int>("fallbackMs");
        QTest::addColumn<int>("runs");
        QTest::newRow("a frame") << 1 << -1 << 1;
        QTest::newRow("two frames") << 2 << -1 << 1;
        QTest::newRow("a frame before the fallback") << 1 << 50 << 1;
        QTest::newRow("no frame, the fallback") << 0 << 50 << 1;
        QTest::newRow("no frame, no fallback") << 0 << -1 << 0;
    }
    void runsOnce()
    {
        QFETCH(int, paints);
        QFETCH(int, fallbackMs);
        QFETCH(int, runs);
        QObject window;
        int count = 0;
        afterFirstPaint(&window, [&count] { ++count; }, fallbackMs);
        paint(&window, paints);
        QCOMPARE(count, 0); // the frame is flushed after the paint pass, not inside it
        QTest::qWait(300);
        paint(&window, paints); // later frames change nothing
        QTest::qWait(50);
        QCOMPARE(count, runs);
    }

    void fallbackWaitsItsTime()
    {
        QObject window;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1;
        afterFirstPaint(&window, [&] { ranAfter = clock.elapsed(); }, 100);
        QTRY_VERIFY(ranAfter >= 0);
        QVERIFY(ranAfter >= 100);
    }

    void endsWithTheWindow()
    {
        auto window = std::make_unique<QObject>();
        int count = 0;
        afterFirstPaint(window.get(), [&count] { ++count; }, 20);
        paint(window.get(), 1);
        window.reset(); // before the turn that would run it
        QTest::qWait(100);
        QCOMPARE(count, 0);
    }
};

QTEST_GUILESS_MAIN(tst_AfterFirstPaint)
#include "tst_AfterFirstPaint.moc"
