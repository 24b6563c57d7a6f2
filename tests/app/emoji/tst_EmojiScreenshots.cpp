/*
 * Shows the sticker pages one after another for each data row and saves a grab of each window to
 * disk. One local service, started once, feeds all the rows, while a row's pages share one view
 * model. Their order matters: the community page loads the public tasks that the sticker page then
 * draws from. No pixels are compared, so a row fails only when a window, its data or a file does
 * not turn up.
 */
#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/CreateNewEmoji.h"
#include "app/emoji/EmojiDetail.h"
#include "app/emoji/EmojiListView.h"
#include "app/emoji/PublicEmojiGridView.h"
#include "app/shell/ThreeStore.h"

#include "UIKit/RemoteImageView.h"
#include "app/faceswap/StatuBarIconImageView.h"

#include "FaceSwapTestSupport.h"
#include "ScreenshotLooks.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

// Pictures of the three sticker pages and the sticker page, light and dark, Chinese and English,
// for a look by eye; the data come from the local service.
class tst_EmojiScreenshots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    SignedInService m_service;

    static QString path(const char *what, bool dark, bool chinese)
    {
        QDir dir = QDir::current();
        dir.mkpath(QStringLiteral("emoji-screenshots"));
        return dir.filePath(QStringLiteral("emoji-screenshots/") + ScreenshotLooks::fileName(what, dark, chinese));
    }
    static void shoot(QWidget &page, const QString &file)
    {
        QTest::qWait(600); // pictures and fades settle
        // A failed save marks the row as failed but returns only from here, so the row's later
        // pages are still shot.
        QVERIFY(page.grab().save(file));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        ScreenshotLooks::useAppLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // With no delay every task counts as done at once. Nothing clears the faults between rows,
        // so setting this once is enough.
        QVERIFY(m_service.probe().setFaults({{"emojiDelayMs", 0}}));
    }

    void shots_data()
    {
        ScreenshotLooks::addRows();
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        ScreenshotLooks::apply(dark, chinese);
        CreateEmojiTaskViewModel model;
        ThreeStore store;
        {
            CreateNewEmoji page;
            page.resize(560, 720);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // The prompt is only typed, never submitted, so the list below shows tasks the service
            // already has.
            page.promptField()->setText(chinese ? QStringLiteral("抱着咖啡的小猫") : QStringLiteral("a cat with a coffee"));
            shoot(page, path("create", dark, chinese));
        }
        {
            EmojiListView page(model, store);
            page.setAutoFillBackground(true);
            page.resize(420, 600);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTRY_VERIFY_WITH_TIMEOUT(!page.rows().isEmpty(), 10000);
            shoot(page, path("list", dark, chinese));
        }
        {
            PublicEmojiGridView page(model, store);
            page.setAutoFillBackground(true);
            page.resize(620, 520);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTRY_VERIFY_WITH_TIMEOUT(!page.cells().isEmpty(), 10000);
            // Cells exist before their pictures have loaded; with the wait in shoot() they get
            // 2100 ms.
            QTest::qWait(1500);
            shoot(page, path("community", dark, chinese));
        }
        {
            // first() needs a non-empty list: had no cells appeared above, the failed check would
            // already have left shots().
            EmojiDetail page(model.publicTasks().first(), model);
            page.resize(560, 1000);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTRY_VERIFY_WITH_TIMEOUT(page.noBackgroundImage()->result() == CoerImage::Result::success, 10000);
            QTest::qWait(1000);
            shoot(page, path("sticker", dark, chinese));
        }
    }
};

QTEST_MAIN(tst_EmojiScreenshots)
#include "tst_EmojiScreenshots.moc"
