/*
 * Checks how ContainerQueueHandler moves views between the shown queue (mainQueue) and the waiting
 * queue (tempQueue) under its three queue types. Most cases are short scripts that run feeds
 * straight into handleAction, so no connection to the manager is needed and the result can be read
 * at once. When a view leaves, a waiting one follows after a delay through the event loop, so a
 * script must contain a wait before that move can be seen. The remaining tests cover signals,
 * animations and presentation flags on removal, registration with the manager, and the life of a
 * pending move.
 */
#include "OverlayTestSupport.h"

#include "overlay/ContainerManager.h"
#include "overlay/ContainerQueueHandler.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/PresentationFlag.h"

#include <QElapsedTimer>
#include <QSignalSpy>

// QTest::addColumn and QFETCH carry values through QVariant, which needs the two enumerations
// known as metatypes.
Q_DECLARE_METATYPE(ContainerViewQueueType)
Q_DECLARE_METATYPE(ContainerDisplayOrder)

namespace {

// In seconds, as the handler takes it. A "w" step waits int(0.05 * 1000) * 6 = 300 ms, six times
// the delay, so that a slow machine still gets its pending move done.
constexpr double kDelay = 0.05;

// Runs a script of actions against a handler:
//   +A show A    -A dismiss A    * dismiss all    s dismiss the shown    t dismiss the topmost
//   w  let pending moves run      m=N set the maximum as the container view does
void run(ContainerQueueHandler &h, const QString &script)
{
    for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The name is what follows the first character, "+A" giving "A". For steps such as "*" or
        // "w" it is empty and not used.
        const QString name = step.mid(1);
        if (step.startsWith(QLatin1Char('+')))
            h.handleAction(OverlayContainerAction::show(namedView(name), true));
        else if (step.startsWith(QLatin1Char('-')))
            h.handleAction(OverlayContainerAction::dismiss(idFor(name), true));
        else if (step == QLatin1String("*"))
            h.handleAction(OverlayContainerAction::dismissAll(true));
        else if (step == QLatin1String("s"))
            h.handleAction(OverlayContainerAction::dismissShowing(true));
        else if (step == QLatin1String("t"))
            h.handleAction(OverlayContainerAction::dismissTopmostView(true));
        else if (step == QLatin1String("w"))
            QTest::qWait(int(kDelay * 1000) * 6);
        else if (step.startsWith(QLatin1String("m="))) {
            // The old maximum is read before the new one is set, because a move is scheduled just
            // when the number grows. Going from 0 to 3 schedules one; going from 3 to 1 does not,
            // and removes nothing.
            const quint64 previous = h.maximumNumberOfViewsInMultiple();
            h.setMaximumNumberOfViewsInMultiple(step.mid(2).toULongLong());
            if (h.maximumNumberOfViewsInMultiple() > previous)
                h.scheduleTransfer(h.delayForShowingNext());
        } else
            qFatal("bad script step %s", qPrintable(step));
    }
}

} // namespace

