#include "AppAccountLogin/SignInConfirmationDialog.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindow.h"
#include "language/ColorSchemeSettings.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"

#include <QPushButton>

// Writes pictures of the login sheet with the service's page and of the sign-in confirmation, in
// light and dark, Chinese and English, for a look by eye (run under xvfb-run for the desktop's
// own rendering).
class tst_AccountScreenshot : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};

    static QString name(const char *what, bool dark, bool english)
    {
        return QDir::current().filePath(
            QStringLiteral("account-%1-%2-%3.png").arg(QLatin1String(what), dark ? "dark" : "light", english ? "en" : "zh"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(usePrivateFolders(m_home));
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        prepareLikeMain(m_service);
        SettingsKeys::setMainUser({});
    }

    void writeScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("english");
        QTest::newRow("light-zh") << false << false;
        QTest::newRow("dark-zh") << true << false;
        QTest::newRow("light-en") << false << true;
        QTest::newRow("dark-en") << true << true;
    }
    void writeScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark
                                                                 : ColorSchemeAppearance::light);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loadedPage(window.loginSheet()->page()));
        QTest::qWait(1500); // the page's first paint
        QVERIFY(window.grab().save(name("login", dark, english)));

        SignInConfirmationDialog *dialog = SignInConfirmationDialog::ask(QStringLiteral("someone@example.com"), [](bool) {});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(300);
        QCOMPARE(dialog->signInButton()->text(), english ? QStringLiteral("Sign In") : QStringLiteral("登录"));
        QVERIFY(dialog->grab().save(name("confirm", dark, english)));
        dialog->reject();
        qInfo() << "wrote" << name("login", dark, english) << name("confirm", dark, english);
    }
};

TOVIX_WEB_TEST_MAIN(tst_AccountScreenshot)
#include "tst_AccountScreenshot.moc"
