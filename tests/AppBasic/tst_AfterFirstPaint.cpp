#include "AppBasic/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QStringList>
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
        if (runs > 0)
            QTRY_COMPARE(count, runs);
        else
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

    // Jobs waiting on frames run one per turn of the event loop, in the order they were asked
    // for (a `first` one ahead), so what is posted in between is not held up behind all of them.
    void oneJobPerTurn()
    {
        QObject window, other;
        QStringList ran;
        const auto job = [&ran](const QString &name) {
            return [&ran, name] {
                ran << name;
                QMetaObject::invokeMethod(qApp, [&ran, name] { ran << name + QStringLiteral(" posted"); }, Qt::QueuedConnection);
            };
        };
        afterFirstPaint(&window, job(QStringLiteral("a")), -1);
        afterFirstPaint(&other, job(QStringLiteral("b")), -1);
        afterFirstPaint(&window, job(QStringLiteral("c")), -1);
        afterFirstPaint(&window, job(QStringLiteral("report")), -1, FirstPaintPlace::first);
        paint(&window, 1);
        paint(&other, 1);
        // Asked for without a frame, behind the jobs already there.
        QObject context;
        inTurnOfItsOwn(&context, job(QStringLiteral("own")));
        QTRY_COMPARE(ran.size(), 10);
        QCOMPARE(ran, (QStringList{QStringLiteral("report"), QStringLiteral("report posted"), QStringLiteral("a"),
                                   QStringLiteral("a posted"), QStringLiteral("b"), QStringLiteral("b posted"),
                                   QStringLiteral("c"), QStringLiteral("c posted"), QStringLiteral("own"),
                                   QStringLiteral("own posted")}));
    }

    void endsWithTheWindow()
    {
        auto window = std::make_unique<QObject>();
        int count = 0;
        afterFirstPaint(window.get(), [&count] { ++count; }, 20);
        paint(window.get(), 1);
        window.reset(); // before the turn that would run it
        auto context = std::make_unique<QObject>();
        inTurnOfItsOwn(context.get(), [&count] { ++count; });
        context.reset();
        QTest::qWait(100);
        QCOMPARE(count, 0);
    }
};

QTEST_GUILESS_MAIN(tst_AfterFirstPaint)
#include "tst_AfterFirstPaint.moc"
