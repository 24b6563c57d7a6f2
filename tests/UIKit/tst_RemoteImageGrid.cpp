#include "UIKit/RemoteImageView.h"

#include "ImageTestServer.h"
#include "StallMeter.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

class tst_RemoteImageGrid : public QObject
{
    Q_OBJECT
    ImageTestServer server;
    QTemporaryDir cacheDir;

private Q_SLOTS:
    void placeholderThenPicture()
    {
        ImageLoader loader(cacheDir.filePath(QStringLiteral("one")), 1 << 20);
        RemoteImageView view;
        view.setLoader(&loader);
        view.setPlaceholderSymbol(QStringLiteral("photo"), Qt::red);
        view.resize(60, 60);
        view.setUrl(server.url(QStringLiteral("/big/9")));
        view.show();
        QCOMPARE(view.state(), RemoteImageView::State::Loading);
        // The placeholder symbol is painted in its tint while loading.
        const QImage waiting = view.grab().toImage();
        bool red = false;
        for (int y = 0; y < waiting.height() && !red; ++y)
            for (int x = 0; x < waiting.width() && !red; ++x)
                red = waiting.pixelColor(x, y).red() > 200 && waiting.pixelColor(x, y).green() < 80;
        QVERIFY(red);

        QSignalSpy loadedSpy(&view, &RemoteImageView::loaded);
        QVERIFY(loadedSpy.wait(5000));
        QCOMPARE(view.state(), RemoteImageView::State::Loaded);
        // Requested at the view's size: 800×600 fitted into 60×60, letterboxed.
        const QImage shown = view.image();
        QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(60, 60));
        QCOMPARE(shown.pixelColor(30, 2).alpha(), 0);
        QCOMPARE(shown.pixelColor(30, 30).rgb(), QColor::fromHsv((9 * 37) % 360, 200, 220).rgb());
    }

    void changingTheAddressDropsTheOldPicture()
    {
        ImageLoader loader(cacheDir.filePath(QStringLiteral("two")), 1 << 20);
        RemoteImageView view;
        view.setLoader(&loader);
        view.resize(30, 30);
        view.show();
        QSignalSpy loadedSpy(&view, &RemoteImageView::loaded);
        view.setUrl(server.url(QStringLiteral("/slow/11")));
        QTest::qWait(30);
        view.setUrl(server.url(QStringLiteral("/img/12")));
        QVERIFY(loadedSpy.wait(5000));
        QCOMPARE(view.url(), server.url(QStringLiteral("/img/12")));
        const QColor expected = QColor::fromHsv((12 * 37) % 360, 200, 220);
        QCOMPARE(view.image().pixelColor(5, 5).rgb(), expected.rgb());
        QTest::qWait(1700); // the slow one has answered by now; it must not replace the picture
        QCOMPARE(loadedSpy.count(), 1);
        QCOMPARE(view.image().pixelColor(5, 5).rgb(), expected.rgb());
    }

    void failureShowsPlaceholderAndReports()
    {
        ImageLoader loader(QString(), 1 << 20);
        RemoteImageView view;
        view.setLoader(&loader);
        view.resize(30, 30);
        view.show();
        QSignalSpy failedSpy(&view, &RemoteImageView::failed);
        view.setUrl(server.url(QStringLiteral("/status/404")));
        QVERIFY(failedSpy.wait(5000));
        QCOMPARE(view.state(), RemoteImageView::State::Failed);
        QVERIFY(view.image().isNull());
    }

    void destroyedWhileLoadingIsSafe()
    {
        ImageLoader loader(QString(), 1 << 20);
        auto *view = new RemoteImageView;
        view->setLoader(&loader);
        view->resize(30, 30);
        view->show();
        view->setUrl(server.url(QStringLiteral("/slow/13")));
        QTest::qWait(20);
        QCOMPARE(loader.pendingCount(), 1);
        delete view;
        QCOMPARE(loader.pendingCount(), 0);
        QTest::qWait(1700);
    }

    void hidingCancelsAndShowingAsksAgain()
    {
        ImageLoader loader(QString(), 1 << 20);
        RemoteImageView view;
        view.setLoader(&loader);
        view.resize(30, 30);
        view.show();
        view.setUrl(server.url(QStringLiteral("/slow/14")));
        QTest::qWait(20);
        QCOMPARE(loader.pendingCount(), 1);
        view.hide();
        QCOMPARE(loader.pendingCount(), 0);
        QSignalSpy loadedSpy(&view, &RemoteImageView::loaded);
        view.show();
        QCOMPARE(loader.pendingCount(), 1);
        QVERIFY(loadedSpy.wait(5000));
    }

    void aGridRepaintsInRowsNotCells()
    {
        // Cells that change in one turn reach their window as a rectangle per row: a dirty region of
        // one rectangle per cell costs the paint and the display server per rectangle.
        constexpr int columns = 10, rows = 6;
        ImageLoader loader(QString(), 1 << 20);
        QWidget window;
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(2);
        std::vector<RemoteImageView *> views;
        for (int i = 0; i < columns * rows; ++i) {
            auto *v = new RemoteImageView;
            v->setFixedSize(30, 30);
            v->setLoader(&loader);
            grid->addWidget(v, i / columns, i % columns);
            views.push_back(v);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        struct PaintRegions : QObject
        {
            QList<QRegion> regions;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    regions << static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } painted;
        window.installEventFilter(&painted);
        for (int i = 0; i < columns * rows; ++i)
            views[size_t(i)]->setUrl(server.url(QStringLiteral("/img/%1").arg(2000 + i)));
        QTRY_VERIFY(!painted.regions.isEmpty());
        const QRegion first = painted.regions.first();
        QVERIFY2(first.rectCount() <= rows, qPrintable(QString::number(first.rectCount())));
        for (auto *v : views)
            QVERIFY(first.contains(v->geometry()));

        // And what reached the screen is every picture, faded in fully.
        QTRY_VERIFY(std::all_of(views.begin(), views.end(), [](auto *v) { return v->state() == RemoteImageView::State::Loaded; }));
        QTest::qWait(500); // the fades
        QPaintDevice *device = window.backingStore()->paintDevice();
        QVERIFY(device && device->devType() == QInternal::Image); // raster, offscreen and on X alike
        const QImage screen = *static_cast<QImage *>(device);
        for (int i = 0; i < columns * rows; ++i) {
            const QPoint centre = views[size_t(i)]->geometry().center() * screen.devicePixelRatio();
            QCOMPARE(screen.pixelColor(centre).rgb(), QColor::fromHsv(((2000 + i) * 37) % 360, 200, 220).rgb());
        }
    }

    void sixHundredPicturesIntoAGrid()
    {
        constexpr int columns = 30, rows = 20, cell = 40;
        const qint64 cap = 1024 * 1024; // less than the 600 pictures need
        ImageLoader loader(cacheDir.filePath(QStringLiteral("grid")), cap);
        QWidget window;
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(2);
        std::vector<RemoteImageView *> views;
        std::vector<int> outcomes(columns * rows, 0);
        for (int i = 0; i < columns * rows; ++i) {
            auto *v = new RemoteImageView;
            v->setFixedSize(cell, cell);
            v->setLoader(&loader);
            v->setCornerRadius(6);
            connect(v, &RemoteImageView::loaded, this, [&outcomes, i] { ++outcomes[size_t(i)]; });
            connect(v, &RemoteImageView::failed, this, [&outcomes, i] { outcomes[size_t(i)] += 1000; });
            grid->addWidget(v, i / columns, i % columns);
            views.push_back(v);
        }
        // Opening: 600 placeholders in the first frame. The meters time the turns of the event loop
        // from their making; the calls the test makes in one go (the window's show, the 600
        // addresses) are timed on their own and printed beside them.
        QElapsedTimer syncClock;
        syncClock.start();
        window.show();
        const double showMs = double(syncClock.nsecsElapsed()) / 1e6;
        StallMeter opening;
        QVERIFY(StallMeter::runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
        StallMeter::run(100); // the first frame
        opening.stop();

        qint64 worstCost = 0;
        syncClock.restart();
        for (int i = 0; i < columns * rows; ++i)
            views[size_t(i)]->setUrl(server.url(QStringLiteral("/img/%1").arg(1000 + i)));
        const double setUrlsMs = double(syncClock.nsecsElapsed()) / 1e6;
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        StallMeter::runUntil([&] {
            worstCost = std::max(worstCost, loader.memoryCacheCost());
            return std::none_of(outcomes.begin(), outcomes.end(), [](int n) { return n == 0; });
        }, 60000);
        const qint64 took = clock.elapsed();
        StallMeter::run(50); // the last repaints
        meter.stop();
        qInfo("600 pictures in %lld ms; GUI thread worst stall %.2f ms, 90th percentile %.2f ms over %zu ticks; "
              "memory cache peak %lld of %lld bytes; opening the grid: worst stall %.2f ms; "
              "in one call: show %.2f ms, 600 addresses %.2f ms; the thread ran at most %.2f ms of a gap filling, "
              "%.2f ms opening",
              took, meter.worstMs(), meter.percentileMs(0.9), meter.samples(), worstCost, cap, opening.worstMs(), showMs,
              setUrlsMs, meter.worstBusyMs(), opening.worstBusyMs());

        for (int i = 0; i < columns * rows; ++i)
            QVERIFY2(outcomes[size_t(i)] == 1, qPrintable(QStringLiteral("cell %1 got %2").arg(i).arg(outcomes[size_t(i)])));
        QCOMPARE(loader.pendingCount(), 0);
        QVERIFY(worstCost > 0);
        QVERIFY2(worstCost <= cap, qPrintable(QString::number(worstCost)));
        for (auto *v : views) {
            QCOMPARE(v->image().deviceIndependentSize().toSize(), QSize(40, 40));
            QCOMPARE(v->image().pixelColor(0, 0).alpha(), 0); // rounded corner
        }
        // Downloads and decoding run off the GUI thread, so its loop keeps turning; what it does
        // itself is bounded by one repaint of the grid per frame. Upper bounds stay loose for a
        // loaded machine (the figures are printed above): nine ticks in ten within a few frames, and
        // no stall near a quarter of a second.
        QVERIFY2(meter.percentileMs(0.9) < 50.0, qPrintable(QString::number(meter.percentileMs(0.9))));
        QVERIFY2(meter.worstMs() < 250.0, qPrintable(QString::number(meter.worstMs())));
        QVERIFY2(opening.worstMs() < 250.0, qPrintable(QString::number(opening.worstMs())));
    }
};

QTEST_MAIN(tst_RemoteImageGrid)
#include "tst_RemoteImageGrid.moc"
