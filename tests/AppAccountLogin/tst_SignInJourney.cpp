#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/AccountTile.h"
#include "AppAccountLogin/UserBanner.h"
#include "AppAccountLogin/URLHandler.h"
#include "AppBasic/AppNotifications.h"
#include "NetworkKit/AppCookieStore.h"
#include "app/faceswap/FaceSwapPages.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "overlay/SheetHost.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"

#include <QDialog>
#include <QSignalSpy>

namespace {

// The local service's dev user, who has a portrait.
const QString kEmail = QStringLiteral("dev@tovix.test");

bool hasHankoCookie()
{
    const QList<QNetworkCookie> cookies = AppCookieStore::shared().cookies();
    return std::any_of(cookies.begin(), cookies.end(), [](const QNetworkCookie &c) { return c.name() == "hanko"; });
}

} // namespace

// Signing in and out as a person does: the service's own login page in the window's login sheet,
// clicked through in the real web engine; the profile page from the account banner, and its
// sign-out button.
class tst_SignInJourney : public QObject
{
    Q_OBJECT
    JourneyEnvironment m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env.start();
        registerFaceSwapPages(PageRegistry::shared()); // as main() does: the lists the window loads
    }

    void signInAndOut()
    {
        // Signed out (the suites of one run share the keychain: whatever another left goes).
        SettingsKeys::setMainUser({});
        QSignalSpy idle(&TokenStore::shared(), &TokenStore::idle);
        MainUser::setToken(std::nullopt);
        idle.wait(5000);
        QCOMPARE(MainUser::token(), std::nullopt);
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Signed out: the login sheet with the service's login page.
        LoginSheet *sheet = window.loginSheet();
        QVERIFY(sheet->isPresented());
        QWebEnginePage *page = loadedPage(sheet);
        QVERIFY2(page, "the login page did not load");
        QCOMPARE(runScript(page, QStringLiteral("document.title")).toString(), QStringLiteral("登录 Tovix"));

        ShellLogCapture::clear();
        QSignalSpy finished(&URLHandler::shared(), &URLHandler::signInFinished);
        const QString before = markRequests(m_env.service);
        runScript(page, QStringLiteral("document.getElementById('email').value = '%1';"
                                       "document.querySelector('button[type=submit]').click(); true")
                            .arg(kEmail));

        // The callback signs in: welcome at once, the sheet goes, the greeting half a second later.
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().email, kEmail);
        QVERIFY(SettingsKeys::mainUser()->velnoriaUser().UserID);
        QVERIFY(MainUser::token() && !MainUser::token()->isEmpty());
        QVERIFY(hasHankoCookie());
        QTRY_VERIFY(!sheet->isPresented());
        QVERIFY(window.splitView()->isEnabled());
        // The service knew the user already: its reply says so, and the greeting is the plain one.
        QTRY_VERIFY2_WITH_TIMEOUT(toastsInOrder({QStringLiteral("🚀 欢迎回来"), QStringLiteral("😊 登录成功")}),
                                  qPrintable(ShellLogCapture::toasts().join(u" | ")), 5000);
        const QStringList lines = ShellLogCapture::lines();
        QVERIFY(lines.contains(QStringLiteral("外链url:drovane://login?token=&user=")));
        for (const QString &line : lines)
            QVERIFY2(!line.contains(*MainUser::token()) && !(line.startsWith(u"外链") && line.contains(kEmail)),
                     qPrintable(line));

        // The service made the user, and the user and the lists were fetched with the new token.
        QTRY_VERIFY_WITH_TIMEOUT(requestsSince(*m_env.probe, before).contains(QStringLiteral("/getAllCategories valid")), 15000);
        const QStringList asked = requestsSince(*m_env.probe, before);
        for (const char *path : {"/createUser valid", "/user valid", "/extraSettings valid", "/avatarBodylist valid"})
            QVERIFY2(asked.contains(QLatin1String(path)), qPrintable(asked.join(u", ")));
        QTRY_COMPARE_WITH_TIMEOUT(window.sidebarModel()->count(AppPage::Kind::createNew), 1, 10000); // the portrait

        // Sign-out: the banner opens the account panel, whose last tile opens the profile page,
        // whose button signs out.
        auto *banner = window.findChild<UserBanner *>();
        QVERIFY(banner && banner->isVisible());
        QTest::mouseClick(banner, Qt::LeftButton);
        SheetHost *host = window.findChild<SheetHost *>();
        QTRY_VERIFY(host && host->currentSheet());
        auto *panel = host->currentSheet()->findChild<AccountPanel *>();
        QVERIFY(panel);
        QTest::mouseClick(panel->tiles().last(), Qt::LeftButton);
        QTRY_VERIFY(panel->webSheet());
        QWebEnginePage *profile = loadedPage(panel->webSheet());
        QVERIFY2(profile, "the profile page did not load");
        QTRY_VERIFY_WITH_TIMEOUT(runScript(profile, QStringLiteral("document.body.innerText")).toString().contains(kEmail),
                                 10000);
        QSignalSpy announced(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);
        waitForQuiet(*m_env.probe); // what the signed-in window asked for has come in
        const QString beforeSignOut = markRequests(m_env.service);
        runScript(profile, QStringLiteral("document.querySelector('form[action=\"/logout\"] button').click(); true"));

        // Nothing of the account is left, and the login sheet is back.
        QTRY_VERIFY_WITH_TIMEOUT(!SettingsKeys::mainUser(), 15000);
        QCOMPARE(MainUser::token(), std::nullopt);
        QVERIFY(!hasHankoCookie());
        QVERIFY(!announced.isEmpty() && !announced.last().at(0).isValid());
        QCOMPARE(window.sidebarModel()->count(AppPage::Kind::createNew), 0); // the lists went with it
        QTRY_VERIFY(!host->currentSheet());
        QTRY_VERIFY(sheet->isPresented());
        QTRY_VERIFY(ShellLogCapture::toasts().contains(QStringLiteral("😊 退出成功")));
        // The new login page knows nobody: the web pages' cookies went too.
        QWebEnginePage *again = loadedPage(sheet);
        QVERIFY(again);
        QVERIFY(!runScript(again, QStringLiteral("document.body.innerText")).toString().contains(kEmail));
        QTest::qWait(500);
        for (const QString &request : requestsSince(*m_env.probe, beforeSignOut))
            QVERIFY2(!request.endsWith(QLatin1String(" valid")), qPrintable(request));
    }
};

TOVIX_WEB_TEST_MAIN(tst_SignInJourney)
#include "tst_SignInJourney.moc"
