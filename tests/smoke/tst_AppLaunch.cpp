#include "AppBasic/AppSettings.h"
#include "AppBasic/LogRedaction.h"
#include "LocalServiceProcess.h"
#include "PrivateKeyring.h"
#include "app/shell/SingleInstance.h"
#include "signin/LaunchValues.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ShellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The pids of the processes whose parent is `pid`, with their names.
QStringList childProcesses(qint64 pid)
{
    QStringList names;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces, so split after its ')'.
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == pid)
            names << QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
    }
    return names;
}

// One start of the real binary, offscreen, in the test's private folders.
class AppProcess
{
public:
    AppProcess(const LocalServiceProcess &service, const QStringList &arguments = {},
               const std::function<void(QProcessEnvironment &)> &adjust = {})
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOVIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            env.insert(QString::fromLatin1(name), service.originText());
        if (adjust)
            adjust(env);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TOVIX_APP_BINARY), arguments);
    }
    ~AppProcess() { stop(); }

    QProcess &process() { return m_process; }
    QByteArray output()
    {
        m_output += m_process.readAll();
        return m_output;
    }
    bool waitFor(const QByteArray &text, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!output().contains(text) && clock.elapsed() < timeoutMs) {
            if (m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(100);
        }
        return output().contains(text);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
        output();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

// The real binary started as a user starts it, against the local service.
class tst_AppLaunch : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    std::unique_ptr<ServiceProbe> m_probe;
    PrivateKeyring m_keyring; // the app's keyring item is shared by suites that run beside this one

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(usePrivateFolders(m_home)); // folders of this run alone
        AppSettings::shared().reloadForTesting();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_probe = std::make_unique<ServiceProbe>(m_service);
    }

    // Signed in: the window paints, its refresh reaches the service, and no web engine starts.
    void signedInStart()
    {
        SettingsKeys::setMainUser(devUser());
        AppSettings::shared().sync();
        const int before = m_probe->requests(QStringLiteral("/user")).size();
        AppProcess app(m_service);
        QVERIFY2(app.waitFor("first frame painted"), app.output().constData());
        QTRY_VERIFY_WITH_TIMEOUT(m_probe->requests(QStringLiteral("/user")).size() > before, 20000);
        QCOMPARE(app.process().state(), QProcess::Running);
        QTest::qWait(500);
        QVERIFY2(!childProcesses(app.process().processId()).contains(QStringLiteral("QtWebEngineProc")),
                 qPrintable(childProcesses(app.process().processId()).join(u' ')));
        app.stop();
        QCOMPARE(redactSecrets(QString::fromUtf8(app.output())), QString::fromUtf8(app.output()));
    }

    // Signed in with the token in the keyring: the start reads it after its first frame, and its
    // refresh still carries it (the service accepts the refresh).
    void signedInStartSendsTheStoredToken()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!m_keyring.start(env)) // the later starts use it too
            QSKIP("no dbus-daemon and gnome-keyring-daemon for a keyring of this suite's own");
        writeLaunchValues(); // the keyring item the app reads
        TokenStore &tokens = TokenStore::shared();
        tokens.setToken(QString::fromLatin1(LocalServiceProcess::devToken));
        QTRY_VERIFY_WITH_TIMEOUT(!tokens.hasPendingOperations(), 20000);
        QVERIFY(tokens.isKeychainAvailable());
        SettingsKeys::setMainUser(devUser());
        AppSettings::shared().sync();
        const int before = m_probe->requests(QStringLiteral("/user")).size();
        {
            AppProcess app(m_service);
            QVERIFY2(app.waitFor("first frame painted"), app.output().constData());
            QTRY_VERIFY_WITH_TIMEOUT(m_probe->requests(QStringLiteral("/user")).size() > before, 20000);
            QCOMPARE(m_probe->last(QStringLiteral("/user")).value(QStringLiteral("status")).toInt(), 200);
            QCOMPARE(app.process().state(), QProcess::Running);
        }
        tokens.setToken(std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!tokens.hasPendingOperations(), 20000);
    }

    // A second start hands its link to the first and leaves at once; what is no link is dropped.
    void secondStartForwards()
    {
        SettingsKeys::setMainUser(devUser());
        AppSettings::shared().sync();
        AppProcess first(m_service);
        QVERIFY2(first.waitFor("first frame painted"), first.output().constData());

        QElapsedTimer clock;
        clock.start();
        AppProcess second(m_service, {QStringLiteral("drovane://tasks?id=42&token=SECRET-VALUE")});
        QVERIFY(second.process().waitForFinished(20000));
        qInfo() << "second start left after" << clock.elapsed() << "ms";
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(!second.output().contains("first frame painted"));
        QVERIFY(first.waitFor("外链url:drovane://tasks?id=42&token=\n", 10000));
        QVERIFY(!first.output().contains("SECRET-VALUE"));

        // The hand-over comes before the display: a start where none can be reached (a link
        // opened from a terminal or a service) still delivers its link.
        AppProcess noDisplay(m_service, {QStringLiteral("drovane://tasks?id=43")}, [](QProcessEnvironment &env) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4242"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        });
        QVERIFY(noDisplay.process().waitForFinished(20000));
        QCOMPARE(noDisplay.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(noDisplay.process().exitCode(), 0);
        QVERIFY(first.waitFor("外链url:drovane://tasks?id=43\n", 10000));

        AppProcess notALink(m_service, {QStringLiteral("hello")});
        QVERIFY(notALink.process().waitForFinished(20000));
        QCOMPARE(notALink.process().exitCode(), 0);
        QVERIFY(notALink.output().contains("dropped the argument"));

        // Another program of the user writing to the socket directly.
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("drovane://x?" + QByteArray(SingleInstance::maxMessageBytes, 'a'));
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
        QVERIFY(first.waitFor("dropped a start's message: over-long", 10000));
        QCOMPARE(first.output().count("外链url:"), 2);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // Signed out: the login sheet's page is the service's own login page, loaded by the web engine.
    void signedOutStart()
    {
        SettingsKeys::setMainUser({});
        AppSettings::shared().sync();
        const int before = m_probe->requests(QStringLiteral("/")).size();
        AppProcess app(m_service);
        QVERIFY2(app.waitFor("first frame painted"), app.output().constData());
        QTRY_VERIFY_WITH_TIMEOUT(m_probe->requests(QStringLiteral("/")).size() > before, 60000);
        // The engine's renderer, which a signed-in start never has (see above).
        QTRY_VERIFY_WITH_TIMEOUT(childProcesses(app.process().processId()).contains(QStringLiteral("QtWebEngineProc")),
                                 10000);
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(tst_AppLaunch)
#include "tst_AppLaunch.moc"
