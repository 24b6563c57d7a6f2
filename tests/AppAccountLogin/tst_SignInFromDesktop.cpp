#include "AppAccountLogin/SignInConfirmationDialog.h"
#include "AppAccountLogin/URLHandler.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const QString kEmail = QStringLiteral("browser@tovix.test");

// A second start of the real binary with the link, as the desktop starts it for a browser; it
// hands the link to this process, the first, and leaves.
int secondStart(const QString &link)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral(TOVIX_APP_BINARY), {link});
    // The first instance must go on answering while the second one waits for it.
    QDeadlineTimer deadline(60000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        ? process.exitCode()
        : -1;
}

SignInConfirmationDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<SignInConfirmationDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// A sign-in link a browser hands to the desktop reaches the running app through a second start,
// and signs in only when the person says yes.
class tst_SignInFromDesktop : public QObject
{
    Q_OBJECT
    JourneyEnvironment m_env;

private Q_SLOTS:
    void initTestCase()
    {
        m_env.start();
    }

    void secondStartAsksFirst()
    {
        // Signed in already, as the dev user.
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        MainUser::save(devUser());
        SingleInstance instance;
        QCOMPARE(instance.start(std::nullopt), SingleInstance::Role::primary);
        MainWindow window;
        // As main() wires them.
        connect(&instance, &SingleInstance::activated, &window, [&window](const std::optional<QString> &url) {
            window.raise();
            if (url)
                window.openURL(*url);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QString link = signInLinkFor(m_env.service, kEmail);
        QVERIFY2(link.startsWith(QLatin1String("drovane://login?token=")), qPrintable(link.left(40)));

        // Declined (Esc): nothing of the signed-in account changes.
        ShellLogCapture::clear();
        QString before = markRequests(m_env.service);
        QCOMPARE(secondStart(link), 0);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 15000);
        SignInConfirmationDialog *dialog = openDialog();
        QCOMPARE(dialog->parentWidget(), &window);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("确认登录"));
        QCOMPARE(dialog->text(), QStringLiteral("要以 %1 登录吗？").arg(kEmail));
        QCOMPARE(dialog->defaultButton(), dialog->cancelButton());
        QCOMPARE(MainUser::token(), QString::fromLatin1(LocalServiceProcess::devToken));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        QTest::qWait(300);
        QCOMPARE(MainUser::token(), QString::fromLatin1(LocalServiceProcess::devToken));
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().email, QStringLiteral("dev@tovix.test"));
        QVERIFY(!ShellLogCapture::toasts().contains(QStringLiteral("🚀 欢迎回来")));
        QVERIFY(!requestsSince(*m_env.probe, before).join(u' ').contains(QLatin1String("/createUser")));
        QVERIFY(ShellLogCapture::lines().contains(QStringLiteral("Sign-in link from outside the app declined")));

        // Accepted: signed in as the link says.
        before = markRequests(m_env.service);
        QSignalSpy finished(&URLHandler::shared(), &URLHandler::signInFinished);
        QCOMPARE(secondStart(link), 0);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 15000);
        QTest::mouseClick(openDialog()->signInButton(), Qt::LeftButton);
        QVERIFY(finished.wait(20000));
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().email, kEmail);
        QVERIFY(MainUser::token() != QString::fromLatin1(LocalServiceProcess::devToken));
        QVERIFY(link.contains(QUrl::toPercentEncoding(*MainUser::token())));
        QVERIFY(requestsSince(*m_env.probe, before).contains(QStringLiteral("/createUser valid")));
        QTRY_VERIFY2_WITH_TIMEOUT(toastsInOrder({QStringLiteral("🚀 欢迎回来"), URLHandler::hiGreeting()}),
                                  qPrintable(ShellLogCapture::toasts().join(u" | ")), 5000);
        for (const QString &line : ShellLogCapture::lines())
            QVERIFY2(!line.contains(*MainUser::token()) && !(line.startsWith(u"外链") && line.contains(kEmail)),
                     qPrintable(line));
    }
};

TOVIX_WEB_TEST_MAIN(tst_SignInFromDesktop)
#include "tst_SignInFromDesktop.moc"
