#include "AppAccountLogin/SignInConfirmationDialog.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindow.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"

#include <QPushButton>

// Writes pictures of the login sheet with the service's page and of the sign-in confirmation, in
// light and dark, Chinese and English, for a look by eye (run under xvfb-run for the desktop's
// own rendering).
class tst_AccountScreenshot : public QObject
{
    Q_OBJECT
    JourneyEnvironment m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env.start();
        SettingsKeys::setMainUser({});
    }

    void writeScreenshots_data() { addLookRows(); }
    void writeScreenshots()
    {
        QFETCH(bool, english);
        const QString look = applyLook();
        const QString login = QDir::current().filePath(QStringLiteral("account-login-%1.png").arg(look));
        const QString confirm = QDir::current().filePath(QStringLiteral("account-confirm-%1.png").arg(look));
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(loadedPage(window.loginSheet()));
        QTest::qWait(1500); // the page's first paint
        QVERIFY(window.grab().save(login));

        SignInConfirmationDialog *dialog = SignInConfirmationDialog::ask(QStringLiteral("someone@example.com"), [](bool) {});
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(300);
        QCOMPARE(dialog->signInButton()->text(), english ? QStringLiteral("Sign In") : QStringLiteral("登录"));
        QVERIFY(dialog->grab().save(confirm));
        dialog->reject();
        qInfo() << "wrote" << login << confirm;
    }
};

TOVIX_WEB_TEST_MAIN(tst_AccountScreenshot)
#include "tst_AccountScreenshot.moc"
