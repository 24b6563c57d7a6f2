/*
 * Starts a local service, fills it with extra templates and portraits, and saves PNG pictures of
 * the main window drawn from that data. initTestCase prepares what the tests share: settings
 * folders, the service and its address, the extra data and the page registration. Each test then
 * builds its own MainWindow and hands it to newTaskPage, which sets language and appearance,
 * routes to the page and polls until its pictures are in. Those settings and the route live in
 * process-wide singletons, so they are set again for every shot. The tests check loading and
 * saving, not pixels.
 */
#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/FaceSwapPages.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/ImageUploadView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/ThreeStore.h"
#include "app/faceswap/PreviewPictureCard.h"
#include "language/ColorSchemeSettings.h"
#include "language/Localized.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"

#include "FaceSwapTestSupport.h"
#include "NewTaskPageSupport.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

// Pictures of the real window on the new-task page, a template chosen so the preview shows the
// pair, in light and dark, Chinese and English (run under xvfb-run for the desktop's own
// rendering); and one with the delete question up. For a look by eye.
class tst_NewTaskScreenshots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    SignedInService m_service;

    static QString shotPath(const QString &name)
    {
        // The folder lies under the working directory, not the temporary home, so the pictures
        // outlast the run. mkpath also succeeds when the folder is already there.
        QDir dir = QDir::current();
        dir.mkpath(QStringLiteral("faceswap-screenshots"));
        return dir.filePath(QStringLiteral("faceswap-screenshots/") + name);
    }
    // The window on the new-task page with its first grid's pictures in, in a scheme and language.
    static CreateNewTaskView *newTaskPage(MainWindow &window, bool dark, bool english)
    {
        // Both settings outlast a window, so they are set on every call. After the "dark-en" row,
        // deleteQuestionShot passes false for both and is back to light Chinese.
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark
                                                                 : ColorSchemeAppearance::light);
        // Each shot has a window of its own, which opens on the new-task page as the first one did.
        AppPageManager::shared().threeStore().setContentID(std::nullopt);
        AppPageManager::shared().threeStore().setDetailID(std::nullopt);
        AppPageManager::shared().threeStore().setContentID(AppPage(AppPage::Kind::createNew));
        window.resize(1600, 900);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // Looked up anew each round, since the page may not exist yet and no pointer should be
            // kept across the events that qWait runs.
            auto *page = window.findChild<CreateNewTaskView *>();
            TempletGridViewMac *grid = page ? page->templatePager()->currentGrid() : nullptr;
            // The size test comes first, so that cell 5 here and cell 2, which shots() clicks, are
            // sure to exist. A page index of 0 or more means the portrait strip has settled on a
            // page.
            if (grid && grid->jins().size() >= 8 && !grid->isFetching() && grid->mosaic()->hasPicture(0)
                && grid->mosaic()->hasPicture(5) && page->avatarPager()->selectedPageIndex() >= 0)
                return page;
            QTest::qWait(20);
        }
        // A timeout is reported as null because QVERIFY returns without a value and so cannot be
        // used in this function; the callers check the pointer.
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each variable gets a folder of its own name inside the temporary home. This runs before
        // initialise(), so that start-up does not touch the user's own settings and caches.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.process().originText().toUtf8());
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        NetworkAPIInteractor::shared().setBaseURL(m_service.process().originText());
        // A fuller category and a few more portraits than the seed has.
        const auto seeded = awaitTask(NetworkAPIInteractor::shared().getJINListByCategory(0, 10, QStringLiteral("海滩")));
        // The modulo in the upload loop needs a non-empty picture list, so an empty seed has to
        // stop the run here.
        QVERIFY(seeded && *seeded && (*seeded)->data && !(*seeded)->data->empty());
        QStringList pictures;
        // All addresses are gathered before the first upload, so the uploads reuse seeded pictures
        // and never each other's.
        for (const char *name : {"海滩", "城市夜景", "Sci-Fi & Space+"}) {
            const auto page = awaitTask(NetworkAPIInteractor::shared().getJINListByCategory(0, 10, QString::fromUtf8(name)));
            for (const JIN_Model &m : *(*page)->data)
                pictures << m.image_url->toString();
        }
        // Twelve more templates in the first category take its grid past the eight that
        // newTaskPage waits for. The index wraps round: with seven addresses, the upload at i = 7
        // uses the first one again.
        for (int i = 0; i < 12; ++i) {
            const auto added = awaitTask(
                NetworkAPIInteractor::shared().uploadNewJIN(QStringLiteral("海滩"), pictures.at(i % pictures.size())));
            QVERIFY(added && *added);
        }
        for (int i = 0; i < 3; ++i) {
            const auto added = awaitTask(
                NetworkAPIInteractor::shared().uploadAvatarBody(pictures.at(i), NetworkAPIUploadAvatarBodyType::Avatar));
            QVERIFY(added && *added);
        }
        // The tests look for CreateNewTaskView inside a MainWindow, so the pages are registered
        // before the first window is built.
        registerFaceSwapPages(PageRegistry::shared());
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("english");
        QTest::newRow("light-zh") << false << false;
        QTest::newRow("dark-zh") << true << false;
        QTest::newRow("light-en") << false << true;
        QTest::newRow("dark-en") << true << true;
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        MainWindow window;
        CreateNewTaskView *page = newTaskPage(window, dark, english);
        QVERIFY(page);
        TempletGridViewMac *grid = page->templatePager()->currentGrid();
        // Only the template needs a click; the portrait strip has already chosen its first
        // portrait by itself.
        clickCell(grid, 2);
        auto *preview = window.findChild<PreviewNewTaskView *>();
        QVERIFY(preview);
        // The preview loads its pictures separately from the grid, so they get ten seconds instead
        // of the five that QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(preview->templateCard()->showsPicture() && preview->portraitCard()->showsPicture(),
                                 10000);
        QTRY_VERIFY(page->statusBar()->templateSlot()->imageView()->showsPicture());
        QTest::qWait(500); // the fades
        const QString path = shotPath(QStringLiteral("newtask-%1-%2.png").arg(dark ? "dark" : "light", english ? "en" : "zh"));
        QVERIFY(window.grab().toImage().save(path));
        qInfo() << "wrote" << path;
    }

    void deleteQuestionShot()
    {
        MainWindow window;
        CreateNewTaskView *page = newTaskPage(window, false, false);
        QVERIFY(page);
        UserAvatarPagingScrollview *portraits = page->avatarPager();
        // page(0) can be null until the portraits load, so it is tested first, again in each round
        // of the wait.
        QTRY_VERIFY(portraits->page(0) && portraits->page(0)->showsPicture());
        portraits->requestDelete(0);
        QMessageBox *question = deleteQuestion(&window);
        QVERIFY(question);
        QTest::qWait(300);
        // The question is a window of its own: laid over the window's picture where it stands.
        QImage shot = window.grab().toImage();
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&shot);
            const QPoint at = question->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
            // Clamping keeps the question wholly inside the picture: a 400 wide box over a 1600
            // wide window gets an x from 0 to 1200. The inner max covers a box larger than the
            // window, because std::clamp needs a lower bound that does not exceed the upper one.
            const QPoint inside(std::clamp(at.x(), 0, std::max(0, window.width() - question->width())),
                                std::clamp(at.y(), 0, std::max(0, window.height() - question->height())));
            p.drawPixmap(inside, question->grab());
        }
        const QString path = shotPath(QStringLiteral("newtask-delete-question-light-zh.png"));
        QVERIFY(shot.save(path));
        qInfo() << "wrote" << path;
        // Answered only after the picture is taken, and with the choice that deletes nothing, so
        // no question is left open when the window goes.
        answer(question, localized(QStringLiteral("取消")));
    }
};

QTEST_MAIN(tst_NewTaskScreenshots)
#include "tst_NewTaskScreenshots.moc"
