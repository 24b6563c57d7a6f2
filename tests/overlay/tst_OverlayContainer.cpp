/*
 * Checks OverlayContainer as it works on a real window: where it places views, how it stacks them,
 * which clicks it takes, and when it registers with its manager. Tests put a container on a Host,
 * show that window, send views through the manager by container name, and wait until shownViews
 * has the expected count before measuring. The Host has to be shown first, since a container is
 * registered while it is on screen. Each test has its own manager, declared before the window so
 * that it outlives the container. Animation time is scaled to zero except in the last test.
 */
#include "OverlayTestSupport.h"

#include "overlay/ContainerManager.h"
#include "overlay/ContainerPresenter.h"
#include "overlay/ContainerQueueHandler.h"
#include "overlay/DecoratedItem.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/HUDView.h"
#include "overlay/Message.h"
#include "overlay/OverlayContainer.h"
#include "overlay/PresentationFlag.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A window whose whole area is a button, so a click that the overlay lets through is seen.
struct Host
{
    Host()
    {
        // The expected positions below follow from this size: the middle is (400, 300) and a
        // rectangle 300 wide, when centred, starts at x = 250.
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        // Default margins would leave a strip along the edges where a click misses the button,
        // although the overlay let it through.
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("under"), &window);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    void show()
    {
        window.show();
        // Layout and native clicks depend on the window being on screen, so tests go on after it
        // is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // A click as the window system delivers it, so the widget under the point takes it.
    void clickAt(QPoint p) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, p); }

    QWidget window;
    QPushButton *button = nullptr;
};

Message toast(const QString &title, bool loading = true)
{
    Message m;
    m.title = title;
    m.loading = loading;
    return m;
}

// The box the container laid the view out in, in the host's coordinates.
QRect itemRect(QWidget *content)
{
    // A shown view sits inside a DecoratedItem, whose layoutRect is relative to its own parent;
    // adding that parent's position gives host coordinates. The cast is not checked, so content
    // must be a view taken from shownViews.
    auto *item = qobject_cast<DecoratedItem *>(content->parentWidget());
    return item->layoutRect().toRect().translated(item->parentWidget()->pos());
}

QRect unite(const QList<QRect> &rects)
{
    // Uniting with a null rectangle gives the other one, so the first box is taken whole and the
    // origin is not drawn in. An empty list gives a null rectangle.
    QRect r;
    for (const auto &x : rects)
        r |= x;
    return r;
}

ContainerConfiguration config(ContainerViewDisplayType type)
{
    ContainerConfiguration c(type, ContainerViewQueueType::multiple);
    // Clears the container's own animation. The configuration is returned by value, so a test can
    // change its copy before handing it over.
    c.animation.reset();
    return c;
}

} // namespace

