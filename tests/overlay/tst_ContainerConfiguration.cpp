/*
 * Checks the values and behaviour behind overlay containers: configuration defaults, raw values,
 * dismiss gestures, timed dismissal, transitions, backgrounds, the merging of view and container
 * settings, and stack layout. Table-driven tests take their rows from the matching _data method,
 * while the rest state their cases inline. Gesture tests send mouse events to real widgets and
 * count callbacks, so a gesture that fires twice fails just like one that does not fire. Timing
 * tests check a lower bound on the delay and poll for the result, which tolerates a slow machine.
 */
#include "OverlayTestSupport.h"

#include "overlay/ContainerViewDecoration.h"
#include "overlay/GenericStack.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/Message.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

// QTest stores column values in QVariant, so the enums used with addColumn and QFETCH are declared
// as metatypes before the tests use them.
Q_DECLARE_METATYPE(ContainerViewDismissGesture::Kind)
Q_DECLARE_METATYPE(SwipeGesture::Direction)
Q_DECLARE_METATYPE(ContainerViewDisplayType)

namespace {

// Drives a press, moves and a release through a widget as the window system would.
void drag(QWidget *w, QPoint from, QPoint to, int holdMs = 0)
{
    // The press, moves and release all go to w itself, with positions in its own coordinates. With
    // from equal to to, the moves carry no distance, which is how the tap rows are played.
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    if (holdMs)
        QTest::qWait(holdMs);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on to. From (50,50) to
        // (10,55), step 1 gives (-40,5) / 5 = (-8,1), so (42,51), and step 5 gives (10,55).
        const QPoint p = from + (to - from) * i / steps;
        // A move is not caused by a button, so the button argument is NoButton, while the buttons
        // state says the left one is still held.
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so each move has been handled before the next one and before
        // the release.
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace

class tst_ContainerConfiguration : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        const ContainerConfiguration c(ContainerViewDisplayType::vertical, ContainerViewQueueType::multiple);
        // Unset is different from an explicit disable: decorationResolution shows that an unset
        // value lets another source decide.
        QVERIFY(!c.alignment);
        QVERIFY(!c.tapToDismiss);
        QVERIFY(!c.backgroundStyle);
        QCOMPARE(c.backgroundTransitionStyle, ContainerBackgroundTransitionStyle::opacity);
        QVERIFY(!c.shadowStyle);
        QVERIFY(!c.dismissGesture);
        QVERIFY(!c.transition);
        QVERIFY(!c.autoDismiss);
        QVERIFY(!c.appearAction && !c.disappearAction);
        QCOMPARE(c.animation, std::optional(ContainerAnimation::defaultAnimation()));
        QCOMPARE(c.delayForShowingNext, 0.5);
        // This is the largest 64-bit unsigned number, so by default the count of views shown
        // together has no practical limit.
        QCOMPARE(c.maximumNumberOfViewsInMultiple, quint64(18446744073709551615ULL));
        QCOMPARE(c.spacing, 10.0);
        QCOMPARE(c.insets, ContainerEdgeInsets{});
        QVERIFY(!c.clipped);
        QCOMPARE(c.ignoresSafeArea.kind, ContainerIgnoresSafeArea::Kind::disable);
        QCOMPARE(c.displayOrder, ContainerDisplayOrder::ascending);
    }

    void hudConfiguration()
    {
        const HUDContainerConfiguration c;
        QCOMPARE(c.displayType, ContainerViewDisplayType::vertical);
        QCOMPARE(c.queueType, ContainerViewQueueType::multiple);
        QCOMPARE(c.delayForShowingNext, 0.5);
        QCOMPARE(c.maximumNumberOfViewsInMultiple, quint64(4));
        QCOMPARE(c.spacing, 3.0);
        QCOMPARE(c.alignment, std::optional(Qt::Alignment(Qt::AlignCenter)));
        // Here the shadow is set and says disable, unlike the plain container above, where it is
        // not set at all.
        QCOMPARE(c.shadowStyle->kind, ContainerViewShadowStyle::Kind::disable);
        QCOMPARE(c.dismissGesture->kind, ContainerViewDismissGesture::Kind::swipeUp);
        QVERIFY(c.transition->opacity && c.transition->scale && !c.transition->moveEdge);
        QVERIFY(!c.backgroundStyle && !c.tapToDismiss && !c.autoDismiss);
        QCOMPARE(hudContainerName(), QStringLiteral("AppContainer"));
        QCOMPARE(hudSheetContainerName(), QStringLiteral("AppContainerSheetID"));
    }

