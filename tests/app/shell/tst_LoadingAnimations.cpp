#include "app/shell/AirplaneLoadingLayer.h"
#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/AirplaneUploadingView.h"
#include "app/shell/FadingOverlay.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/MushroomLoadingView.h"
#include "app/shell/SpringEasing.h"

#include <QLabel>
#include <QTest>

namespace {

// Scheduled blocks wait here until the test lets them run.
struct ManualClock {
    QList<std::pair<double, std::function<void()>>> pending;
    Scheduler scheduler()
    {
        return [this](double seconds, std::function<void()> block) { pending.append({seconds, std::move(block)}); };
    }
    void runAll()
    {
        const auto due = std::exchange(pending, {});
        for (const auto &[seconds, block] : due)
            block();
    }
};

// A panel that counts how often it is drawn.
class CountingPanel : public QLabel
{
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QLabel::paintEvent(event);
    }
};

QPoint centerOf(const QWidget *w)
{
    return w->pos() + QPoint(w->width() / 2, w->height() / 2);
}

} // namespace

class tst_LoadingAnimations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void planeCenter_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<bool>("needFly");
        QTest::addColumn<QPointF>("center");
        QTest::newRow("uploading") << QSizeF(1200, 800) << true << true << QPointF(600, 250);
        QTest::newRow("uploading, reset came early") << QSizeF(1200, 800) << true << false << QPointF(600, 250);
        QTest::newRow("leaving") << QSizeF(1200, 800) << false << true << QPointF(1250, -150);
        QTest::newRow("resting") << QSizeF(1200, 800) << false << false << QPointF(-200, 850);
        QTest::newRow("small window, uploading") << QSizeF(300, 200) << true << true << QPointF(150, -50);
        QTest::newRow("odd size, leaving") << QSizeF(1001, 701) << false << true << QPointF(1051, -150);
        QTest::newRow("odd size, resting") << QSizeF(1001, 701) << false << false << QPointF(-200, 800.5);
    }
    void planeCenter()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, uploading);
        QFETCH(bool, needFly);
        QFETCH(QPointF, center);
        QCOMPARE(AirplaneUploadingView::planeCenter(size, uploading, needFly), center);
    }

    void springSettles()
    {
        QCOMPARE(springProgress(0), 0.0);
        QVERIFY(springProgress(0.1) > 0.3);
        double peak = 0;
        for (double t = 0; t <= 0.7; t += 0.01)
            peak = qMax(peak, springProgress(t));
        QVERIFY(peak > 1.0 && peak < 1.1); // a small overshoot
        QVERIFY(qAbs(springProgress(springDurationMs / 1000.0) - 1.0) < 0.002);
        QCOMPARE(springEasing().valueForProgress(1.0), 1.0);
    }

    void loadingViewsAreSquares()
    {
        AirplaneLoadingView plane(80);
        MushroomLoadingView mushroom(100);
        QCOMPARE(plane.size(), QSize(80, 80));
        QCOMPARE(mushroom.size(), QSize(100, 100));
        QVERIFY(plane.hasAnimation());
        QVERIFY(mushroom.hasAnimation());
        QCOMPARE(plane.playbackState(), LottieWidget::PlaybackState::playing);
        plane.show();
        QVERIFY(plane.isRunning());
        QTRY_VERIFY(!plane.frameImage().isNull());
    }

    // An upload from start to rest in a window that is resized on the way.
    void flight()
    {
        GlobalKeys keys;
        ManualClock clock;
        QWidget window;
        window.resize(1200, 800);
        int panels = 0;
        auto *view = new AirplaneUploadingView(&window, keys, [&panels](QWidget *parent) {
            ++panels;
            return new QLabel(parent);
        }, clock.scheduler());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!view->isVisible());
        QVERIFY(!view->panel());
        QVERIFY(!view->findChild<AirplaneLoadingView *>()); // read at the first ask, not with the window
        QVERIFY(!view->plane()->isRunning()); // parked: no frames drawn

        keys.setUploadingFlag(true);
        QVERIFY(view->isVisible() && view->plane()->isVisible());
        QVERIFY(view->needFly());
        QCOMPARE(view->planeTarget(), QPointF(600, 250));
        QTRY_COMPARE(centerOf(view->plane()), QPoint(600, 250));
        QVERIFY(view->plane()->isRunning());
        QCOMPARE(panels, 1);
        QCOMPARE(view->panel()->parentWidget()->height(), AirplaneUploadingView::panelHeight);

        window.resize(900, 600); // keeps 150 above the new middle
        QCOMPARE(view->size(), QSize(900, 600));
        QTRY_COMPARE(centerOf(view->plane()), QPoint(450, 150));

        keys.setUploadingFlag(false);
        QCOMPARE(view->planeTarget(), QPointF(950, -150));
        QVERIFY(view->needFly());
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(clock.pending.size(), 1);
        QCOMPARE(clock.pending.first().first, AirplaneUploadingView::resetDelay);

        clock.runAll(); // half a second later: back to rest at once, out of sight
        QVERIFY(!view->needFly());
        QCOMPARE(centerOf(view->plane()), QPoint(-200, 750));
        QVERIFY(!view->isVisible());
        QVERIFY(!view->plane()->isRunning());
        QVERIFY(!view->panel());

        keys.setUploadingFlag(true); // the next upload gets a panel of its own
        QCOMPARE(panels, 2);
        QVERIFY(view->panel());
    }

    // An upload that starts again within half a second loses its flight early: the pending reset
    // still lands, so this upload's end sends the plane straight back to rest.
    void restartWithinTheReset()
    {
        GlobalKeys keys;
        ManualClock clock;
        QWidget window;
        window.resize(1000, 700);
        auto *view = new AirplaneUploadingView(&window, keys, {}, clock.scheduler());
        window.show();
        keys.setUploadingFlag(true);
        keys.setUploadingFlag(false);
        keys.setUploadingFlag(true);
        clock.runAll();
        QVERIFY(!view->needFly());
        QCOMPARE(view->planeTarget(), QPointF(500, 200)); // still in the middle meanwhile
        QVERIFY(view->isVisible());
        keys.setUploadingFlag(false);
        QCOMPARE(view->planeTarget(), QPointF(-200, 800));
        QTRY_COMPARE(centerOf(view->plane()), QPoint(-200, 800));
        clock.runAll();
        QVERIFY(!view->isVisible());
    }

    // The panel is drawn at every frame of its fade-in, while its lines move; once the upload has
    // ended its fade-out blends the one picture taken at the first frame.
    void panelFadesOutAsOnePicture()
    {
        GlobalKeys keys;
        ManualClock clock;
        QWidget window;
        window.resize(800, 600);
        CountingPanel *panel = nullptr;
        new AirplaneUploadingView(&window, keys, [&panel](QWidget *parent) { return panel = new CountingPanel(QStringLiteral("panel"), parent); },
                                  clock.scheduler());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        keys.setUploadingFlag(true);
        QVERIFY(panel);
        QTest::qWait(FadingOverlay::fadeMs + 200);
        QVERIFY(panel->paints > 0);

        panel->paints = 0;
        keys.setUploadingFlag(false);
        QTRY_VERIFY(!panel->parentWidget()->isVisible()); // faded out; the reset has not run yet
        QVERIFY2(panel->paints <= 1, qPrintable(QString::number(panel->paints)));
    }

    // The loading card is the window's colour, a little translucent, and follows it.
    void loadingCardFollowsThePalette()
    {
        GlobalKeys keys;
        QWidget window;
        window.resize(600, 400);
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);
        window.setAutoFillBackground(true);
        auto *card = new AirplaneLoadingLayer(&window, keys);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        keys.setShowAirplaneLoadingView(true);
        const QPoint edge = card->geometry().center() - QPoint(0, AirplaneLoadingLayer::side / 2 - 2);
        const auto shownAt = [&] { return window.grab().toImage().pixelColor(edge); };
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
        };
        // Over black: the card's colour at 0.92, once faded in, and again after its colour changes.
        const auto setCardColour = [&](const QColor &c) {
            QPalette p = card->palette();
            p.setColor(QPalette::Window, c);
            card->setPalette(p);
        };
        setCardColour(QColor(200, 100, 50));
        QTRY_VERIFY2(near(shownAt(), QColor(184, 92, 46)), qPrintable(shownAt().name()));
        setCardColour(QColor(100, 200, 50));
        const QColor followed = shownAt();
        QVERIFY2(near(followed, QColor(92, 184, 46)), qPrintable(followed.name()));
    }

    // A click on the dark backdrop puts the upload away; a click on the panel does not.
    void backdropClick()
    {
        GlobalKeys keys;
        ManualClock clock;
        QWidget window;
        window.resize(800, 600);
        auto *view = new AirplaneUploadingView(&window, keys, [](QWidget *parent) { return new QLabel(QStringLiteral("panel"), parent); },
                                               clock.scheduler());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        keys.setUploadingFlag(true);
        QTest::qWait(50);

        QWidget *onPanel = window.childAt(view->panel()->mapTo(&window, view->panel()->rect().center()));
        QVERIFY(onPanel);
        QTest::mouseClick(onPanel, Qt::LeftButton);
        QVERIFY(keys.uploadingFlag());

        const QPoint corner(20, 20);
        QWidget *onBackdrop = window.childAt(corner);
        QVERIFY(onBackdrop && onBackdrop != view->panel());
        QTest::mouseClick(onBackdrop, Qt::LeftButton, {}, onBackdrop->mapFrom(&window, corner));
        QVERIFY(!keys.uploadingFlag());
        QVERIFY(view->needFly()); // the plane leaves, as at the end of an upload
    }
};

QTEST_MAIN(tst_LoadingAnimations)
#include "tst_LoadingAnimations.moc"
