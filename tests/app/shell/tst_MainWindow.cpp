#include "UIKit/NativeWebView.h"
#include "UIKit/WebEngineSetup.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/AirplaneLoadingLayer.h"
#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/AirplaneUploadingView.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/ThreeStore.h"
#include "app/shell/PageHost.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SettingsSheet.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "language/LanguageSettings.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/SheetHost.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kExpired = QStringLiteral("⚠️ 登录已过期，请重新登陆");

QStringList rowTitles(const MainWindow &window)
{
    QStringList titles;
    const QAbstractItemModel *model = window.splitView()->sidebarList()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        titles << model->index(r, 0).data().toString();
    return titles;
}

QString selectedRow(const MainWindow &window)
{
    const QModelIndexList rows = window.splitView()->sidebarList()->selectionModel()->selectedIndexes();
    return rows.size() == 1 ? rows.first().data().toString() : QString();
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject
{
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

// How far a fading layer is in: the opacity its picture is blended at.
qreal sheetOpacity(QWidget *sheet)
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(sheet->graphicsEffect());
    return effect ? effect->opacity() : -1;
}

} // namespace

// The real window against the local service, as a person starts and uses it.
class tst_MainWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    std::unique_ptr<ServiceProbe> m_probe;

    void settle() { QTest::qWait(FadingOverlay::fadeMs + 100); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_probe = std::make_unique<ServiceProbe>(m_service);
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.originText().toUtf8());

        // What main() does before it builds the window.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        TokenStore::shared().load();
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::shared().isLoaded(), 10000);
        // The login page is the account module's; a stand-in keeps the web engine out of this suite.
        AccountHooks::shared().setLoginPageBuilder(
            [](QWidget *parent) { return new QLabel(QStringLiteral("login page"), parent); });
    }
    void init()
    {
        QVERIFY(m_probe->clearFaults());
        AppHUDGlobalKeys::shared().resetSheet();
        GlobalKeys::shared().setShowSettings(false);
    }

    // Signed in: five rows, the new-task page chosen with its preview, and the refresh reaching the
    // service with the token; no web engine on the way.
    void signedInStart()
    {
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        MainUser::save(devUser());
        const int before = m_probe->requests(QStringLiteral("/user")).size();
        LogCapture::clear();

        MainWindow window;
        QSignalSpy refreshed(window.events(), &MainWindowEvents::launchRefreshFinished); // before it can end
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(rowTitles(window), QStringList({"新增换脸任务", "我的换脸任务", "创造Emoji", "我的Emoji任务", "Emoji社区"}));
        QCOMPARE(selectedRow(window), QStringLiteral("新增换脸任务"));
        QCOMPARE(window.splitView()->contentHost()->titleLabel()->text(), QStringLiteral("新增换脸任务"));
        QCOMPARE(window.splitView()->detailHost()->titleLabel()->text(), QStringLiteral("预览任务"));
        QVERIFY(!window.loginSheet()->isPresented());
        QVERIFY(window.splitView()->isEnabled());
        QTRY_VERIFY(!window.windowIcon().isNull()); // the logo follows the first frame
        QCOMPARE(window.windowIcon().availableSizes().size(), 4); // drawn ahead at each size the desktop asks for

        QVERIFY(refreshed.count() > 0 || refreshed.wait(15000));
        const QList<QJsonObject> users = m_probe->requests(QStringLiteral("/user"));
        QCOMPARE(users.size(), before + 1);
        QCOMPARE(users.last().value("auth").toString(), QStringLiteral("valid"));
        QVERIFY(!m_probe->requests(QStringLiteral("/extraSettings")).isEmpty());
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, QStringLiteral("Dev")); // merged
        QVERIFY(!webEngineLoaded()); // no web page yet: the engine is not even loaded
        QVERIFY(window.findChildren<NativeWebView *>().isEmpty());
        QVERIFY(windowToasts().isEmpty());
        QVERIFY(LogCapture::toasts().isEmpty());
    }

    void menuAndSize()
    {
        MainWindow window;
        const QList<QAction *> actions = window.menuBar()->actions().first()->menu()->actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0), window.aboutAction());
        QCOMPARE(actions.at(1)->text(), QStringLiteral("🚀检查更新…"));
        QVERIFY(actions.at(2)->isSeparator());
        QCOMPARE(actions.at(3), window.quitAction());
        QCOMPARE(window.quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy quit(window.quitAction(), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(quit.count(), 1);

        const QSize available = window.screen()->availableGeometry().size();
        QVERIFY(window.minimumWidth() <= available.width() && window.minimumHeight() <= available.height());
        QVERIFY(window.width() <= available.width() && window.height() <= available.height());
    }

    // Signed out: the login sheet covers the window at once, ignores Esc and close, and goes when a
    // user is stored; the window can still be quit.
    void signedOutStart()
    {
        MainUser::save({});
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LoginSheet *sheet = window.loginSheet();
        QVERIFY(sheet->isPresented());
        QVERIFY(sheet->isVisible());
        // Up from the window's first frame, with no fade in.
        QCOMPARE(sheetOpacity(sheet), 1.0);
        QCOMPARE(qobject_cast<QLabel *>(sheet->page())->text(), QStringLiteral("login page"));
        QVERIFY(sheet->card()->geometry().width() >= int(window.width() / LoginSheet::sizeDivisor) - 60);
        QVERIFY(!window.splitView()->isEnabled());

        QTest::keyClick(sheet, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!sheet->close());
        settle();
        QVERIFY(sheet->isPresented());
        QVERIFY(sheet->isVisible());
        QVERIFY(window.quitAction()->isEnabled());

        // A click on the dimmed window reaches nothing behind the sheet.
        QListView *list = window.splitView()->sidebarList();
        const QPoint row = list->viewport()->mapTo(&window, list->visualRect(list->model()->index(1, 0)).center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, row);
        QCOMPARE(AppPageManager::shared().threeStore().contentID(), AppPage(AppPage::Kind::createNew));

        MainUser::save(devUser()); // the sign-in callback stores a user
        QVERIFY(!sheet->isPresented());
        QTRY_VERIFY(!sheet->isVisible()); // once faded out
        QVERIFY(!sheet->page()); // the page (a web page, really) is let go
        QVERIFY(window.splitView()->isEnabled());

        MainUser::save({}); // sign-out brings it back
        QVERIFY(sheet->isPresented());
        QVERIFY(!sheet->page()); // the page comes a turn later, not in sign-out's own
        QTRY_VERIFY(sheet->page());
        QVERIFY(sheetOpacity(sheet) < 1.0); // over a window on screen it fades in
        QTRY_COMPARE(sheetOpacity(sheet), 1.0);
    }

    // The page fades out with the sheet and goes after; a sheet back before the fade is over gets
    // a fresh page, never the one it left.
    void thePageFadesOutWithTheSheet()
    {
        MainUser::save({});
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LoginSheet *sheet = window.loginSheet();
        QPointer<QWidget> first = sheet->page();
        QVERIFY(first);

        MainUser::save(devUser());
        QVERIFY(!sheet->isPresented());
        QCOMPARE(sheet->page(), first.data());
        QVERIFY(first->isVisible());
        MainUser::save({});
        QVERIFY(sheet->isPresented());
        QTRY_VERIFY(sheet->page() && sheet->page() != first.data());
        QTRY_VERIFY(!first);

        QPointer<QWidget> second = sheet->page();
        MainUser::save(devUser());
        QTRY_VERIFY(!sheet->isVisible()); // once faded out
        QVERIFY(!sheet->page());
        QTRY_VERIFY(!second);
    }

    // Signed in, the sheet fades out over one picture of its page taken at the first frame; fading
    // in, the page is drawn at every frame, so what it shows then is never a stale picture.
    void theFadeOutDrawsThePageOnce()
    {
        MainUser::save({});
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LoginSheet *sheet = window.loginSheet();
        MainUser::save(devUser());
        settle();
        MainUser::save({}); // back over the window on screen, so it fades in
        QTRY_VERIFY(sheet->page());
        PaintCounter fadingIn(sheet->page());
        settle();
        QVERIFY2(fadingIn.count >= 2, qPrintable(QString::number(fadingIn.count)));

        PaintCounter fadingOut(sheet->page());
        MainUser::save(devUser());
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(fadingOut.count, 1);

        // A window resized while the sheet fades takes a new picture at its new size.
        MainUser::save({});
        settle();
        PaintCounter resized(sheet->page());
        MainUser::save(devUser());
        QTRY_VERIFY(resized.count == 1);
        window.resize(window.size() + QSize(40, 30));
        QTRY_VERIFY(!sheet->isVisible());
        QCOMPARE(resized.count, 2);
    }

    // A reply that says the token has expired: one toast, and the login page again.
    void expiredToken()
    {
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        MainUser::save(devUser());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy refreshed(window.events(), &MainWindowEvents::launchRefreshFinished);
        QVERIFY(refreshed.wait(15000));

        QVERIFY(m_probe->setFaults({{"expireTokens", true}}));
        LogCapture::clear();
        // Both calls of the refresh fail with "JWT is expired".
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QTRY_VERIFY(AppHUDGlobalKeys::shared().showSheetModel()->presented());
        QTRY_COMPARE(windowToasts().count(kExpired), 1);
        QTest::qWait(200); // and no second one
        QCOMPARE(windowToasts().count(kExpired), 1);
        QDialog *sheet = window.findChild<QDialog *>();
        QTRY_VERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel *>()->text(), QStringLiteral("login page"));
        AppHUDGlobalKeys::shared().resetSheet();
    }

    void countsFollowTheScreens()
    {
        MainWindow window;
        PageRegistry::shared().setCount(AppPage::Kind::tasklist, 3);
        PageRegistry::shared().setCount(AppPage::Kind::createEmoji, 9);
        QCOMPARE(window.sidebarModel()->count(AppPage::Kind::tasklist), 3);
        QCOMPARE(window.sidebarModel()->count(AppPage::Kind::createEmoji), 0);
        PageRegistry::shared().setCount(AppPage::Kind::tasklist, 0);
        PageRegistry::shared().setCount(AppPage::Kind::createEmoji, 0);
    }

    // At rest the upload layer lets clicks through; the loading card sits in the middle.
    void layers()
    {
        MainUser::save(devUser());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListView *list = window.splitView()->sidebarList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(AppPageManager::shared().threeStore().contentID(), AppPage(AppPage::Kind::tasklist));

        GlobalKeys::shared().setUploadingFlag(true);
        QVERIFY(window.uploadingView()->isVisible());
        QCOMPARE(window.uploadingView()->size(), window.centralWidget()->size());
        QTest::mouseClick(window.uploadingView(), Qt::LeftButton); // the backdrop puts it away
        QVERIFY(!GlobalKeys::shared().uploadingFlag());

        GlobalKeys::shared().setShowAirplaneLoadingView(true);
        QWidget *loading = window.loadingView();
        QCOMPARE(loading->size(), QSize(AirplaneLoadingLayer::side, AirplaneLoadingLayer::side));
        QVERIFY((loading->geometry().center() - window.centralWidget()->rect().center()).manhattanLength() <= 2);
        QVERIFY(loading->parentWidget()->children().indexOf(loading)
                > loading->parentWidget()->children().indexOf(window.toastContainer()));
        QTRY_VERIFY(window.loadingView()->animation() && window.loadingView()->animation()->renderedFrames() > 0); // the plane flies
        GlobalKeys::shared().setShowAirplaneLoadingView(false);
    }

    void settingsSheet()
    {
        MainUser::save(devUser());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.splitView()->settingsButton(), Qt::LeftButton);
        QDialog *dialog = window.settingsSheet()->dialog();
        QVERIFY(dialog && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QVERIFY(!GlobalKeys::shared().showSettings());
        QTRY_VERIFY(!window.settingsSheet()->dialog());
    }

    void switchesLanguage()
    {
        MainUser::save(devUser());
        MainWindow window;
        window.show();
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Tovix"));
        QCOMPARE(rowTitles(window).first(), QStringLiteral("New face swap"));
        QCOMPARE(window.aboutAction()->text(), QStringLiteral("About Tovix"));
        QCOMPARE(window.splitView()->settingsButton()->text(), QStringLiteral("Settings"));
        QCOMPARE(window.updateAction()->text(), QStringLiteral("🚀检查更新…"));
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("图秀"));
        QCOMPARE(rowTitles(window).first(), QStringLiteral("新增换脸任务"));
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
