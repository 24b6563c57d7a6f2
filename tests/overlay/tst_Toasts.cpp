/*
 * Shows toasts through ContainerManager, from the GUI thread and from workers, and checks what the
 * window's container then holds. init builds a fresh window and container before each test or data
 * row and cleanup takes them down, so what carries over is process-wide: the current container
 * name, the animation scale and the shared manager. A worker's call takes effect on the GUI thread
 * once its event loop turns, so those tests wait with QTRY macros or a signal spy. Later tests
 * measure and draw HUDView cards, check the AppToast model and time GUI-thread stalls under 1000
 * toasts.
 */
#include "OverlayTestSupport.h"
#include "StallMeter.h"

#include "overlay/AppToast.h"
#include "overlay/ContainerManager.h"
#include "overlay/ContainerQueueHandler.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/HUDView.h"
#include "overlay/OverlayContainer.h"

#include "AppBasic/KitToast.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Blocks the caller until the work has ended, for at most 10 s. The caller's event loop does not
// turn meanwhile, so anything the work posted to the GUI thread is still undelivered on return;
// orderOfShowAndDismissAll builds on that.
void onWorker(std::function<void()> work)
{
    std::unique_ptr<QThread> t(QThread::create(std::move(work)));
    t->start();
    QVERIFY(t->wait(10000));
}

QImage checkIcon()
{
    QImage icon(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared before the two strokes are drawn.
    // They share the point (17, 31) and so join into one tick.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 6));
    p.drawLine(8, 22, 17, 31);
    p.drawLine(17, 31, 33, 10);
    return icon;
}

} // namespace

class tst_Toasts : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QMainWindow> m_window;
    OverlayContainer *m_container = nullptr;

    OverlayContainer *container() { return m_container; }

