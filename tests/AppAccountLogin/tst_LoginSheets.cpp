#include "AppAccountLogin/LoginSheets.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include "AccountTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>

// The login and profile pages in the window's one shared sheet, with a stand-in page that tells
// how it was made.
class tst_LoginSheets : public QObject
{
    Q_OBJECT

    struct Built {
        QUrl url;
        QStringList schemes;
        std::function<void()> exit;
    };
    QList<Built> m_built;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppEnviroment::setAvaliableSchemes({QStringLiteral("drovane"), QStringLiteral("tovix")});
        Config::setCookieHost(QStringLiteral("login.test"));
        Config::setLoginURL(QStringLiteral("https://login.test"));
        Config::setProfileURL(QStringLiteral("https://login.test/profile"));
        setAccountPageFactoryForTesting([this](const QUrl &url, const QStringList &schemes, std::function<void()> exit) {
            m_built << Built{url, schemes, exit};
            return new QLabel(url.toString());
        });
    }
    void init() { m_built.clear(); }

    void addresses()
    {
        QCOMPARE(loginPageURL(), QStringLiteral("https://login.test"));
        QCOMPARE(profilePageURL(), QStringLiteral("https://login.test/profile"));
    }

    // One shared sheet: each call replaces the model; the page is made when the sheet opens, with
    // the app's own schemes only (its "https" links load without asking the handler).
    void oneSharedSheet()
    {
        AppHUDGlobalKeys keys;
        QMainWindow window;
        SheetHost *host = sheetHost(&window, keys);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        showProfile(true, keys);
        QTRY_VERIFY(host->currentSheet());
        QCOMPARE(m_built.size(), 1);
        QCOMPARE(m_built.last().url, QUrl(QStringLiteral("https://login.test/profile")));
        QCOMPARE(m_built.last().schemes, (QStringList{"drovane", "tovix"}));
        QVERIFY(host->currentSheet()->findChild<QLabel *>());

        // Closing the login sheet closes whatever the shared sheet shows.
        showLogin(false, keys);
        QVERIFY(!keys.showSheetModel()->presented());
        QTRY_VERIFY(!host->currentSheet());

        // Twice in a row: the second model replaces the first, with a page of its own.
        showLogin(true, keys);
        const auto first = keys.showSheetModel();
        showLogin(true, keys);
        QVERIFY(keys.showSheetModel() != first);
        QVERIFY(keys.showSheetModel()->presented());
        QTRY_VERIFY(host->currentSheet());
        QTRY_COMPARE(m_built.last().url, QUrl(QStringLiteral("https://login.test")));

        // The page's exit button: the sheet goes after the current event.
        m_built.last().exit();
        QVERIFY(keys.showSheetModel()->presented());
        QTRY_VERIFY(!keys.showSheetModel()->presented());
        QCOMPARE(keys.showSheetModel()->sheetContent(), nullptr);
        QTRY_VERIFY(!host->currentSheet());
    }

    // An address that is no URL presents nothing, and says so without its text.
    void unusableAddress()
    {
        AppHUDGlobalKeys keys;
        Config::setProfileURL(QStringLiteral("not a url at all"));
        AccountLogCapture capture;
        showProfile(true, keys);
        Config::setProfileURL(QStringLiteral("https://login.test/profile"));
        QVERIFY(!keys.showSheetModel() || !keys.showSheetModel()->presented());
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("The page address is not usable; no sheet is shown")});
        QVERIFY(m_built.isEmpty());
    }
};

QTEST_MAIN(tst_LoginSheets)
#include "tst_LoginSheets.moc"