class tst_ContainerQueueHandler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void disciplines_data()
    {
        QTest::addColumn<ContainerViewQueueType>("queueType");
        QTest::addColumn<double>("delay");
        QTest::addColumn<quint64>("maximum");
        QTest::addColumn<ContainerDisplayOrder>("order");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("waiting");

        const auto one = ContainerViewQueueType::oneByOne;
        const auto wait = ContainerViewQueueType::oneByOneWaitFinish;
        const auto multi = ContainerViewQueueType::multiple;
        const auto asc = ContainerDisplayOrder::ascending;
        const auto desc = ContainerDisplayOrder::descending;
        // Stands in rows where the maximum plays no part, either because the queue type ignores it
        // or because the script shows fewer than four views.
        const quint64 any = 4;

        QTest::newRow("oneByOne: a new view replaces") << one << kDelay << any << asc << "+A +B +C" << "C" << "";
        QTest::newRow("wait: later views wait") << wait << kDelay << any << asc << "+A +B +C" << "A" << "B,C";
        // The script ends without a wait, so the result is read while the move is still pending: A
        // has gone and B has not come in.
        QTest::newRow("wait: nothing comes in before the delay") << wait << kDelay << any << asc << "+A +B +C -A" << "" << "B,C";
        QTest::newRow("wait: the first waiting comes in after it") << wait << kDelay << any << asc << "+A +B +C -A w" << "B" << "C";
        QTest::newRow("wait: then the next") << wait << kDelay << any << asc << "+A +B +C -A w -B w" << "C" << "";
        // With a delay of 0 the move is made inside the dismissing call and not through a timer,
        // so B is shown without a "w" step.
        QTest::newRow("wait: delay 0 moves within the call") << wait << 0.0 << any << asc << "+A +B -A" << "B" << "";
        // What counts for a new view is whether something is shown, not whether something waits. A
        // has gone and the move of B is pending, so C finds the shown queue empty and overtakes B.
        QTest::newRow("wait: a show into an empty queue goes straight in") << wait << kDelay << any << asc << "+A +B -A +C" << "C" << "B";
        // Same start as the row above, but the move now gets its time. It adds B without asking
        // whether C has come in meanwhile, so two views stand side by side in C, B order.
        QTest::newRow("wait: the scheduled move still adds one") << wait << kDelay << any << asc << "+A +B -A +C w" << "C,B" << "";
        QTest::newRow("wait: dismissing the shown brings the next") << wait << kDelay << any << asc << "+A +B s w" << "B" << "";
        QTest::newRow("multiple 2: the third waits") << multi << kDelay << quint64(2) << asc << "+A +B +C" << "A,B" << "C";
        QTest::newRow("multiple 2: a freed place fills after the delay") << multi << kDelay << quint64(2) << asc << "+A +B +C -A" << "B" << "C";
        QTest::newRow("multiple 2: ...and then it is in") << multi << kDelay << quint64(2) << asc << "+A +B +C -A w" << "B,C" << "";
        // Here the waiting queue does count, unlike under oneByOneWaitFinish: a place is free once
        // A has gone, but C is waiting for it, so D lines up behind C.
        QTest::newRow("multiple 2: a show waits behind a waiting view") << multi << kDelay << quint64(2) << asc << "+A +B +C -A +D" << "B" << "C,D";
        // The move refills places until the maximum of 2 is reached. C joins B, the container is
        // full again, and D keeps waiting.
        QTest::newRow("multiple 2: one by one until full") << multi << kDelay << quint64(2) << asc << "+A +B +C -A +D w" << "B,C" << "D";
        // The move scheduled by dismissing A finds the waiting queue empty when it runs and has to
        // leave B as it is.
        QTest::newRow("multiple 2: a waiting view dismissed while its move is pending") << multi << kDelay << quint64(2) << asc << "+A +B +C -A -C w" << "B" << "";
        // A move that found nothing must not block later ones. B alone is shown, D takes the
        // second place and E waits; dismissing B schedules a new move, which brings E in beside D.
        QTest::newRow("multiple 2: later waiting views still come in") << multi << kDelay << quint64(2) << asc << "+A +B +C -A -C w +D +E -B w" << "D,E" << "";
        QTest::newRow("multiple 0: everything waits") << multi << kDelay << quint64(0) << asc << "+A +B w" << "" << "A,B";
        // Raising the maximum from 0 to 3 schedules the move, and that one move brings in both A
        // and B.
        QTest::newRow("multiple 0: until the maximum grows") << multi << kDelay << quint64(0) << asc << "+A +B w m=3 w" << "A,B" << "";
        // A lower maximum applies to newcomers: A, B and C stay although the maximum is 1, and D
        // has to wait.
        QTest::newRow("multiple: a maximum that shrinks removes nothing") << multi << kDelay << quint64(3) << asc << "+A +B +C m=1 +D" << "A,B,C" << "D";
        QTest::newRow("multiple 4: five toasts") << multi << kDelay << quint64(4) << asc << "+A +B +C +D +E" << "A,B,C,D" << "E";
        // The waiting views are dropped together with the shown ones, so the wait at the end has
        // nothing left to bring in.
        QTest::newRow("dismiss all: nothing comes in") << multi << kDelay << quint64(2) << asc << "+A +B +C +D * w" << "" << "";
        QTest::newRow("dismiss all under wait") << wait << 0.0 << any << asc << "+A +B +C *" << "" << "";
        QTest::newRow("topmost ascending is the latest") << multi << kDelay << any << asc << "+A +B +C t" << "A,B" << "";
        // Under descending order the oldest view lies on top, so "t" takes A, where the ascending
        // row above loses C.
        QTest::newRow("topmost descending is the earliest") << multi << kDelay << any << desc << "+A +B +C t" << "B,C" << "";
        // Topmost goes by the order of entry into the shown queue. C moved in after B, so it is
        // the one taken; D keeps waiting because no wait follows the last step.
        QTest::newRow("a moved view counts as the latest") << multi << kDelay << quint64(2) << asc << "+A +B +C -A w +D t" << "B" << "D";
        QTest::newRow("topmost of an empty container") << multi << kDelay << any << asc << "t" << "" << "";
        QTest::newRow("an unknown id changes nothing") << multi << kDelay << any << asc << "+A -Z" << "A" << "";
        // An id is looked up among the waiting views too. With B taken out of the waiting queue,
        // the departure of A brings in C.
        QTest::newRow("a waiting view can be dismissed") << wait << kDelay << any << asc << "+A +B +C -B -A w" << "C" << "";
    }
    void disciplines()
    {
        QFETCH(ContainerViewQueueType, queueType);
        QFETCH(double, delay);
        QFETCH(quint64, maximum);
        QFETCH(ContainerDisplayOrder, order);
        QFETCH(QString, script);
        QFETCH(QString, shown);
        QFETCH(QString, waiting);
        ContainerManager manager;
        // The handler is used without connect(), so nothing comes from the manager and the script
        // is its sole input.
        ContainerQueueHandler h(QStringLiteral("C"), manager, queueType, std::nullopt, delay, maximum, order);
        run(h, script);
        QCOMPARE(names(h.mainQueue()), shown);
        // Both queues are compared in order, so a view in the wrong place fails just like a
        // missing one.
        QCOMPARE(names(h.tempQueue()), waiting);
    }

    void replacedViewGoesWithItsOwnAnimation()
    {
        ContainerManager manager;
        ContainerQueueHandler h(QStringLiteral("C"), manager, ContainerViewQueueType::oneByOne, std::nullopt, 0.5,
                                4, ContainerDisplayOrder::ascending);
        QSignalSpy removed(&h, &ContainerQueueHandler::viewRemoved);
        auto flag = std::make_shared<PresentationFlag>(true);
        ContainerViewConfiguration slow;
        slow.animation = ContainerAnimation{700, QEasingCurve::Linear};
        auto a = namedView(QStringLiteral("A"), slow);
        a.isPresented = flag;
        h.handleAction(OverlayContainerAction::show(a, true));
        // B is shown with animated false, but that must not decide how A leaves. The 700 ms
        // checked below come from A's own configuration.
        h.handleAction(OverlayContainerAction::show(namedView(QStringLiteral("B")), false));
        QCOMPARE(names(h.mainQueue()), QStringLiteral("B"));
        QCOMPARE(removed.size(), 1);
        // The third argument of viewRemoved is the animation the view should leave with.
        QCOMPARE(removed[0][2].value<ContainerAnimation>().durationMs, 700);
        // Removal sets the caller's flag to false, so code outside learns that its view was
        // replaced.
        QVERIFY(!flag->value());
    }

    void dismissAllTakesWaitingViewsFirstWithoutAnimation()
    {
        ContainerManager manager;
        // With a maximum of 1 and a delay of 0, A is shown, B and C wait, and a freed place would
        // be filled within the same call.
        ContainerQueueHandler h(QStringLiteral("C"), manager, ContainerViewQueueType::multiple, std::nullopt, 0.0, 1,
                                ContainerDisplayOrder::ascending);
        QList<std::shared_ptr<PresentationFlag>> flags;
        for (const auto *n : {"A", "B", "C"}) {
            auto v = namedView(QString::fromLatin1(n));
            flags << std::make_shared<PresentationFlag>(true);
            v.isPresented = flags.last();
            h.handleAction(OverlayContainerAction::show(v, true));
        }
        // Both spies are created after the three shows, so they count what dismissAll causes and
        // not the earlier insertion of A.
        QSignalSpy inserted(&h, &ContainerQueueHandler::viewInserted);
        QSignalSpy removed(&h, &ContainerQueueHandler::viewRemoved);
        h.dismissAll(true);
        // With a delay of 0 a waiting view would move in at once if it were still there.
        QCOMPARE(inserted.size(), 0);
        // The one signal is for A, which was shown. B and C were never inserted, so they leave
        // without a signal, but their flags drop as well.
        QCOMPARE(removed.size(), 1);
        QVERIFY(removed[0][2].value<ContainerAnimation>().durationMs > 0);
        for (const auto &f : flags)
            QVERIFY(!f->value());
    }

    void resolvedAnimationFallsBack()
    {
        ContainerManager manager;
        const ContainerAnimation container{123, QEasingCurve::OutCubic};
        ContainerQueueHandler withOwn(QStringLiteral("C"), manager, ContainerViewQueueType::multiple, container, 0.5,
                                      4, ContainerDisplayOrder::ascending);
        ContainerQueueHandler without(QStringLiteral("D"), manager, ContainerViewQueueType::multiple, std::nullopt,
                                      0.5, 4, ContainerDisplayOrder::ascending);
        ContainerViewConfiguration none;
        // The configuration's default animation has to be cleared, or the view would use it and
        // the fallback would not be reached.
        none.animation.reset();
        const auto plain = namedView(QStringLiteral("A"), none);
        // The view's animation comes first, then the container's, then easeInZero. The view named
        // B has a default configuration with an animation of its own, so it keeps that one even in
        // a container that has another.
        QCOMPARE(withOwn.resolvedAnimation(plain), container);
        QCOMPARE(without.resolvedAnimation(plain), ContainerAnimation::easeInZero());
        QCOMPARE(withOwn.resolvedAnimation(namedView(QStringLiteral("B"))), ContainerAnimation::defaultAnimation());
    }

    void connectAndDisconnect()
    {
        ContainerManager manager;
        auto logger = std::make_shared<RecordingLogger>();
        manager.setLogger(logger);
        manager.setDebugLevel(2);
        ContainerQueueHandler h(QStringLiteral("C"), manager, ContainerViewQueueType::multiple, std::nullopt, 0.5, 1,
                                ContainerDisplayOrder::ascending);
        h.connect();
        QVERIFY(manager.isRegistered(QStringLiteral("C")));
        auto flag = std::make_shared<PresentationFlag>(true);
        // With a maximum of 1, this view gets shown and the next one waits, so disconnect() finds
        // something in both queues.
        QVERIFY(manager.show(labelView("A"), std::nullopt, QStringLiteral("C"), {}, flag, true));
        manager.show(labelView("B"), QStringLiteral("C"), {}, true);
        QTRY_COMPARE(names(h.mainQueue()), QStringLiteral("A"));
        QCOMPARE(names(h.tempQueue()), QStringLiteral("B"));

        QSignalSpy removed(&h, &ContainerQueueHandler::viewRemoved);
        h.disconnect();
        QVERIFY(!manager.isRegistered(QStringLiteral("C")));
        QVERIFY(h.mainQueue().isEmpty() && h.tempQueue().isEmpty());
        // As with dismissAll, the shown view gives a signal and the waiting one does not. The
        // duration of 0 means that a disconnecting container leaves no animation running.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][2].value<ContainerAnimation>().durationMs, 0);
        QVERIFY(!flag->value());
        QVERIFY(logger->lines.contains(QStringLiteral("[INFO] : container `C` connected")));
        // The message comes after the clearing, so it is the last line in the log.
        QCOMPARE(logger->lines.last(), QStringLiteral("[INFO] : container `C` disconnected"));
        // The text after "show(" describes the action and varies from run to run, so just the
        // fixed beginning is compared.
        QVERIFY(std::any_of(logger->lines.begin(), logger->lines.end(), [](const QString &l) {
            return l.startsWith(QStringLiteral("[INFO] : `C` get a action from manager show("));
        }));
        // Nothing reaches a disconnected handler.
        manager.dismissAllView({QStringLiteral("C")}, false, true);
        QCoreApplication::processEvents();
    }

    void waitingViewFollowsHalfASecondLater()
    {
        ContainerManager manager;
        const HUDContainerConfiguration hud;
        ContainerQueueHandler h(QStringLiteral("C"), manager, hud.queueType, hud.animation, hud.delayForShowingNext,
                                hud.maximumNumberOfViewsInMultiple, hud.displayOrder);
        // Five views and one waiting means that the HUD settings let four in.
        run(h, QStringLiteral("+A +B +C +D +E"));
        QCOMPARE(names(h.tempQueue()), QStringLiteral("E"));
        QElapsedTimer clock;
        QSignalSpy inserted(&h, &ContainerQueueHandler::viewInserted);
        // The clock starts before the dismissal that schedules the move. Started later, it could
        // measure less than the real delay and fail without cause.
        clock.start();
        run(h, QStringLiteral("-A"));
        QVERIFY(inserted.wait(3000));
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(names(h.mainQueue()), QStringLiteral("B,C,D,E"));
    }

    void pendingMoveDiesWithTheHandler()
    {
        ContainerManager manager;
        auto *h = new ContainerQueueHandler(QStringLiteral("C"), manager, ContainerViewQueueType::oneByOneWaitFinish,
                                            std::nullopt, kDelay, 1, ContainerDisplayOrder::ascending);
        // Dismissing A leaves a move for B pending, and the handler is deleted before its 50 ms
        // are over.
        run(*h, QStringLiteral("+A +B -A"));
        delete h;
        QTest::qWait(int(kDelay * 1000) * 3); // the scheduled move must not touch the dead handler
    }
};

TOVIX_OVERLAY_TEST_MAIN(tst_ContainerQueueHandler)
#include "tst_ContainerQueueHandler.moc"
