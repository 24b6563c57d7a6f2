#include "app/shell/AccountHooks.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ShellTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Writes pictures of the signed-in window in light and dark, Chinese and English, for a look by eye
// (run under xvfb-run for the desktop's own rendering).
class tst_ShellScreenshot : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.originText().toUtf8());
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        TokenStore::shared().load();
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::shared().isLoaded(), 10000);
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        VelnoriaUser record;
        record.UserID = QStringLiteral("u_dev");
        MainUser::save(MainUser::create(record, HankoCreateUserResponse()));
        PageRegistry::shared().setCount(AppPage::Kind::createNew, 3);
        PageRegistry::shared().setCount(AppPage::Kind::tasklist, 12);
        PageRegistry::shared().setCount(AppPage::Kind::emojilist, 5);
        PageRegistry::shared().setCount(AppPage::Kind::publicemoji, 128);
    }

    void writeScreenshots_data() { addLookRows(); }
    void writeScreenshots()
    {
        QFETCH(bool, english);
        const QString look = applyLook();
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy refreshed(window.events(), &MainWindowEvents::launchRefreshFinished);
        QVERIFY(refreshed.wait(15000));
        QTest::qWait(400);
        const QImage shot = window.grab().toImage();
        const QString path = QDir::current().filePath(QStringLiteral("shell-%1.png").arg(look));
        QVERIFY(shot.save(path));
        qInfo() << "wrote" << path;
        QCOMPARE(window.windowTitle(), english ? QStringLiteral("Tovix") : QStringLiteral("图秀"));
    }

    // The login sheet over the window, with a stand-in for the service's page.
    void writeSignedOutScreenshot()
    {
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(ColorSchemeAppearance::light);
        const MainUserPtr user = MainUser::stored();
        AccountHooks::shared().setLoginPageBuilder([](QWidget *parent) {
            auto *page = new QLabel(QStringLiteral("登录页面 · login page"), parent);
            page->setAlignment(Qt::AlignCenter);
            return page;
        });
        MainUser::save({});
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(500);
        const QString path = QDir::current().filePath(QStringLiteral("shell-signed-out.png"));
        QVERIFY(window.grab().toImage().save(path));
        qInfo() << "wrote" << path;
        MainUser::save(user);
    }
};

QTEST_MAIN(tst_ShellScreenshot)
#include "tst_ShellScreenshot.moc"
