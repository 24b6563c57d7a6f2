#include "app/shell/DrovaneApp.h"
#include "app/shell/SingleInstance.h"

#include "ShellTestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Sends raw bytes to the running instance, as some other program of the user could.
void sendRaw(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName());
    QVERIFY(socket.waitForConnected(2000));
    socket.write(bytes);
    QVERIFY(socket.waitForBytesWritten(2000));
    socket.disconnectFromServer();
}

} // namespace

// The guard that keeps one window per user, and what it lets through.
class tst_SingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<std::optional<QString>>();
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    void acceptedURL_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("task link") << QByteArray("drovane://tasks?id=42") << true;
        QTest::newRow("other scheme of the app") << QByteArray("tovix://login?token=a+b&user=%7B%7D") << true;
        QTest::newRow("scheme in capitals") << QByteArray("DROVANE://tasks?id=42") << false;
        QTest::newRow("web address") << QByteArray("https://login.test/?token=x") << false;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("not a link") << QByteArray("hello world") << false;
        QTest::newRow("scheme lookalike") << QByteArray("drovanex://login") << false;
        // The URL handler parses what the gate lets through, and drops what does not parse.
        QTest::newRow("broken link") << QByteArray("drovane://tasks?id=%zz") << true;
        QTest::newRow("not UTF-8") << QByteArray("drovane://tasks?id=\xff") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("at the limit") << QByteArray("drovane://x?") + QByteArray(SingleInstance::maxMessageBytes - 12, 'a')
                                      << true;
        QTest::newRow("over the limit") << QByteArray("drovane://x?") + QByteArray(SingleInstance::maxMessageBytes, 'a')
                                        << false;
    }
    void acceptedURL()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const std::optional<QString> url = SingleInstance::acceptedURL(text);
        QCOMPARE(url.has_value(), accepted);
        if (url) // as written: nothing re-encoded, no letter case changed
            QCOMPARE(url->toUtf8(), text);
    }

    void launchArgument()
    {
        ShellLogCapture log;
        QCOMPARE(DrovaneApp::launchURL({"tovix"}), std::nullopt);
        QCOMPARE(DrovaneApp::launchURL({"tovix", "drovane://tasks?id=1&token=SE+CR%2BET"}),
                 QStringLiteral("drovane://tasks?id=1&token=SE+CR%2BET"));
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(DrovaneApp::launchURL({"tovix", "https://evil.test/?token=SECRET"}), std::nullopt);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(!log.lines().first().contains(QLatin1String("SECRET")));
    }

    void serverIsTheUsersOwn()
    {
        const QString name = SingleInstance::serverName();
        QCOMPARE(QFileInfo(name).path(), m_runtime.path());
        QVERIFY(name.endsWith(QStringLiteral("app.tovix.Tovix-%1").arg(::getuid())));
    }

    // One instance listens; a later start forwards its link (or nothing) and is told to leave.
    void forwardsToTheFirst()
    {
        ShellLogCapture log;
        SingleInstance first;
        QCOMPARE(first.start(std::nullopt), SingleInstance::Role::primary);
        QFileInfo socket(SingleInstance::serverName());
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());

        QSignalSpy activated(&first, &SingleInstance::activated);
        SingleInstance second;
        QCOMPARE(second.start(QStringLiteral("drovane://tasks?id=42&token=a+b%2Bc")), SingleInstance::Role::forwarded);
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<std::optional<QString>>(), QStringLiteral("drovane://tasks?id=42&token=a+b%2Bc"));

        SingleInstance third;
        QCOMPARE(third.start(std::nullopt), SingleInstance::Role::forwarded);
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(activated.at(1).at(0).value<std::optional<QString>>(), std::nullopt);

        // What is no link of the app, or is too long, is dropped without a trace.
        sendRaw("not a link");
        sendRaw("drovane://x?" + QByteArray(SingleInstance::maxMessageBytes + 10, 'a'));
        QTRY_COMPARE(log.lines().filter(QStringLiteral("dropped a start's message")).size(), 2);
        QTest::qWait(50);
        QCOMPARE(activated.count(), 2);
    }

    // A start waits while another start holds the lock (here another process's, for 300 ms),
    // then goes on, and leaves no lock file behind.
    void waitsForAStartUnderWay()
    {
        const int held = ::open(QFile::encodeName(SingleInstance::lockName()).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        std::thread other([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::close(held);
        });
        QElapsedTimer clock;
        clock.start();
        SingleInstance waiting;
        const SingleInstance::Role role = waiting.start(std::nullopt);
        const qint64 waited = clock.elapsed();
        other.join();
        QCOMPARE(role, SingleInstance::Role::primary);
        QVERIFY2(waited >= 290, qPrintable(QString::number(waited)));
        QVERIFY2(waited < 4000, qPrintable(QString::number(waited)));
        QVERIFY(!QFileInfo::exists(SingleInstance::lockName()));
    }

    // A socket left by an instance that died does not keep the next one from listening.
    void replacesADeadSocket()
    {
        QFile stale(SingleInstance::serverName());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance;
        QCOMPARE(instance.start(std::nullopt), SingleInstance::Role::primary);
    }
};

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
