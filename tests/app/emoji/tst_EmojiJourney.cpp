#include "app/emoji/CoerImage.h"
#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/CreateNewEmoji.h"
#include "app/emoji/EmojiDetail.h"
#include "app/emoji/EmojiListView.h"
#include "app/emoji/EmojiStateViews.h"
#include "app/emoji/PublicEmojiGridView.h"
#include "app/shell/ThreeStore.h"
#include "UIKit/LoadMoreView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "platform/ImageSaver.h"

#include "UIKit/RemoteImageView.h"
#include "app/faceswap/StatuBarIconImageView.h"

#include "FaceSwapTestSupport.h"

#include <QApplication>

#include <cstdio>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrlQuery>

// The sticker pages against the local service: a prompt followed to "Done" on the list, the sticker
// saved with and without its background, the community grid, and each failure's one toast.
class tst_EmojiJourney : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    QTemporaryDir m_files;
    SignedInService m_service;

    static EmojiTaskRow *rowWithPrompt(EmojiListView &list, const QString &prompt)
    {
        for (EmojiTaskRow *row : list.rows())
            if (row->task().RawPrompt == prompt)
                return row;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("XDG_CACHE_HOME", m_files.filePath(QStringLiteral("cache")).toUtf8());
        LogCapture::install();
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }
    void init()
    {
        QVERIFY(m_service.probe().clearFaults());
        LogCapture::clear();
    }

    // Empty: one toast, nothing sent. Spaces are a prompt. Two Returns: one task.
    void promptEntry()
    {
        CreateNewEmoji page;
        page.resize(600, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const qsizetype before = m_service.recorded();
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        QCOMPARE(LogCapture::toasts(), QStringList{QStringLiteral("⚠️") + localized(QStringLiteral("input_empty"))});
        QVERIFY(!page.isUploading());

        QVERIFY(m_service.probe().setFaults({{"latencyMs", 300}}));
        LogCapture::clear();
        page.promptField()->setText(QStringLiteral("一只戴墨镜的柴犬")); // typed through an input method
        QTest::keyClick(page.promptField(), Qt::Key_Return);
        QVERIFY(page.isUploading());
        QVERIFY(!page.promptField()->isEnabled());
        page.submitPrompt(); // a second submit while the first runs
        QTRY_VERIFY_WITH_TIMEOUT(!page.isUploading(), 10000);
        QCOMPARE(m_service.probe().requests(QStringLiteral("/createEmoji")).size(), 1);
        QCOMPARE(m_service.probe().last(QStringLiteral("/createEmoji")).value("json").toObject().value("prompt").toString(),
                 QStringLiteral("一只戴墨镜的柴犬"));
        const QStringList toasts = waitForToasts(2);
        QCOMPARE(toasts.size(), 2);
        QCOMPARE(toasts.at(1), localized(QStringLiteral("emoji_task_end")));
        QCOMPARE(page.promptField()->text(), QStringLiteral("一只戴墨镜的柴犬"));
        QVERIFY(LogCapture::lines().join('\n').contains(QStringLiteral("用户完成输入")));
        QCOMPARE(m_service.pathsSince(before).count(QStringLiteral("/createEmoji")), 1);
    }

    // The faces grow with the page up to their tallest, the one drawn ahead; a page of another
    // height never gets a picture kept for another.
    void illustrationFollowsHeight()
    {
        CreateNewEmoji::prepareAhead();
        CreateNewEmoji page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *faces = page.findChild<QLabel *>(QStringLiteral("emojiFamily"));
        QVERIFY(faces);
        for (const auto &[pageHeight, facesHeight] : {std::pair{480, 120}, {900, 160}, {1200, 160}, {480, 120}}) {
            page.resize(600, pageHeight);
            QCoreApplication::processEvents();
            QCOMPARE(page.height(), pageHeight);
            const QPixmap shown = faces->pixmap();
            QCOMPARE(shown.deviceIndependentSize().height(), qreal(facesHeight));
            QCOMPARE(shown.devicePixelRatio(), page.devicePixelRatioF());
            QVERIFY(shown.deviceIndependentSize().width() > 2.5 * facesHeight); // five faces side by side
        }
    }

    // Every failure of the request: one toast, the prompt kept, the page usable again.
    void promptFailures_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::newRow("server error") << QJsonObject{{"errorRate", 1}, {"faultPaths", QJsonArray{"/createEmoji"}}};
        QTest::newRow("dropped") << QJsonObject{{"dropRate", 1}, {"faultPaths", QJsonArray{"/createEmoji"}}};
        QTest::newRow("expired sign-in") << QJsonObject{{"expireTokens", true}};
    }
    void promptFailures()
    {
        QFETCH(QJsonObject, faults);
        CreateNewEmoji page;
        page.show();
        QVERIFY(m_service.probe().setFaults(faults));
        page.promptField()->setText(QStringLiteral("rainy day frog"));
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page.isUploading(), 15000);
        QTest::qWait(200); // no late second toast
        QCOMPARE(LogCapture::toasts().size(), 1);
        QVERIFY(!LogCapture::toasts().constFirst().isEmpty());
        QCOMPARE(page.promptField()->text(), QStringLiteral("rainy day frog"));
        QVERIFY(page.submitButton()->isEnabled());
    }

    // The new task on the list, refreshed with F5 until the service says "Done".
    void listFollowsTaskToDone()
    {
        // Queued until the list has shown it so, however long that takes on this machine; the later
        // stages are set off below.
        QVERIFY(m_service.probe().setFaults({{"emojiDelayMs", 600000}}));
        const QString prompt = QStringLiteral("跳舞的企鹅");
        QElapsedTimer sinceSubmit;
        sinceSubmit.start();
        qint64 madeBy = 0; // the task's age is at least sinceSubmit.elapsed() - madeBy, at most sinceSubmit.elapsed()
        {
            CreateNewEmoji page;
            page.promptField()->setText(prompt);
            page.submitPrompt();
            QTRY_VERIFY_WITH_TIMEOUT(!page.isUploading(), 10000);
            madeBy = sinceSubmit.elapsed();
        }
        CreateEmojiTaskViewModel model;
        ThreeStore store;
        EmojiListView list(model, store);
        list.resize(420, 600);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(rowWithPrompt(list, prompt), 10000);
        // A short first page leaves the footer in sight: it asks once more and ends the list.
        QTRY_COMPARE_WITH_TIMEOUT(list.footer()->loadingState(), LoadingMoreStatus::noMore, 5000);
        QList<EmojiTaskStatus> seen{rowWithPrompt(list, prompt)->stateTag()->status()};
        QCOMPARE(seen.first(), EmojiTaskStatus::InQueue);
        QCOMPARE(rowWithPrompt(list, prompt)->stateTag()->text(), localized(QStringLiteral("排队中")));
        // F5 until the row shows another status than the last one seen.
        auto refreshUntilChanged = [&] {
            QDeadlineTimer deadline(15000);
            while (!deadline.hasExpired()) {
                QTest::qWait(250);
                QTest::keyClick(&list, Qt::Key_F5);
                QTest::qWait(100);
                const EmojiTaskStatus now = rowWithPrompt(list, prompt)->stateTag()->status();
                if (now != seen.last()) {
                    seen << now;
                    return;
                }
            }
        };
        // The service removes the background from a third of the delay on and is done at the delay.
        // Three times the task's least age puts it there, with five seconds left for the refresh.
        QTRY_VERIFY_WITH_TIMEOUT(2 * sinceSubmit.elapsed() - 3 * madeBy >= 5000, 30000);
        QVERIFY(m_service.probe().setFaults({{"emojiDelayMs", 3 * (sinceSubmit.elapsed() - madeBy)}}));
        refreshUntilChanged();
        QVERIFY(m_service.probe().setFaults({{"emojiDelayMs", 0}}));
        refreshUntilChanged();
        QCOMPARE(seen, (QList<EmojiTaskStatus>{EmojiTaskStatus::InQueue, EmojiTaskStatus::RemovingBKG, EmojiTaskStatus::Done}));
        // The thumbnail is the no-background picture's "/thumbnail" variant, and it arrives.
        EmojiTaskRow *row = rowWithPrompt(list, prompt);
        QVERIFY(row->thumbnail()->url().path().endsWith(QStringLiteral("/thumbnail")));
        QTRY_COMPARE_WITH_TIMEOUT(row->thumbnail()->state(), RemoteImageView::State::Loaded, 10000);
        // A click opens it.
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(store.detailID() && store.detailID()->kind() == AppPage::Kind::emojiDetail);
        QCOMPARE(store.detailID()->emojiTask()->RawPrompt, prompt);
        QTRY_VERIFY(row->isSelected());
    }

    // The sticker page: refreshed once; no-background PNG keeps its alpha, JPEG is flattened.
    void stickerSavedWithAndWithoutBackground()
    {
        QVERIFY(m_service.probe().setFaults({{"emojiDelayMs", 0}}));
        CreateEmojiTaskViewModel model;
        auto first = model.fetchTasks(0, false, 25);
        QCoro::waitFor(first);
        QVERIFY(!model.tasks().isEmpty());
        // An old copy of the first task: the page's refresh brings the finished record.
        EmojiTask stale = model.tasks().first();
        stale.TaskStatus = EmojiTaskStatus::InQueue;
        stale.OutputURL.reset();
        stale.OutputNoBkgURL.reset();
        model.setTasks({stale});
        const qsizetype before = m_service.recorded();
        EmojiDetail page(stale, model);
        page.resize(520, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE_WITH_TIMEOUT(page.task().TaskStatus, EmojiTaskStatus::Done, 10000);
        QCOMPARE(model.tasks().first().TaskStatus, EmojiTaskStatus::Done);
        QCOMPARE(m_service.pathsSince(before).count(QStringLiteral("/emojiInfo")), 1);
        QVERIFY(page.stateTag()->isVisible());
        QVERIFY(!page.statusBar()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(page.noBackgroundImage()->result(), CoerImage::Result::success, 10000);
        QVERIFY(page.saveNoBackgroundButton()->isVisible());
        // Every widget of the page is drawn by the app's own style: a style sheet on the page would
        // have each of them styled again whenever the page is built.
        for (const QWidget *widget : page.findChildren<QWidget *>())
            QVERIFY2(widget->style() == QApplication::style(), widget->metaObject()->className());

        QStringList proposed;
        QString target;
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &request) {
            proposed << request.proposedName;
            return target;
        });
        target = m_files.filePath(QStringLiteral("sticker.png"));
        QTest::mouseClick(page.saveNoBackgroundButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
        QImage png(target);
        QVERIFY(png.hasAlphaChannel());
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0); // the corner is cut out
        target = m_files.filePath(QStringLiteral("sticker.jpg"));
        QTest::mouseClick(page.saveNoBackgroundButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
        QImageReader jpeg(target);
        QCOMPARE(jpeg.format(), QByteArray("jpeg"));
        const QImage flat = jpeg.read();
        QVERIFY(!flat.hasAlphaChannel());
        QVERIFY(qGray(flat.pixel(0, 0)) > 240); // on white, not black
        target = m_files.filePath(QStringLiteral("with-background.png"));
        QTest::mouseClick(page.saveBackgroundButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 10000);
        const QImage withBackground(target);
        QCOMPARE(qAlpha(withBackground.pixel(withBackground.rect().center())), 255);
        ImageSaver::setSaveDialogHook({});
        QCOMPARE(proposed, (QStringList{stale.ID + "_no_bkg", stale.ID + "_no_bkg", stale.ID + "_bkg"}));
    }

    // A failed task shows its error in place of the pictures; a missing picture gives its toast.
    void failedStickerShowsError()
    {
        EmojiTask task;
        task.RawPrompt = QStringLiteral("nothing");
        task.TaskStatus = EmojiTaskStatus::Failed;
        task.EmojiError = QStringLiteral("the prompt was rejected");
        CreateEmojiTaskViewModel model;
        EmojiDetail page(task, model);
        page.show();
        QVERIFY(page.errorLabel() && page.errorLabel()->isVisible());
        QVERIFY(!page.noBackgroundImage());
        QCOMPARE(page.stateTag()->status(), EmojiTaskStatus::Failed);
        EmojiTask missing;
        EmojiDetail empty(missing, model);
        empty.show();
        QTRY_COMPARE(empty.backgroundImage()->result(), CoerImage::Result::failed);
        QVERIFY(!empty.saveNoBackgroundButton()->isVisible());
        LogCapture::clear();
        QTest::mouseClick(empty.saveBackgroundButton(), Qt::LeftButton);
        QTRY_VERIFY(LogCapture::toasts().contains(QStringLiteral("❌ 不存在图片")));
    }

    // The community grid loads its first page of 100, and a click opens a sticker.
    void publicGrid()
    {
        CreateEmojiTaskViewModel model;
        ThreeStore store;
        const qsizetype before = m_service.recorded();
        PublicEmojiGridView grid(model, store);
        grid.resize(640, 480);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_VERIFY_WITH_TIMEOUT(!grid.cells().isEmpty(), 10000);
        QVERIFY(!grid.isShowingEmptyState());
        const QJsonObject request = m_service.probe().last(QStringLiteral("/publicEmojis"));
        const QUrlQuery query(request.value("query").toString());
        QCOMPARE(query.queryItemValue(QStringLiteral("offset")), QStringLiteral("0"));
        QCOMPARE(query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));
        QCOMPARE(m_service.pathsSince(before).count(QStringLiteral("/publicEmojis")), 1);
        QCOMPARE(grid.columnCount(), PublicEmojiGridView::adaptiveColumns(640 - 16, 90, 200, 8));
        CoerImage *cell = grid.cells().at(1);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(store.detailID() && store.detailID()->kind() == AppPage::Kind::emojiDetail);
        QCOMPARE(*store.detailID()->emojiTask(), model.publicTasks().at(1));
    }

    void adaptiveColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 50 << 1;
        QTest::newRow("one") << 187 << 1;
        QTest::newRow("two") << 188 << 2;
        QTest::newRow("six") << 6 * 90 + 5 * 8 << 6;
    }
    void adaptiveColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(PublicEmojiGridView::adaptiveColumns(width, 90, 200, 8), columns);
    }

    // A failed public load: the client's one toast and the empty state.
    void publicGridFailure()
    {
        QVERIFY(m_service.probe().setFaults({{"errorRate", 1}, {"faultPaths", QJsonArray{"/publicEmojis"}}}));
        CreateEmojiTaskViewModel model;
        ThreeStore store;
        PublicEmojiGridView grid(model, store);
        grid.show();
        QTRY_COMPARE_WITH_TIMEOUT(LogCapture::toasts().size(), 1, 10000);
        QTRY_VERIFY(grid.isShowingEmptyState());
    }

    // 100 stickers scrolled top to bottom: the worst gap of a 1 ms ticker (printed, loosely bounded).
    void publicGridScrollStall()
    {
        CreateEmojiTaskViewModel model;
        auto call = model.fetchPublicTasks(100);
        QCoro::waitFor(call);
        QVERIFY(!model.publicTasks().isEmpty());
        QList<EmojiTask> hundred;
        for (int i = 0; hundred.size() < 100; ++i) {
            EmojiTask task = model.publicTasks().at(i % model.publicTasks().size());
            task.ID = QStringLiteral("copy-%1").arg(i);
            hundred << task;
        }
        model.setPublicTasks(hundred);
        ThreeStore store;
        PublicEmojiGridView grid(model, store);
        grid.resize(700, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.cells().size(), 100);
        QTest::qWait(1500); // the pictures arrive
        qint64 worst = 0;
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, this, [&] {
            worst = std::max(worst, gap.restart());
        });
        QScrollBar *bar = grid.scrollArea()->verticalScrollBar();
        gap.start();
        ticker.start();
        for (int pass = 0; pass < 2; ++pass) {
            for (int v = 0; v <= bar->maximum(); v += 40) {
                bar->setValue(v);
                QTest::qWait(8);
            }
            for (int v = bar->maximum(); v >= 0; v -= 40) {
                bar->setValue(v);
                QTest::qWait(8);
            }
        }
        ticker.stop();
        std::printf("public grid of 100: worst GUI stall while scrolling %lld ms\n", qlonglong(worst));
        std::fflush(stdout);
        QVERIFY(worst < 1000);
    }
};

QTEST_MAIN(tst_EmojiJourney)
#include "tst_EmojiJourney.moc"