class tst_OverlayContainer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and data row, so a scale of 1 left behind by a
    // test that stopped early is put back to 0.
    void init() { ContainerAnimation::setDurationScale(0); }

    void toastColumnStandsCentred()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("AppContainer"), HUDContainerConfiguration(),
                                   Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        QVERIFY(manager.isRegistered(QStringLiteral("AppContainer")));
        for (const auto *t : {"一", "two 🚀", "three", "four"})
            manager.show(toast(QString::fromUtf8(t)), QStringLiteral("AppContainer"), true);
        // The four toasts arrive on later turns of the loop, so their boxes are measured once they
        // are in.
        QTRY_COMPARE(c->shownViews().size(), 4);

        QList<QRect> rects;
        for (auto *w : c->shownViews())
            rects << itemRect(w);
        for (int i = 0; i + 1 < rects.size(); ++i) {
            // The height is added by hand because QRect::bottom() is one less than top + height. A
            // box at 100 with height 20 must be followed by one at 123.
            QCOMPARE(rects[i + 1].top() - (rects[i].top() + rects[i].height()), 3); // 3 px apart
            // The toasts differ in width, and centres in whole pixels can be one apart for odd and
            // even widths.
            QVERIFY(qAbs(rects[i].center().x() - rects[i + 1].center().x()) <= 1);
        }
        QCOMPARE(qobject_cast<HUDView *>(c->shownViews().last())->title(), QStringLiteral("four")); // newest last...
        QVERIFY(rects.last().top() > rects.first().top()); // ...at the bottom
        // The column is centred as a whole: the union of the four boxes has its middle at 600 / 2
        // and 800 / 2, whatever the height of the single toasts.
        QVERIFY(qAbs(unite(rects).center().y() - 300) <= 1);
        QVERIFY(qAbs(unite(rects).center().x() - 400) <= 1);

        // A resize re-lays the column in the new middle.
        host.window.resize(500, 400);
        // The container follows the window's size through the event loop, so this waits before
        // measuring. The new middle is (500 / 2, 400 / 2) = (250, 200).
        QTRY_COMPARE(c->geometry(), host.window.rect());
        rects.clear();
        for (auto *w : c->shownViews())
            rects << itemRect(w);
        QVERIFY(qAbs(unite(rects).center().y() - 200) <= 1);
        QVERIFY(qAbs(unite(rects).center().x() - 250) <= 1);
    }

    void clicksOutsideTheViewsReachTheWindow()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("C"), HUDContainerConfiguration(), Qt::AlignCenter,
                                   std::nullopt, &manager);
        host.show();
        QSignalSpy clicked(host.button, &QPushButton::clicked);
        host.clickAt(QPoint(400, 300)); // nothing shown: the overlay takes nothing
        QCOMPARE(clicked.size(), 1);

        manager.show(toast(QStringLiteral("a toast")), QStringLiteral("C"), true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        // Both points lie far from the toast in the middle, one near the corner and one below it.
        // The count goes from 1 to 3 if the overlay lets both through.
        host.clickAt(QPoint(30, 30));
        host.clickAt(QPoint(400, 560));
        QCOMPARE(clicked.size(), 3);

        // A click on the toast dismisses it and never reaches the button.
        auto *hud = qobject_cast<HUDView *>(c->shownViews().first());
        // The card is the visible part of the toast. Its centre is mapped to window coordinates
        // because clickAt sends the click to the window and not to the widget.
        const QPoint onCard = hud->mapTo(&host.window, hud->cardRect().center());
        host.clickAt(onCard);
        QCOMPARE(clicked.size(), 3);
        QTRY_VERIFY(c->shownViews().isEmpty());
        // The same point again, now with the toast gone: the click has to reach the button, so no
        // part of the overlay may go on covering the spot.
        host.clickAt(onCard);
        QCOMPARE(clicked.size(), 4);
    }

    void registeredWhileOnScreen()
    {
        ContainerManager manager;
        Host host;
        const QString name = QStringLiteral("C");
        auto *c = overlayContainer(&host.window, name, HUDContainerConfiguration(), Qt::AlignCenter, std::nullopt,
                                   &manager);
        // Creating the container is not enough; it registers once its window is shown.
        QVERIFY(!manager.isRegistered(name));
        host.show();
        QVERIFY(manager.isRegistered(name));
        manager.show(toast(QStringLiteral("stays")), name, true);
        QTRY_COMPARE(c->shownViews().size(), 1);

        // Minimising sends the window spontaneous hide and show events: the container stays, and so do
        // its views.
        QSignalSpy gone(c, &OverlayContainer::disappeared);
        host.window.setWindowState(Qt::WindowMinimized);
        // Gives the window system time to deliver the events. Without it the checks could pass
        // before anything has happened.
        QTest::qWait(20);
        QVERIFY(manager.isRegistered(name));
        host.window.setWindowState(Qt::WindowNoState);
        host.window.showNormal();
        QTest::qWait(20);
        QCOMPARE(gone.size(), 0);
        QVERIFY(manager.isRegistered(name));
        QCOMPARE(c->shownViews().size(), 1);

        // An explicit hide, unlike minimising, ends the registration and drops the views. Both
        // must be done when the call returns, as no events are processed before the checks.
        host.window.hide();
        QVERIFY(!manager.isRegistered(name));
        QVERIFY(c->shownViews().isEmpty());
        // The same container registers again when the window comes back, so a name can be used
        // across several hide and show rounds.
        host.window.show();
        QVERIFY(manager.isRegistered(name));
    }

    void containerGoingAwayWhileViewsWait()
    {
        ContainerManager manager;
        // Dies before the manager even when a check below fails, so no container outlives it.
        auto host = std::make_unique<Host>();
        host->show();
        auto *c = overlayContainer(&host->window, QStringLiteral("C"), HUDContainerConfiguration(), Qt::AlignCenter,
                                   std::nullopt, &manager);
        QList<std::shared_ptr<PresentationFlag>> flags;
        for (int i = 0; i < 6; ++i) {
            flags << std::make_shared<PresentationFlag>(true);
            // Timed, but never due within the test, however slow the machine: the queue stays as filled.
            Message timed = toast(QString::number(i), false);
            timed.delay = 600;
            // Six shows against a maximum of four leave 4 shown and 2 waiting. The content comes
            // from a loading toast, while the timing is taken from the separate timed message.
            manager.show(toast(QString::number(i)).containerView(), std::nullopt, QStringLiteral("C"),
                         timed.configuration(), flags.last(), true);
        }
        // Actions arrive over several turns when the machine is slow; the waiting ones come last.
        QTRY_COMPARE(c->queueHandler().tempQueue().size(), 2);
        QCOMPARE(c->shownViews().size(), 4);
        c->queueHandler().dismiss(c->queueHandler().mainQueue().first().id, true); // a move is now pending
        // Destroys the window and the container in it while views are shown, others wait and a
        // move is pending.
        host.reset();
        QVERIFY(!manager.isRegistered(QStringLiteral("C")));
        // The six flags cover the three ways out: dismissed by hand, shown when the window died,
        // and still waiting. None may go on claiming that its view is presented.
        for (const auto &f : flags)
            QVERIFY(!f->value());
        // Late actions and the pending move find nothing.
        manager.show(toast(QStringLiteral("late")), QStringLiteral("C"), true);
        // Longer than the half second after which a waiting view follows, so the pending move
        // would have run by now if it had survived.
        QTest::qWait(700);
    }

    void fixedSizeIsPlacedByAlignment()
    {
        ContainerManager manager;
        Host host;
        auto *top = overlayContainer(&host.window, QStringLiteral("T"), config(ContainerViewDisplayType::vertical),
                                     Qt::AlignTop, QSizeF(300, 200), &manager);
        auto *whole = overlayContainer(&host.window, QStringLiteral("W"), config(ContainerViewDisplayType::vertical),
                                       Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        // A width of 300 in a window of 800 leaves 500, half of it on either side, hence x = 250;
        // top alignment gives y = 0. Without a fixed size the container covers the whole window.
        QCOMPARE(top->containerRect(), QRect(250, 0, 300, 200));
        QCOMPARE(whole->containerRect(), QRect(0, 0, 800, 600));
        // containerRect is in the window's coordinates, containerFrame in those of the screen.
        QCOMPARE(top->containerFrame().topLeft(), host.window.mapToGlobal(QPoint(250, 0)));
    }

    void rowOrderFollowsAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("newestLeftmost");
        // With leading alignment new views enter on the left and push older ones along; in the
        // other two cases they are added on the right.
        QTest::newRow("leading") << int(Qt::AlignLeft) << true;
        QTest::newRow("trailing") << int(Qt::AlignRight) << false;
        QTest::newRow("centre") << int(Qt::AlignCenter) << false;
    }
    void rowOrderFollowsAlignment()
    {
        QFETCH(int, alignment);
        QFETCH(bool, newestLeftmost);
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::horizontal);
        cfg.alignment = Qt::Alignment(alignment);
        auto *c = overlayContainer(&host.window, QStringLiteral("R"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        for (const auto *n : {"A", "B", "C"})
            manager.show(labelView(QString::fromLatin1(n)), QStringLiteral("R"), {}, true);
        QTRY_COMPARE(c->shownViews().size(), 3);
        const QWidget *newest = c->shownViews().last();
        const QWidget *oldest = c->shownViews().first();
        // The const_cast is needed because itemRect takes a plain pointer; it does not change the
        // widget.
        QCOMPARE(itemRect(const_cast<QWidget *>(newest)).x() < itemRect(const_cast<QWidget *>(oldest)).x(),
                 newestLeftmost);
        // Measures from the right edge of the oldest view to the left edge of the next, with 1
        // taken off because right() is left + width - 1. Added on the right, that is the spacing
        // of 10. Added on the left, the second 80 px label starts 90 px before the first, and 90 +
        // 80 gives -170.
        QCOMPARE(itemRect(c->shownViews()[1]).left() - itemRect(c->shownViews()[0]).right() - 1,
                 newestLeftmost ? -(80 + 10 + 80) : 10); // spacing 10 by default
    }

    void columnWithoutAlignmentSitsAtTheBottom()
    {
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::vertical);
        // The third value is the bottom inset, so the column has to end 20 px above the window's
        // lower edge.
        cfg.insets = ContainerEdgeInsets{0, 0, 20, 0};
        auto *c = overlayContainer(&host.window, QStringLiteral("V"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("V"), {}, true);
        manager.show(labelView(QStringLiteral("B")), QStringLiteral("V"), {}, true);
        QTRY_COMPARE(c->shownViews().size(), 2);
        // QRect::bottom() names the last row inside the box, so 1 is added to get the edge: 600 -
        // 20 = 580.
        QCOMPARE(itemRect(c->shownViews()[1]).bottom() + 1, 600 - 20);
        QVERIFY(itemRect(c->shownViews()[0]).top() < itemRect(c->shownViews()[1]).top());
    }

    void stackingLaysEachViewInTheInsets()
    {
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::stacking);
        // Top 10 and left 20 leave a rectangle at (20, 10) of 800 - 20 = 780 by 600 - 10 = 590, in
        // which the views are placed.
        cfg.insets = ContainerEdgeInsets{10, 20, 0, 0};
        cfg.alignment = Qt::AlignTop | Qt::AlignLeft;
        auto *c = overlayContainer(&host.window, QStringLiteral("S"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        ContainerViewConfiguration centred;
        // An alignment in the view's configuration wins over that of the container. A has none, so
        // it goes to the top left corner of the inset rectangle, while B is centred in it.
        centred.alignment = Qt::AlignCenter;
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("S"), {}, true);
        manager.show(labelView(QStringLiteral("B")), QStringLiteral("S"), centred, true);
        QTRY_COMPARE(c->shownViews().size(), 2);
        QCOMPARE(itemRect(c->shownViews()[0]).topLeft(), QPoint(20, 10)); // the container's alignment
        QCOMPARE(itemRect(c->shownViews()[1]).center(), QRect(20, 10, 780, 590).center()); // the view's own
    }

    void zOrderFollowsDisplayOrder_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::newRow("ascending: newest on top") << true;
        QTest::newRow("descending: oldest on top") << false;
    }
    void zOrderFollowsDisplayOrder()
    {
        QFETCH(bool, ascending);
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::stacking);
        cfg.displayOrder = ascending ? ContainerDisplayOrder::ascending : ContainerDisplayOrder::descending;
        auto *c = overlayContainer(&host.window, QStringLiteral("Z"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        for (const auto *n : {"A", "B", "C"})
            manager.show(labelView(QString::fromLatin1(n)), QStringLiteral("Z"), {}, true);
        QTRY_COMPARE(c->shownViews().size(), 3);
        // Siblings later in the list are drawn above earlier ones.
        const auto siblings = c->shownViews().first()->parentWidget()->parentWidget()->children();
        // The index is that of the item wrapping the view, since the items are the siblings being
        // stacked and the view is an inner child.
        const auto z = [&](int i) { return siblings.indexOf(c->shownViews()[i]->parentWidget()); };
        QCOMPARE(z(2) > z(0), ascending);
        // The topmost is the one dismissTopmostView takes.
        c->queueHandler().dismissTopmostView(true);
        QTRY_COMPARE(c->shownViews().size(), 2);
        // B survives in both cases but at another index. Ascending takes C and leaves A, B, so B
        // is at 1; descending takes A and leaves B, C, so B is at 0.
        QCOMPARE(qobject_cast<QLabel *>(c->shownViews()[ascending ? 1 : 0])->text(), QStringLiteral("B"));
    }

    void backgroundTapDismissesTheShownViews_data()
    {
        QTest::addColumn<bool>("tapToDismiss");
        QTest::newRow("tap to dismiss") << true;
        QTest::newRow("no tap to dismiss") << false;
    }
    void backgroundTapDismissesTheShownViews()
    {
        QFETCH(bool, tapToDismiss);
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::vertical);
        cfg.backgroundStyle = ContainerBackgroundStyle::fromColor(QColor(0, 0, 0, 80));
        cfg.tapToDismiss = tapToDismiss;
        // One place and no delay: the second view has to wait, and it comes in at once when the
        // first is dismissed by the tap.
        cfg.maximumNumberOfViewsInMultiple = 1;
        cfg.delayForShowingNext = 0;
        auto *c = overlayContainer(&host.window, QStringLiteral("B"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        QSignalSpy clicked(host.button, &QPushButton::clicked);
        auto *background = c->findChild<ContainerBackgroundLayer *>();
        QVERIFY(background);
        // The background layer exists from the start but is transparent while the container is
        // empty, and then lets clicks through.
        QCOMPARE(background->opacity(), 0.0);
        host.clickAt(QPoint(10, 10)); // an empty container's background takes nothing
        QCOMPARE(clicked.size(), 1);

        manager.show(labelView(QStringLiteral("A")), QStringLiteral("B"), {}, true);
        manager.show(labelView(QStringLiteral("W")), QStringLiteral("B"), {}, true); // waits
        QTRY_COMPARE(c->shownViews().size(), 1);
        QCOMPARE(background->opacity(), 1.0);
        host.clickAt(QPoint(10, 10));
        // The count does not rise in either row: a visible background keeps the click from the
        // button even when a tap dismisses nothing.
        QCOMPARE(clicked.size(), 1); // the background is in the way now
        if (tapToDismiss) {
            // The shown view goes and the waiting one comes in, as the discipline allows.
            QTRY_COMPARE(names(c->queueHandler().mainQueue()), QStringLiteral("W"));
        } else {
            // Leaves time for a wrong dismissal to show itself, since the condition is already
            // true when the click returns.
            QTest::qWait(50);
            QCOMPARE(names(c->queueHandler().mainQueue()), QStringLiteral("A"));
        }
    }

    void autoDismissOnceAndNotBeforeItsTime()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("A"), config(ContainerViewDisplayType::vertical),
                                   Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        int disappeared = 0;
        ContainerViewConfiguration timed;
        timed.autoDismiss = ContainerViewAutoDismiss::seconds(0.3);
        timed.dismissGesture = ContainerViewDismissGesture::tap();
        timed.disappearAction = [&] { ++disappeared; };

        QElapsedTimer clock;
        QSignalSpy gone(c, &OverlayContainer::viewDisappeared);
        // Started before the show, so the measured time includes the way through the queue and
        // cannot come out shorter than the 0.3 s the view should stay.
        clock.start();
        manager.show(labelView(QStringLiteral("timed")), QStringLiteral("A"), timed, true);
        QVERIFY(gone.wait(3000));
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        // The action counts departures of both views in this test, so it is expected at 1 here and
        // at 2 after the tap.
        QCOMPARE(disappeared, 1);

        // Tapped before its time: gone once, not again when the time comes. The time is long enough
        // for a loaded machine to get the tap in first.
        timed.autoDismiss = ContainerViewAutoDismiss::seconds(2);
        // Restarted before the second show, because both the guard on the tap and the length of
        // the last wait are counted from here.
        clock.restart();
        manager.show(labelView(QStringLiteral("tapped")), QStringLiteral("A"), timed, true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        QTest::mouseClick(c->shownViews().first(), Qt::LeftButton);
        QTRY_COMPARE(disappeared, 2);
        // If the machine was so slow that the two seconds passed first, the count of 2 could come
        // from the timer, and the test would prove nothing.
        QVERIFY2(clock.elapsed() < 2000, "the tap came too late to be the cause");
        // Waits until 2150 ms after the restart, which is 150 ms past the view's time. If 40 ms
        // have gone by, it sleeps for 2110 ms. A timer that outlived the tap would raise the count
        // to 3.
        QTest::qWait(int(2150 - clock.elapsed()));
        QCOMPARE(disappeared, 2);
        QVERIFY(c->queueHandler().mainQueue().isEmpty());
    }

    void presentationFlagDismissesFromOutside()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("P"), config(ContainerViewDisplayType::vertical),
                                   Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        auto flag = std::make_shared<PresentationFlag>(true);
        manager.show(labelView(QStringLiteral("A")), std::nullopt, QStringLiteral("P"), {}, flag, true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        // Setting the value it already has must neither dismiss the view nor show it again; the
        // change to false is what dismisses it.
        flag->setValue(true);
        QCOMPARE(c->shownViews().size(), 1);
        flag->setValue(false);
        QTRY_VERIFY(c->shownViews().isEmpty());
    }

    void presenterFollowsItsFlag()
    {
        ContainerManager manager;
        QStringList sent;
        auto sub = manager.registerContainer(QStringLiteral("M"))->subscribe([&](const OverlayContainerAction &a) {
            // Packs an action into one string: the description up to its first bracket, a sign for
            // animated or not, and the id. A show carries the id in its view and a dismissal in
            // the action itself, hence the choice.
            sent << a.description().section(QLatin1Char('('), 0, 0) + (a.animated ? "+" : "-")
                    + (a.kind == OverlayContainerAction::Kind::show ? a.view->id : a.id).toString();
        });
        auto flag = std::make_shared<PresentationFlag>(true);
        ContainerPresenter presenter(QStringLiteral("M"), labelView(QStringLiteral("A")), {}, flag, false, &manager);
        QCoreApplication::processEvents();
        // The presenter reacts to changes of the flag, so one that is true at construction sends
        // nothing, and the first change to false leaves it without an id.
        QVERIFY(sent.isEmpty()); // true from the start shows nothing
        flag->setValue(false);
        QVERIFY(!presenter.identifiableViewID());
        flag->setValue(true);
        // The id is read directly after setValue, so the presenter must have reacted within that
        // call. With an empty optional the dereference would not be valid.
        const QUuid first = *presenter.identifiableViewID();
        flag->setValue(false);
        flag->setValue(true);
        const QUuid second = *presenter.identifiableViewID();
        flag->setValue(false);
        QVERIFY(first != second);
        // A dismissal has to carry the id of the show before it. With a new id for each
        // presentation, a late dismissal of the first cannot hit the second.
        QTRY_COMPARE(sent, (QStringList{"show+" + first.toString(), "dismiss-" + first.toString(),
                                        "show+" + second.toString(), "dismiss-" + second.toString()}));
    }

    void shownViewsKnowTheirContainer()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("E"), config(ContainerViewDisplayType::vertical),
                                   Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("E"), {}, true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        // A copy of the values at this moment, which is why the frame is asked for again after the
        // resize and not read from env.
        const ContainerEnvironment env = containerEnvironment(c->shownViews().first());
        QCOMPARE(env.containerName, QStringLiteral("E"));
        QCOMPARE(env.containerViewDisplayType, ContainerViewDisplayType::vertical);
        QCOMPARE(env.containerViewQueueType, ContainerViewQueueType::multiple);
        QCOMPARE(env.containerFrame, c->containerFrame());
        host.window.resize(500, 400);
        QTRY_COMPARE(containerEnvironment(c->shownViews().first()).containerFrame.size(), QSize(500, 400));
        // dismiss() still finds the right view after the resize and removes it from shownViews
        // before returning.
        env.dismiss();
        QVERIFY(c->shownViews().isEmpty());

        LogCapture log;
        // A widget outside a container gets an environment with fallback values: an explanatory
        // text for a name, an empty frame and the stacking type. Its dismiss() may be called
        // without effect on a view, and the whole sequence leaves one warning in the log.
        QLabel outside;
        const ContainerEnvironment none = containerEnvironment(&outside);
        QCOMPARE(none.containerName, QStringLiteral("`ContainerEnvironmentKey` Can only be used in container views"));
        QCOMPARE(none.containerFrame, QRect());
        QCOMPARE(none.containerViewDisplayType, ContainerViewDisplayType::stacking);
        none.dismiss();
        QCOMPARE(log.lines(),
                 QStringList{"[WARNING] : `ContainerEnvironmentKey` Can only be used in container views"});
    }

    void appearActionsRunViewFirst()
    {
        ContainerManager manager;
        Host host;
        QStringList order;
        auto cfg = config(ContainerViewDisplayType::stacking);
        // Showing the still empty container must not run this action; otherwise "container" would
        // stand at the front of the list as well.
        cfg.appearAction = [&] { order << "container"; };
        auto *c = overlayContainer(&host.window, QStringLiteral("Ap"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        ContainerViewConfiguration own;
        own.appearAction = [&] { order << "view"; };
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("Ap"), own, true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        // The view's own action runs first, then that of the container it appeared in.
        QCOMPARE(order, (QStringList{"view", "container"}));
    }

    void raisedMaximumBringsWaitingViewsIn()
    {
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::vertical);
        cfg.maximumNumberOfViewsInMultiple = 1;
        // Long enough for the check right after setConfiguration to see the old state, and short
        // enough to keep the test quick.
        cfg.delayForShowingNext = 0.05;
        auto *c = overlayContainer(&host.window, QStringLiteral("Mx"), cfg, Qt::AlignCenter, std::nullopt, &manager);
        host.show();
        for (const auto *n : {"A", "B", "C"})
            manager.show(labelView(QString::fromLatin1(n)), QStringLiteral("Mx"), {}, true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        cfg.maximumNumberOfViewsInMultiple = 3;
        c->setConfiguration(cfg);
        // Raising the maximum schedules a move just as a departure does, so nothing changes within
        // the call. After the delay both waiting views come in on the one move.
        QCOMPARE(c->shownViews().size(), 1); // not before the delay
        QTRY_COMPARE(c->shownViews().size(), 3);
        cfg.maximumNumberOfViewsInMultiple = 1;
        c->setConfiguration(cfg);
        // Twice the 50 ms delay. A lower maximum must not take out views that are already shown,
        // neither at once nor later.
        QTest::qWait(100);
        QCOMPARE(c->shownViews().size(), 3);
    }

    void overlayLayersStayAboveLaterChildren()
    {
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("L"), HUDContainerConfiguration(), Qt::AlignCenter,
                                   std::nullopt, &manager);
        auto *loading = new QWidget(&host.window); // an overlay of the window's own, meant to lie above toasts
        // A higher layer number has to lie above the toasts, whatever the order in which the
        // widgets were created.
        OverlayLayer::setLayer(loading, 300);
        host.show();
        auto *later = new QLabel(QStringLiteral("added later"), &host.window);
        later->show();
        QCoreApplication::processEvents();
        // Among siblings, children() is in stacking order with the topmost last, so a larger index
        // means drawn above. A plain widget added later would normally be last; the layers have to
        // be back above it once its events are processed.
        const auto order = host.window.children();
        QVERIFY(order.indexOf(c) > order.indexOf(later));
        QVERIFY(order.indexOf(loading) > order.indexOf(c));
    }

    void clippedContainerCutsItsViews()
    {
        ContainerManager manager;
        Host host;
        auto cfg = config(ContainerViewDisplayType::vertical);
        cfg.clipped = true;
        auto *clipped = overlayContainer(&host.window, QStringLiteral("Cl"), cfg, Qt::AlignTop, QSizeF(300, 200),
                                         &manager);
        // The second container differs from the first in nothing but its name and this setting, so
        // differences between the two come from clipping.
        cfg.clipped = false;
        auto *open = overlayContainer(&host.window, QStringLiteral("Op"), cfg, Qt::AlignTop, QSizeF(300, 200),
                                      &manager);
        host.show();
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("Cl"), {}, true);
        manager.show(labelView(QStringLiteral("A")), QStringLiteral("Op"), {}, true);
        QTRY_VERIFY(!clipped->shownViews().isEmpty() && !open->shownViews().isEmpty());
        // The views' parent is the container's rectangle when clipped, the whole window otherwise.
        QCOMPARE(clipped->shownViews().first()->parentWidget()->parentWidget()->geometry(), QRect(250, 0, 300, 200));
        QCOMPARE(open->shownViews().first()->parentWidget()->parentWidget()->geometry(), QRect(0, 0, 800, 600));
        // Clipping changes the parent and with it the coordinates of the item, but the place on
        // the window must stay the same. itemRect allows the comparison because it adds the
        // parent's position.
        QCOMPARE(itemRect(clipped->shownViews().first()), itemRect(open->shownViews().first()));
    }

    void animatedToastComesAndGoes()
    {
        // Overrides the zero set in init, because this test needs animations that take real time.
        ContainerAnimation::setDurationScale(1);
        ContainerManager manager;
        Host host;
        auto *c = overlayContainer(&host.window, QStringLiteral("An"), HUDContainerConfiguration(), Qt::AlignCenter,
                                   std::nullopt, &manager);
        host.show();
        manager.show(toast(QStringLiteral("moving")), QStringLiteral("An"), true);
        QTRY_COMPARE(c->shownViews().size(), 1);
        auto *hud = c->shownViews().first();
        // Fetched while the view is shown, since shownViews no longer gives access to it once it
        // is leaving.
        auto *item = hud->parentWidget();
        // It comes in from above its place, painted from a picture, and ends in place, live.
        QTRY_VERIFY(hud->isVisible());
        const QRect settled = itemRect(hud);
        // layoutRect gives the final place, with the centre at 600 / 2 = 300 and 1 px allowed for
        // rounding.
        QVERIFY(qAbs(settled.center().y() - 300) <= 1);

        QSignalSpy gone(c, &OverlayContainer::viewDisappeared);
        QElapsedTimer clock;
        clock.start();
        c->queueHandler().dismissAll(true);
        // The logical state changes at once, while the item stays on screen until its animation
        // ends. Code that asks for the shown views must not expect those on their way out.
        QVERIFY(c->shownViews().isEmpty());
        QVERIFY(item->isVisible()); // still leaving
        QVERIFY(gone.wait(3000));
        // viewDisappeared belongs to the end of the leaving animation, so it may not come within
        // the first 300 ms after the dismissal.
        QVERIFY(clock.elapsed() >= 300);
        ContainerAnimation::setDurationScale(0);
    }
};

TOVIX_OVERLAY_TEST_MAIN(tst_OverlayContainer)
#include "tst_OverlayContainer.moc"