    // Both rows use the same delay of 2.5 s, so the loading flag alone has to account for the
    // different result.
    void messageConfiguration_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<double>("delay");
        QTest::addColumn<bool>("autoDismisses");
        QTest::newRow("goes by itself") << false << 2.5 << true;
        QTest::newRow("loading stays") << true << 2.5 << false;
    }
    void messageConfiguration()
    {
        QFETCH(bool, loading);
        QFETCH(double, delay);
        QFETCH(bool, autoDismisses);
        Message m;
        m.title = QStringLiteral("❌ 图片未检测到人脸");
        m.loading = loading;
        m.delay = delay;
        const auto c = m.configuration();
        QCOMPARE(*c.autoDismiss, autoDismisses ? ContainerViewAutoDismiss::seconds(delay)
                                               : ContainerViewAutoDismiss::disable());
        QCOMPARE(c.dismissGesture->kind, ContainerViewDismissGesture::Kind::tap);
        QVERIFY(c.transition->opacity);
        QCOMPARE(c.transition->moveEdge, std::optional(Qt::TopEdge));
        // These stay unset in the message, which leaves them to the container that shows it.
        QVERIFY(!c.alignment && !c.tapToDismiss && !c.backgroundStyle && !c.shadowStyle);
        QVERIFY(m.description().contains(QStringLiteral("title: \"❌ 图片未检测到人脸\"")));
        QCOMPARE(m.containerView().typeName, QStringLiteral("Message<Material>"));
    }

    // Matching is case-sensitive: an unknown spelling such as "Ascending" or "Up" gives no value
    // and does not fall back to a default.
    void rawValues()
    {
        QCOMPARE(containerDisplayOrderFromRawValue(QStringLiteral("ascending")), ContainerDisplayOrder::ascending);
        QCOMPARE(containerDisplayOrderFromRawValue(QStringLiteral("descending")), ContainerDisplayOrder::descending);
        QCOMPARE(containerDisplayOrderFromRawValue(QStringLiteral("Ascending")), std::nullopt);
        QCOMPARE(SwipeGesture::directionFromRawValue(QStringLiteral("up")), SwipeGesture::Direction::up);
        QCOMPARE(SwipeGesture::directionFromRawValue(QStringLiteral("Up")), std::nullopt);
        QCOMPARE(SwipeGesture::rawValue(SwipeGesture::Direction::left), QStringLiteral("left"));
    }

    // The axis with the larger distance decides and its sign gives the direction, with negative y
    // meaning up. So (-31,30) is left because 31 > 30, (30,31) is down, and the tie (30,-30) goes
    // to the vertical axis and is up.
    void swipeDirection_data()
    {
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<SwipeGesture::Direction>("direction");
        QTest::newRow("left") << QPointF(-50, 10) << SwipeGesture::Direction::left;
        QTest::newRow("a tie is vertical") << QPointF(30, -30) << SwipeGesture::Direction::up;
        QTest::newRow("down") << QPointF(30, 31) << SwipeGesture::Direction::down;
        QTest::newRow("left, barely") << QPointF(-31, 30) << SwipeGesture::Direction::left;
        QTest::newRow("right") << QPointF(40, 0) << SwipeGesture::Direction::right;
    }
    void swipeDirection()
    {
        QFETCH(QPointF, translation);
        QFETCH(SwipeGesture::Direction, direction);
        QCOMPARE(SwipeGesture::direction(translation), direction);
    }

    // Each drag starts at (50,50), so the translation is the target minus that point: (10,55)
    // means 40 px left and 5 down. The short swipe covers 7 px upwards, which must not count,
    // while the longer swipes cover 40 to 45 px.
    void gestures_data()
    {
        using K = ContainerViewDismissGesture::Kind;
        QTest::addColumn<ContainerViewDismissGesture::Kind>("kind");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("fired");
        // Must match the start point passed to drag() in gestures(), or the tap rows would turn
        // into drags.
        const QPoint here(50, 50);
        QTest::newRow("tap") << K::tap << here << 1;
        QTest::newRow("a drag is no tap") << K::tap << QPoint(90, 50) << 0;
        QTest::newRow("swipe left") << K::swipeLeft << QPoint(10, 55) << 1;
        QTest::newRow("swipe left, dragged right") << K::swipeLeft << QPoint(90, 55) << 0;
        QTest::newRow("swipe up") << K::swipeUp << QPoint(60, 10) << 1;
        QTest::newRow("swipe up, too short") << K::swipeUp << QPoint(50, 43) << 0;
        QTest::newRow("swipe down") << K::swipeDown << QPoint(50, 95) << 1;
        QTest::newRow("swipe right") << K::swipeRight << QPoint(95, 40) << 1;
        QTest::newRow("a tap is no swipe") << K::swipeUp << here << 0;
    }
    void gestures()
    {
        QFETCH(ContainerViewDismissGesture::Kind, kind);
        QFETCH(QPoint, to);
        QFETCH(int, fired);
        QWidget target;
        target.resize(100, 100);
        auto *child = new QWidget(&target); // the gesture also watches what is inside
        // The child covers the whole target, and the events are sent to the child, so a gesture
        // that listened to the target alone would miss them.
        child->setGeometry(0, 0, 100, 100);
        target.show();
        int count = 0;
        ContainerViewDismissGesture g;
        g.kind = kind;
        // The result is held in a local for the whole drag. It is declared after count, so it is
        // destroyed before the counter its callback refers to.
        auto attached = g.makeGesture(&target, [&] { ++count; });
        QVERIFY(attached);
        drag(child, QPoint(50, 50), to);
        QCOMPARE(count, fired);
    }

    void doubleTapAndDisable()
    {
        QWidget target;
        target.resize(100, 100);
        target.show();
        int count = 0;
        // A disabled gesture yields nothing to attach, and callers have to expect an empty result.
        QVERIFY(!ContainerViewDismissGesture::disable().makeGesture(&target, [&] { ++count; }));
        auto g = ContainerViewDismissGesture::doubleTap().makeGesture(&target, [&] { ++count; });
        // One click must leave the counter at 0; the double click that follows must raise it by
        // exactly one.
        QTest::mouseClick(&target, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(count, 0);
        QTest::mouseDClick(&target, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(count, 1);
    }

    // Covers three rules: the callback comes no earlier than the hold time, it comes once per
    // press, and a move during the hold calls it off.
    void longPress()
    {
        QWidget target;
        target.resize(100, 100);
        target.show();
        int count = 0;
        QElapsedTimer sincePress;
        qint64 firedAfter = -1;
        auto g = ContainerViewDismissGesture::longPress(0.2).makeGesture(&target, [&] {
            ++count;
            // The time is taken inside the callback, so the polling interval of the wait below
            // does not add to it.
            firedAfter = sincePress.elapsed();
        });
        // Started before the press, so the measured time cannot come out shorter than the real
        // hold.
        sincePress.start();
        QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(count, 0);
        QTRY_COMPARE_WITH_TIMEOUT(count, 1, 5000);
        QVERIFY2(firedAfter >= 200, qPrintable(QString::number(firedAfter))); // not before its time
        // The release after a completed hold must not fire a second time.
        QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(count, 1);
        // Moving more than 10 px during the press cancels it.
        drag(&target, QPoint(50, 50), QPoint(70, 50));
        // The drag above lets go without holding. This press moves 15 px, from x 50 to 65, and is
        // then held for 400 ms, twice the hold time, so the move is what has to keep the count at
        // 1.
        QTest::mousePress(&target, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPointF(65, 50), target.mapToGlobal(QPointF(65, 50)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &move);
        QTest::qWait(400);
        QTest::mouseRelease(&target, Qt::LeftButton, {}, QPoint(65, 50));
        QCOMPARE(count, 1);
    }

    // Negative and NaN delays become 0, so the view goes without a wait. An infinite delay gives
    // no value, and neither does 1e12 s, which is 1e15 ms and far beyond the 2147483647 an int can
    // hold.
    void waitMilliseconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("ms"); // -1: never
        QTest::newRow("2.5 s") << 2.5 << 2500;
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("negative") << -3.0 << 0;
        QTest::newRow("NaN") << std::nan("") << 0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1;
        QTest::newRow("centuries") << 1e12 << -1;
    }
    void waitMilliseconds()
    {
        QFETCH(double, seconds);
        QFETCH(int, ms);
        const auto wait = ContainerViewAutoDismiss::waitMilliseconds(seconds);
        // An empty result is turned into -1, which no real wait can equal, so that one int column
        // covers both outcomes.
        QCOMPARE(wait.value_or(-1), ms);
    }

    void sleepThenDismiss()
    {
        // No wait still runs later, on the GUI thread.
        QObject owner;
        bool ranOnMain = false;
        bool ran = false;
        ContainerViewAutoDismiss::sleepThenDismiss(0, &owner, [&] {
            ran = true;
            ranOnMain = QThread::currentThread() == qApp->thread();
        });
        // Checked before the event loop gets a turn: a zero wait must not call back from inside
        // sleepThenDismiss, so callers can finish their own work first.
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
        QVERIFY(ranOnMain);

        // Not before its time.
        QElapsedTimer clock;
        clock.start();
        // Starts at -1 because 0 would be a possible elapsed time; a value of 0 or more means the
        // callback has run.
        qint64 at = -1;
        ContainerViewAutoDismiss::sleepThenDismiss(0.2, &owner, [&] { at = clock.elapsed(); });
        QTRY_VERIFY(at >= 0);
        QVERIFY2(at >= 200, qPrintable(QString::number(at)));

        // A view gone before its time is not dismissed.
        auto *gone = new QObject;
        bool late = false;
        ContainerViewAutoDismiss::sleepThenDismiss(0.05, gone, [&] { late = true; });
        // Deleted before the 50 ms are over. The wait of 150 ms below is three times that, so a
        // callback that outlived its owner would show up.
        delete gone;
        QTest::qWait(150);
        QVERIFY(!late);
    }

    void transitions()
    {
        QVERIFY(ContainerTransition::identity().isIdentity());
        // Combining keeps the parts of both sides: opacity from the fade and the top edge from the
        // move, while scale stays off.
        const auto t = ContainerTransition::fade().combined(ContainerTransition::move(Qt::TopEdge));
        QVERIFY(t.opacity && !t.scale && t.moveEdge == Qt::TopEdge);
        QVERIFY(!ContainerTransition::scaled().isIdentity());
    }

    // A disabled background must be fully transparent and also let input through to what lies
    // below. For blur, a thicker material has to give a higher alpha, and even the thinnest one is
    // not fully transparent.
    void backgroundViews()
    {
        QWidget parent;
        QCOMPARE(ContainerBackgroundStyle::disable().fillColor(&parent).alpha(), 0);
        QVERIFY(!ContainerBackgroundStyle::disable().isOpaqueToInput());
        const auto thin = ContainerBackgroundStyle::blur(OverlayContainerBlurMaterial::ultraThin).fillColor(&parent);
        const auto thick = ContainerBackgroundStyle::blur(OverlayContainerBlurMaterial::ultraThick).fillColor(&parent);
        QVERIFY(thin.alpha() > 0 && thin.alpha() < thick.alpha());
        QCOMPARE(ContainerBackgroundStyle::fromColor(Qt::red).fillColor(&parent), QColor(Qt::red));
        QVERIFY(ContainerBackgroundStyle::fromColor(Qt::red).backgroundView(&parent)->parent() == &parent);
    }

    // Merges a view's own configuration with its container's. The two sides are given different
    // values throughout, such as radius 8 against 5 and tap against swipe up, so each result shows
    // which side it came from.
    void decorationResolution()
    {
        ContainerConfiguration vertical(ContainerViewDisplayType::vertical, ContainerViewQueueType::multiple);
        vertical.dismissGesture = ContainerViewDismissGesture::swipeUp();
        ContainerConfiguration stacking(ContainerViewDisplayType::stacking, ContainerViewQueueType::multiple);
        stacking.shadowStyle = ContainerViewShadowStyle::fromRadius(5);
        stacking.tapToDismiss = true;
        stacking.backgroundStyle = ContainerBackgroundStyle::fromColor(Qt::black);
        // Differs from the opacity expected below, so a result taken from the container would be
        // noticed.
        stacking.backgroundTransitionStyle = ContainerBackgroundTransitionStyle::identity;

        ContainerViewConfiguration own;
        own.shadowStyle = ContainerViewShadowStyle::fromRadius(8);
        own.dismissGesture = ContainerViewDismissGesture::tap();

        // In a column the view's own shadow is not used; its gesture wins over the container's.
        auto r = resolveViewDecoration(own, vertical);
        QCOMPARE(r.shadowStyle.kind, ContainerViewShadowStyle::Kind::disable);
        QCOMPARE(r.dismissGesture.kind, ContainerViewDismissGesture::Kind::tap);
        // Neither side sets a transition or an auto-dismiss, so the results are the neutral
        // values: identity and disable.
        QVERIFY(r.transition.isIdentity());
        QCOMPARE(r.autoDismiss, ContainerViewAutoDismiss::disable());

        // Stacked: the view's value, then the container's.
        r = resolveViewDecoration(own, stacking);
        QCOMPARE(r.shadowStyle.radius, 8.0);
        // An empty view configuration has nothing of its own, so the container's radius 5 comes
        // through, with the default shadow colour, black at alpha 84 of 255.
        r = resolveViewDecoration({}, stacking);
        QCOMPARE(r.shadowStyle.radius, 5.0);
        QCOMPARE(r.shadowStyle.color, QColor(0, 0, 0, 84));
        QVERIFY(r.tapToDismiss);
        QCOMPARE(r.backgroundStyle.kind, ContainerBackgroundStyle::Kind::color);
        // The background's transition is the view's own only.
        QCOMPARE(r.backgroundTransitionStyle, ContainerBackgroundTransitionStyle::opacity);
        ContainerViewConfiguration noTap;
        // An explicit false is a set value, so it beats the container's true; leaving it unset
        // would have let the container decide.
        noTap.tapToDismiss = false;
        QVERIFY(!resolveViewDecoration(noTap, stacking).tapToDismiss);

        // Both appear actions run, the view's first.
        QStringList order;
        ContainerViewConfiguration withAction;
        withAction.appearAction = [&] { order << QStringLiteral("view"); };
        stacking.appearAction = [&] { order << QStringLiteral("container"); };
        for (const auto &a : resolveViewDecoration(withAction, stacking).appearActions)
            a();
        QCOMPARE(order, (QStringList{"view", "container"}));
    }

    // Insets leave x 10 to 390 and y 10 to 290. The centred column is 20 + 5 + 40 = 65 high, so it
    // starts at 10 + (280 - 65) / 2 = 117.5 and its second view at 117.5 + 20 + 5 = 142.5. Across
    // the column each view is centred by its own width: 10 + (380 - 100) / 2 = 150 and 10 + (380 -
    // 60) / 2 = 170.
    void stackLayout_data()
    {
        QTest::addColumn<ContainerViewDisplayType>("type");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<QRectF>>("expected");
        const ContainerViewDisplayType v = ContainerViewDisplayType::vertical;
        const ContainerViewDisplayType h = ContainerViewDisplayType::horizontal;
        const ContainerViewDisplayType s = ContainerViewDisplayType::stacking;
        // Area 400 x 300, views 100x20 and 60x40, spacing 5, insets 10 all round.
        QTest::newRow("column, centred") << v << int(Qt::AlignCenter)
                                         << QList<QRectF>{{150, 117.5, 100, 20}, {170, 142.5, 60, 40}};
        // The 65 high block ends at the inset edge 290, so it starts at 225, and the second view
        // follows at 225 + 20 + 5 = 250.
        QTest::newRow("column, bottom") << v << int(Qt::AlignBottom | Qt::AlignHCenter)
                                        << QList<QRectF>{{150, 225, 100, 20}, {170, 250, 60, 40}};
        // The row starts at the left inset, 10, and goes on at 10 + 100 + 5 = 115.
        QTest::newRow("row, leading") << h << int(Qt::AlignLeft | Qt::AlignVCenter)
                                      << QList<QRectF>{{10, 140, 100, 20}, {115, 130, 60, 40}};
        // The row is 100 + 5 + 60 = 165 wide, so it starts at 390 - 165 = 225. Alignment moves the
        // row as a block: its top is at 10, and the 20 high view sits centred in the 40 high row,
        // at y 20.
        QTest::newRow("row, top trailing") << h << int(Qt::AlignTop | Qt::AlignRight)
                                           << QList<QRectF>{{225, 20, 100, 20}, {330, 10, 60, 40}};
        // Each view is centred on its own, so the views overlap, and neither the alignment nor the
        // spacing has an effect.
        QTest::newRow("stacked ignores all") << s << int(Qt::AlignTop | Qt::AlignLeft)
                                             << QList<QRectF>{{150, 140, 100, 20}, {170, 130, 60, 40}};
    }
    void stackLayout()
    {
        QFETCH(ContainerViewDisplayType, type);
        QFETCH(int, alignment);
        QFETCH(QList<QRectF>, expected);
        // The alignment travels through the table as an int and is turned back into flags here.
        const QList<QRectF> rects = genericStackLayout(QRectF(0, 0, 400, 300), type, Qt::Alignment(alignment), 5,
                                                       ContainerEdgeInsets{10, 10, 10, 10},
                                                       {QSizeF(100, 20), QSizeF(60, 40)});
        QCOMPARE(rects, expected);
    }
};

// This macro is used instead of QTEST_MAIN so that the application fonts are set before the tests
// run.
TOVIX_OVERLAY_TEST_MAIN(tst_ContainerConfiguration)
#include "tst_ContainerConfiguration.moc"