private Q_SLOTS:
    void init()
    {
        // With no animation time a dismissed view leaves at once. The test that taps a toast
        // compares the titles on the very next line and relies on this.
        ContainerAnimation::setDurationScale(0);
        // The current name outlives a test: some leave "LATER" or a closed sheet's name behind.
        // Setting it here sends the next test's toasts to its own container again.
        setCurrentHUDContainerName(hudContainerName());
        m_window = std::make_unique<QMainWindow>();
        m_window->setCentralWidget(new QLabel(QStringLiteral("Tovix")));
        m_window->resize(900, 700);
        m_container = installAppContainer(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Toasts are addressed by container name, so without this registration the tests below
        // would fail for a reason that has nothing to do with them.
        QVERIFY(ContainerManager::shared().isRegistered(hudContainerName()));
    }
    void cleanup()
    {
        // Loading toasts do not go by themselves, so what a test left up is dismissed while its
        // window still exists.
        ContainerManager::dismissAllHUD();
        m_window.reset();
        m_container = nullptr;
    }

    void toastFromWorkerShowsOnTheGuiThread()
    {
        LogCapture log;
        QThread *worker = nullptr;
        const QString title = QStringLiteral("lan_zhs ✅ 上传成功 🎉"); // a key-like title stays as passed
        onWorker([&] {
            worker = QThread::currentThread();
            ContainerManager::showHUD(title);
        });
        // showHUD returned on the worker before the view existed; the view appears once the GUI
        // thread handles the action, hence the retrying compare.
        QTRY_COMPARE(titles(container()), QStringList{title});
        const auto lines = log.lines();
        // lines() and threads() run in parallel, so the index of the "HUD:" line also finds the
        // thread that printed it. -1 means no such line and is caught before either list is
        // indexed.
        const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^HUD:.*")));
        QVERIFY(at >= 0);
        QVERIFY(lines[at].contains(QStringLiteral("title: \"") + title + QLatin1Char('"')));
        QCOMPARE(log.threads()[at], worker); // printed on the calling thread
        QCOMPARE(container()->shownViews().first()->thread(), qApp->thread());
    }

    void fourAtOnceAndTheFifthFollowsHalfASecondAfterAPlaceFrees()
    {
        // The last argument makes them loading toasts, which stay until dismissed. No place can
        // then free itself, and the half second measured below starts with the tap alone.
        for (int i = 1; i <= 5; ++i)
            ContainerManager::showHUD(QStringLiteral("toast %1").arg(i), std::nullopt, {}, true);
        // Actions arrive over several turns when the machine is slow; the waiting one comes last.
        QTRY_COMPARE(container()->queueHandler().tempQueue().size(), 1);
        QCOMPARE(container()->shownViews().size(), 4);
        // Created after the first four have appeared, so the one signal it can receive is the
        // fifth toast's.
        QSignalSpy appeared(container(), &OverlayContainer::viewAppeared);
        QElapsedTimer clock;
        // Started before the click: the measured time can come out slightly long but not short,
        // which keeps the lower bound of 500 ms valid.
        clock.start();
        QTest::mouseClick(container()->shownViews().first(), Qt::LeftButton); // a tap dismisses it
        // Checked without waiting: the tapped toast has left the list already, and "toast 5" has
        // not taken its place yet.
        QCOMPARE(titles(container()), (QStringList{"toast 2", "toast 3", "toast 4"}));
        QVERIFY(appeared.wait(3000));
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        // The newcomer is appended after the three that stayed, so the list keeps the order of
        // arrival.
        QCOMPARE(titles(container()), (QStringList{"toast 2", "toast 3", "toast 4", "toast 5"}));
    }

    void toastGoesAfterItsDelayLoadingOneStays()
    {
        // The spy and the clock both start before the toasts are shown, so a disappearance cannot
        // be missed and the 2500 ms bound is not measured short.
        QSignalSpy gone(container(), &OverlayContainer::viewDisappeared);
        QElapsedTimer clock;
        clock.start();
        ContainerManager::showHUD(QStringLiteral("⏳ uploading"), std::nullopt, {}, true);
        ContainerManager::showHUD(QStringLiteral("✅ 完成")); // the usual 2.5 s
        QTRY_COMPARE(container()->shownViews().size(), 2);
        QVERIFY(gone.wait(15000)); // due after 2.5 s; a loaded machine may take much longer
        QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(titles(container()), QStringList{"⏳ uploading"});
        // The loading toast came first, yet it outlives the other. The extra 300 ms show that it
        // does not follow shortly after.
        QTest::qWait(300);
        QCOMPARE(titles(container()), QStringList{"⏳ uploading"});
        ContainerManager::dismissAllHUD();
        QTRY_VERIFY(container()->shownViews().isEmpty());
    }

    // The expected lists spell out the rule: the two fixed names first, then the extra name even
    // if it repeats one of them, then the current name unless it is in the list already. With
    // "AppContainer" as both extra and current, the extra adds a second "AppContainer" and the
    // current adds nothing, which gives three entries.
    void dismissAllHUDNamesItsContainersInOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("extra"); // empty: none
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a sheet up") << "SHEET" << "" << QStringList{"AppContainer", "AppContainerSheetID", "SHEET"};
        QTest::newRow("extra listed twice") << "AppContainer" << "AppContainer"
                                            << QStringList{"AppContainer", "AppContainerSheetID", "AppContainer"};
        QTest::newRow("current already listed") << "AppContainerSheetID" << "EXTRA"
                                                << QStringList{"AppContainer", "AppContainerSheetID", "EXTRA"};
        QTest::newRow("extra and current") << "SHEET" << "EXTRA"
                                           << QStringList{"AppContainer", "AppContainerSheetID", "EXTRA", "SHEET"};
    }
    void dismissAllHUDNamesItsContainersInOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, extra);
        QFETCH(QStringList, expected);
        m_window.reset(); // stand-ins take every name
        auto &manager = ContainerManager::shared();
        QStringList received;
        QList<std::shared_ptr<ContainerActionChannel::Subscription>> subs;
        // Each name is turned into its own QString and captured by value, so a handler still knows
        // its name after the loop. All handlers append to one list, which therefore records the
        // order across containers.
        for (const QString name : {"AppContainer", "AppContainerSheetID", "EXTRA", "SHEET"})
            subs << manager.registerContainer(name)->subscribe([&received, name](const OverlayContainerAction &a) {
                QCOMPARE(a.kind, OverlayContainerAction::Kind::dismissAll);
                QVERIFY(a.animated);
                received << name;
            });
        setCurrentHUDContainerName(current);
        // An empty cell in the table stands for no extra name and is passed as nullopt, not as an
        // empty string.
        ContainerManager::dismissAllHUD(extra.isEmpty() ? std::nullopt : std::optional(extra));
        // The handlers run later, when the event loop turns. If the name were read only then,
        // "LATER" would replace the current name and "SHEET" would be missing from the result.
        setCurrentHUDContainerName(QStringLiteral("LATER")); // taken at the call on the GUI thread
        QTRY_COMPARE(received, expected);
        for (const QString name : {"AppContainer", "AppContainerSheetID", "EXTRA", "SHEET"})
            manager.removeContainer(name);
    }

    void orderOfShowAndDismissAll()
    {
        // From the GUI thread: shown, then cleared.
        QSignalSpy appeared(container(), &OverlayContainer::viewAppeared);
        ContainerManager::showHUD(QStringLiteral("gone"), std::nullopt, {}, true);
        ContainerManager::dismissAllHUD();
        // Nothing is expected to remain, so there is no state to wait for; a fixed 50 ms lets both
        // actions run.
        QTest::qWait(50);
        // One appearance proves that the toast was shown and then cleared. An empty container
        // alone would also fit a toast that was dropped.
        QCOMPARE(appeared.size(), 1);
        QVERIFY(container()->shownViews().isEmpty());

        // From one worker: the same order.
        onWorker([] {
            ContainerManager::showHUD(QStringLiteral("gone too"), std::nullopt, {}, true);
            ContainerManager::dismissAllHUD();
        });
        // The spy still holds the first toast's signal, so the second one brings the count to 2.
        QTRY_COMPARE(appeared.size(), 2);
        QTest::qWait(50);
        QVERIFY(container()->shownViews().isEmpty());

        // A worker's toast still on its way when the GUI thread clears: it comes after the clearing.
        onWorker([] { ContainerManager::showHUD(QStringLiteral("stays"), std::nullopt, {}, true); });
        // onWorker has returned, but the worker's action is still queued because this thread has
        // not turned its loop. The dismissal made here takes effect ahead of it, so the toast
        // survives.
        ContainerManager::dismissAllHUD();
        QTRY_COMPARE(titles(container()), QStringList{"stays"});
    }

    void kitToastsUseTheRealFront()
    {
        showKitToast(QStringLiteral("拷贝成功"));
        QTRY_COMPARE(titles(container()), QStringList{"拷贝成功"});
        auto *hud = qobject_cast<HUDView *>(container()->shownViews().first());
        // A toast given no second text has nullopt as its subtitle, not an empty string; the next
        // one shows the other case.
        QVERIFY(!hud->subTitle());
        installOverlayToastPresenter(); // again: harmless
        showKitToast(QStringLiteral("t"), QStringLiteral("s"));
        // The first toast is still up within its delay, so one more makes 2.
        QTRY_COMPARE(container()->shownViews().size(), 2);
        QCOMPARE(qobject_cast<HUDView *>(container()->shownViews().last())->subTitle(), std::optional<QString>("s"));
        dismissAllKitToasts(); // the service core's clearing reaches the real front too
        QTRY_VERIFY(container()->shownViews().isEmpty());
    }

    void toastReachesAContainerThatExists()
    {
        // The named container went (a sheet closed under a toast on its way): the main window shows it.
        setCurrentHUDContainerName(QStringLiteral("A-SHEET-THAT-CLOSED"));
        onWorker([] { ContainerManager::showHUD(QStringLiteral("still seen")); });
        QTRY_COMPARE(titles(container()), QStringList{"still seen"});
    }

    // One thread reads the name while the GUI thread changes it 20000 times. A half-written string
    // would match neither accepted form and be counted.
    void currentNameIsSafeAcrossThreads()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> bad{0};
        std::unique_ptr<QThread> reader(QThread::create([&] {
            // Mismatches are counted here and compared on the main thread after the join, because
            // a failed QVERIFY merely returns from the function it stands in and would not stop
            // the test.
            while (!stop) {
                const QString n = currentHUDContainerName();
                if (n != QLatin1String("AppContainer") && !n.startsWith(QLatin1String("SHEET-")))
                    ++bad;
            }
        }));
        reader->start();
        // Even turns set the main name and odd ones a sheet name, so the sequence begins
        // AppContainer, SHEET-1, AppContainer, SHEET-3. Names of different lengths make the stored
        // string change each time.
        for (int i = 0; i < 20000; ++i)
            setCurrentHUDContainerName(i % 2 ? QStringLiteral("SHEET-%1").arg(i) : hudContainerName());
        stop = true;
        QVERIFY(reader->wait(5000));
        QCOMPARE(bad.load(), 0);
        setCurrentHUDContainerName(hudContainerName());
    }

    void cardSizes()
    {
        const HUDImageInfo none;
        HUDView title(QStringLiteral("✅ 完成"), std::nullopt, none);
        HUDView withSubtitle(QStringLiteral("✅ 完成"), QStringLiteral("second line"), none);
        HUDView withIcon(QStringLiteral("✅ 完成"), std::nullopt, HUDImageInfo{checkIcon(), std::nullopt});
        // The view is given the height it asks for at that width before cardRect is read, so the
        // rectangle belongs to a laid-out card.
        const auto card = [](HUDView &v, int width) {
            v.resize(width, v.heightForWidth(width));
            return v.cardRect();
        };
        const QRect plain = card(title, title.sizeHint().width());
        QCOMPARE(plain.height(), 50); // one line stays at the minimum
        QVERIFY(card(withSubtitle, withSubtitle.sizeHint().width()).height() > plain.height()); // a second line
        // The text is the same in both views, so the difference is what the icon adds: 36.
        QCOMPARE(withIcon.sizeHint().width() - title.sizeHint().width(), 20 + 16);

        // A long title wraps, centred, and the card grows.
        HUDView longTitle(QStringLiteral("❌ ") + QString(60, QChar(0x56FE)), std::nullopt, none);
        const int wide = longTitle.sizeHint().width();
        // The view is 5 wider than its card on either side, so a title too long for one line gives
        // the maximum card width plus 10.
        QCOMPARE(wide - 2 * 5, HUDView::maximumCardWidth);
        // At a width of 240 the same 60 characters need more lines than at the full width, so the
        // height has to grow.
        QVERIFY(longTitle.heightForWidth(240) > longTitle.heightForWidth(wide));
        QCOMPARE(longTitle.title(), QStringLiteral("❌ ") + QString(60, QChar(0x56FE)));
    }

    // A card is drawn once and copied on later paints: after the look changes it is the card a
    // fresh toast draws in that look, never the one from before.
    void cardFollowsTheLook_data()
    {
        QTest::addColumn<bool>("fromDark");
        QTest::addColumn<bool>("toDark");
        QTest::newRow("light to dark") << false << true;
        QTest::newRow("dark to light") << true << false;
        // Both flags are equal here, which tells the test to change the font instead of the
        // palette.
        QTest::newRow("new face") << false << false;
    }
    void cardFollowsTheLook()
    {
        QFETCH(bool, fromDark);
        QFETCH(bool, toDark);
        // Only the background and text roles differ between the two looks; the rest of the palette
        // keeps its defaults.
        const auto look = [](bool dark) {
            QPalette palette;
            palette.setColor(QPalette::Window, dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xF2, 0xF2, 0xF7));
            palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
            return palette;
        };
        const HUDImageInfo icon{checkIcon(), std::nullopt};
        const auto toast = [&](bool dark) {
            auto view = std::make_unique<HUDView>(QStringLiteral("✅ 完成"), QStringLiteral("second line"), icon);
            view->setPalette(look(dark));
            // Both views get the size their hint asks for, so the grabbed pictures have equal
            // dimensions and can be compared pixel by pixel.
            view->resize(view->sizeHint().width(), view->heightForWidth(view->sizeHint().width()));
            return view;
        };
        std::unique_ptr<HUDView> shown = toast(fromDark);
        // This grab paints the view once, so a card in the old look already exists when the
        // palette or font changes.
        const QImage before = shown->grab().toImage();
        shown->setPalette(look(toDark));
        std::unique_ptr<HUDView> fresh = toast(toDark);
        if (fromDark == toDark) { // a new face, at the same look
            QFont slanted = shown->font();
            slanted.setItalic(true);
            shown->setFont(slanted);
            fresh->setFont(slanted);
        }
        const QImage after = shown->grab().toImage();
        // Two checks are needed. Equality with a fresh toast shows that the new look is right, and
        // the difference from the first grab shows that the look changed visibly, without which
        // equality would prove nothing.
        QCOMPARE(after, fresh->grab().toImage());
        QVERIFY(after != before);
    }

    void appToastModelDefaultsAndIdentity()
    {
        const AppToastModel plain(true, AppToastViewStyle(QStringLiteral("拷贝成功")));
        QCOMPARE(plain.dismissAfter(), std::optional(2.0));
        // The style id is the title followed by the loading flag: "拷贝成功" and false here, and just
        // "true" for the loading style without a title.
        QCOMPARE(plain.style().id(), QStringLiteral("拷贝成功false"));
        QVERIFY(plain.id().startsWith(QStringLiteral("true")));
        // The model id ends in the delay and the last flag. A missing delay is written as 0.0, so
        // the loading model ends in "0.0false".
        QVERIFY(plain.id().endsWith(QStringLiteral("2.0true")));
        const AppToastModel loading(false, AppToastViewStyle(std::nullopt, true), std::nullopt, false);
        QCOMPARE(loading.dismissAfter(), std::nullopt);
        QCOMPARE(loading.style().id(), QStringLiteral("true"));
        QVERIFY(loading.id().startsWith(QStringLiteral("false")) && loading.id().endsWith(QStringLiteral("0.0false")));
        // An explicit delay of 2.0 equals the default, so the two models count as the same
        // although they were built separately.
        QVERIFY(plain.sameAs(AppToastModel(true, AppToastViewStyle(QStringLiteral("拷贝成功")), 2.0)));
        QVERIFY(!plain.sameAs(loading));
        const QImage image(4, 4, QImage::Format_ARGB32);
        // Pictures are compared by identity, not by pixels: two handles to one QImage are equal,
        // while copy() makes a deep copy that is not, even with the same content.
        QVERIFY(AppToastViewStyle({}, {}, image) == AppToastViewStyle({}, {}, image));
        QVERIFY(!(AppToastViewStyle({}, {}, image) == AppToastViewStyle({}, {}, image.copy())));
    }

    void screenshotOfAToast()
    {
        ContainerManager::showHUD(QStringLiteral("✅ 拷贝成功 🎉"), QStringLiteral("图秀 Tovix · 表情 😀🚀"), checkIcon(),
                                  true);
        // Both are loading toasts, so neither can time out before the window is grabbed.
        ContainerManager::showHUD(QStringLiteral("❌ 图片未检测到人脸"), std::nullopt, {}, true);
        QTRY_COMPARE(container()->shownViews().size(), 2);
        auto *hud = qobject_cast<HUDView *>(container()->shownViews().first());
        QVERIFY(hud->cardRect().height() >= 50);
        QVERIFY(hud->cardRect().width() < m_window->width());
        const QImage shot = m_window->grab().toImage();
        const QString path = testOutputDir() + QStringLiteral("/toast.png");
        QVERIFY(shot.save(path));
        qInfo().noquote() << "screenshot:" << path;
        // The card is drawn where it stands: its middle is not the window's background.
        const QPoint middle = hud->mapTo(m_window.get(), hud->cardRect().topLeft() + QPoint(6, hud->cardRect().height() / 2));
        // The grab is in device pixels while mapTo gives logical ones, so the point is scaled: at
        // a ratio of 2, (100, 60) reads pixel (200, 120). The point lies 6 in from the card's left
        // edge, at half its height.
        QVERIFY(shot.pixelColor(middle * shot.devicePixelRatio()) != m_window->palette().color(QPalette::Window));
    }

    void manyToastsFromFourThreadsNeverStallTheGuiThread()
    {
        // The GUI thread's turns are timed by a fast timer while the toasts are queued and then
        // while the first of them are shown, with their real animations: neither may hold the
        // thread for long.
        ContainerAnimation::setDurationScale(1);
        auto quiet = std::make_unique<LogCapture>(); // a thousand "HUD:" lines would time the terminal
        // This turns the event loop for 200 ms before the meter exists, so the cost of the first
        // frames stays out of its figures.
        StallMeter::run(200); // the window's own first frames are not the toasts'
        StallMeter meter;
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([t] {
                for (int i = 0; i < 250; ++i)
                    ContainerManager::showHUD(QStringLiteral("%1/%2").arg(t).arg(i), std::nullopt, {}, true);
            });
        for (auto *t : threads)
            t->start();
        // The GUI thread has to keep turning its loop here, since it is what moves the workers'
        // toasts into the queues. The two queues together must reach 4 × 250 = 1000.
        const bool queued = StallMeter::runUntil([&] {
            const auto &h = container()->queueHandler();
            return h.mainQueue().size() + h.tempQueue().size() == 1000;
        }, 20000);
        for (auto *t : threads) {
            // A QThread must have finished before it is deleted. The threads are joined before the
            // queue result is checked, so a timeout there does not leave them running.
            QVERIFY(t->wait(5000));
            delete t;
        }
        QVERIFY(queued);
        // Four places are taken, so 1000 - 4 = 996 toasts wait.
        QCOMPARE(container()->queueHandler().tempQueue().size(), qsizetype(996));
        QCOMPARE(container()->shownViews().size(), 4);
        // Read before the animations run, so this figure covers the queueing alone; the meter goes
        // on measuring.
        const double worstQueued = meter.worstMs();
        // Shown: the first four slide in and their spinners turn (loading toasts stay).
        StallMeter::run(2000);
        meter.stop();
        ContainerAnimation::setDurationScale(0);
        QCOMPARE(container()->shownViews().size(), 4);
        QCOMPARE(quiet->linesStartingWith(QStringLiteral("HUD:")).size(), 1000);
        // The capture ends here so that the summary below is printed and not swallowed with the
        // thousand lines.
        quiet.reset();
        qInfo("worst GUI-thread stall: %.2f ms while 1000 toasts were queued, %.2f ms with them shown "
              "(90th percentile %.2f ms over %zu ticks; the thread ran at most %.2f ms of a gap)",
              worstQueued, meter.worstMs(), meter.percentileMs(0.9), meter.samples(), meter.worstBusyMs());
        QVERIFY2(meter.worstMs() < 100, qPrintable(QString::number(meter.worstMs()))); // loose: a loaded machine
    }
};

TOVIX_OVERLAY_TEST_MAIN(tst_Toasts)
#include "tst_Toasts.moc"
