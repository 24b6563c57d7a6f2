/*
 * Tests the token and cookie store against a real Secret Service. Most slots write through one
 * TokenStore, wait until it is idle and read with a new one, so the value must have passed through
 * the keyring. All slots use one service name made up for the run, and therefore the same items.
 * One slot starts a child process without a session bus to check the memory-only fallback. A
 * message handler collects log lines throughout, and the last slot searches them for stored
 * values.
 */
#include "AppBasic/AppSettings.h"
#include "signin/AppEnviroment.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include <QCoroTask>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLog << message;
    // Passes the message on, so that capturing does not hide it from the test output.
    if (previousHandler)
        previousHandler(type, context, message);
}

// MainUser's shared store is expected to use this same account name.
const QString kAccount = QStringLiteral("currentVelnoriaUserToken");

} // namespace

// Runs against the session's Secret Service (scripts/test.sh starts one with an unlocked keyring).
class TokenStoreTest : public QObject
{
    Q_OBJECT

private:
    // Random for each run, so leftovers of an earlier run or a user's real items cannot be met or
    // overwritten.
    QString m_service;
    QTemporaryDir m_config;

    // A fresh store object over the same item, as after a restart, with its first read done.
    std::unique_ptr<TokenStore> restartedStore(const QString &service)
    {
        // load() only starts the read. waitFor() runs an event loop until the answer is in, so
        // callers can check token() and cookies() right away.
        auto store = std::make_unique<TokenStore>(service, kAccount);
        store->load();
        QCoro::waitFor(store->whenLoaded());
        return store;
    }

    // Setters return before the keyring is written, so this has to run before the store is
    // destroyed or another store reads the items. On a timeout QVERIFY records the failure but
    // returns only from this helper, not from the calling slot.
    static void settle(TokenStore &store)
    {
        // Checked first, because a store that is already idle would not emit the signal again and
        // the wait would run its full ten seconds.
        if (store.hasPendingOperations()) {
            QSignalSpy idle(&store, &TokenStore::idle);
            QVERIFY(idle.wait(10000));
        }
    }

    // Asks for the item from outside TokenStore, by the attributes user and server, so the naming
    // is checked independently of the code under test. A missing item prints nothing, which gives
    // an empty string.
    QString lookupWithSecretTool(const QString &service, const QString &account = kAccount)
    {
        QProcess p;
        p.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), account,
                                                QStringLiteral("server"), service});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Installed before the first store is created, so its messages are captured too.
        previousHandler = qInstallMessageHandler(captureMessage);
        m_service = QStringLiteral("tovix-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto probe = restartedStore(m_service);
        // A failure in initTestCase() makes Qt Test skip the test functions, so a missing service
        // is reported once and not by each slot.
        QVERIFY2(probe->isKeychainAvailable(),
                 "no usable Secret Service on the session bus: run this suite through scripts/test.sh");
    }

    void cleanupTestCase()
    {
        // The service name is never used again after this run, so a token left here would stay in
        // the keyring. Slots that write cookies clear them themselves.
        auto store = restartedStore(m_service);
        store->setToken(std::nullopt);
        settle(*store);
        qInstallMessageHandler(previousHandler);
    }

    void storeReadAfterRestartReplaceDelete()
    {
        {
            auto first = restartedStore(m_service);
            QCOMPARE(first->token(), std::nullopt);
            // The characters outside ASCII show whether the text survives its encoding into the
            // keyring and back.
            first->setToken(QStringLiteral("tok-一-α"));
            QCOMPARE(first->token(), QStringLiteral("tok-一-α")); // readable at once, before the write lands
            settle(*first);
        }
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("tok-一-α"));

        // The item is the generic password named by the service and the account, holding the text.
        if (!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            QCOMPARE(lookupWithSecretTool(m_service), QStringLiteral("tok-一-α"));

        {
            auto second = restartedStore(m_service);
            second->setToken(QStringLiteral("tok-2"));
            settle(*second);
        }
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("tok-2"));

        {
            auto third = restartedStore(m_service);
            third->setToken(std::nullopt);
            // A removal also shows at once, before the keyring has carried it out.
            QCOMPARE(third->token(), std::nullopt);
            settle(*third);
        }
        QCOMPARE(restartedStore(m_service)->token(), std::nullopt);
        if (!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty())
            QCOMPARE(lookupWithSecretTool(m_service), QString());
    }

    // The captured cookies: one item of their own beside the token's, read by the same load.
    void cookiesHaveAnItemBesideTheToken()
    {
        const QString cookies = QStringLiteral(R"({"tvx_sid":"sid-一"})");
        {
            auto store = restartedStore(m_service);
            store->setToken(QStringLiteral("tok-c"));
            store->setCookies(cookies);
            QCOMPARE(store->cookies(), cookies);
            settle(*store);
        }
        {
            auto back = restartedStore(m_service);
            QCOMPARE(back->cookies(), cookies);
            QCOMPARE(back->token(), QStringLiteral("tok-c"));
            if (!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty()) {
                // Both items share the service and differ in the account, so each lookup must give
                // its own text.
                QCOMPARE(lookupWithSecretTool(m_service, TokenStore::cookiesAccount()), cookies);
                QCOMPARE(lookupWithSecretTool(m_service), QStringLiteral("tok-c"));
            }
            // Clears only the cookies; the next store must still find the token.
            back->setCookies(std::nullopt);
            settle(*back);
        }
        auto cleared = restartedStore(m_service);
        QCOMPARE(cleared->cookies(), std::nullopt);
        QCOMPARE(cleared->token(), QStringLiteral("tok-c"));
        cleared->setToken(std::nullopt);
        settle(*cleared);
    }

    // Cookies an older version wrote into the settings file in the clear move into the keychain at
    // the first load (unless the keychain already holds newer ones) and leave the file.
    void cleartextCookiesMoveIntoTheKeychain_data()
    {
        QTest::addColumn<bool>("itemBefore");
        QTest::newRow("no item yet") << false;
        QTest::newRow("item already there") << true;
    }
    void cleartextCookiesMoveIntoTheKeychain()
    {
        QFETCH(bool, itemBefore);
        const QString inKeychain = QStringLiteral(R"({"tvx_sid":"sid-keychain"})");
        const QString inFile = QStringLiteral(R"({"tvx_sid":"sid-cleartext"})");
        {
            auto store = restartedStore(m_service);
            // In the first row this removes any cookies item left over, so "no item yet" holds
            // whatever ran before.
            store->setCookies(itemBefore ? std::optional<QString>(inKeychain) : std::nullopt);
            settle(*store);
        }
        // Planted only after the store above has loaded, since a load would move the entry away at
        // once.
        AppSettings::shared().setValue(standardSuite(), TokenStore::cookiesAccount(), inFile);
        AppSettings::shared().sync();

        // The keychain wins when both exist: the second row expects sid-keychain, the first
        // sid-cleartext.
        const QString expected = itemBefore ? inKeychain : inFile;
        {
            auto store = restartedStore(m_service);
            QCOMPARE(store->cookies(), expected);
            settle(*store);
        }
        // The entry must be gone in both rows, even where its value lost to the keychain's.
        QVERIFY(!AppSettings::shared().contains(standardSuite(), TokenStore::cookiesAccount()));
        QFile file(AppSettings::shared().fileName(standardSuite()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("sid-cleartext"));
        // The file no longer has the cookies, so this store can only get them from the keychain.
        auto again = restartedStore(m_service);
        QCOMPARE(again->cookies(), expected);
        again->setCookies(std::nullopt);
        settle(*again);
    }

    void emptyTokenCountsAsNone()
    {
        auto store = restartedStore(m_service);
        store->setToken(QStringLiteral("tok-3"));
        // A present but empty string, which is a different argument from std::nullopt yet must
        // have the same effect, both in memory and in the keyring.
        store->setToken(QString());
        QCOMPARE(store->token(), std::nullopt);
        settle(*store);
        QCOMPARE(restartedStore(m_service)->token(), std::nullopt);
    }

    void changeDuringFirstReadWins()
    {
        {
            auto store = restartedStore(m_service);
            // Gives the first read below an old value to bring back, one that could overwrite the
            // new token.
            store->setToken(QStringLiteral("tok-old"));
            settle(*store);
        }
        // Built directly, because restartedStore() would wait for the read to finish and close the
        // gap this slot is about.
        TokenStore store(m_service, kAccount);
        store.load();
        store.setToken(QStringLiteral("tok-new")); // a sign-in before the first read is back
        QCoro::waitFor(store.whenLoaded());
        QCOMPARE(store.token(), QStringLiteral("tok-new"));
        settle(store);
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("tok-new"));
    }

    void newestOfQuickChangesIsStored()
    {
        auto store = restartedStore(m_service);
        // The writes are requested without returning to the event loop, followed by a removal and
        // one more write. If an older operation could land last, the keyring would end with some
        // quick-N or with nothing.
        for (int i = 0; i < 20; ++i)
            store->setToken(QStringLiteral("quick-%1").arg(i));
        store->setToken(std::nullopt);
        store->setToken(QStringLiteral("quick-last"));
        settle(*store);
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("quick-last"));
    }

    void changesFromAnotherThreadReachTheKeychain()
    {
        auto store = restartedStore(m_service);
        // The lambda uses the store by reference, so the thread must have ended before the store
        // goes away; the wait() below sees to that.
        std::unique_ptr<QThread> worker(QThread::create([&] { store->setToken(QStringLiteral("from-worker")); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // Visible from this thread as soon as the worker has ended, whether or not the keyring
        // write is done.
        QCOMPARE(store->token(), QStringLiteral("from-worker"));
        QTRY_VERIFY_WITH_TIMEOUT(!store->hasPendingOperations(), 10000);
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("from-worker"));
    }

    void mainUserTokenIsTheAppGroupItem()
    {
        AppEnviroment::setAppGroup(m_service); // as the launch values do, before the first use
        TokenStore &shared = TokenStore::shared();
        QCOMPARE(shared.service(), m_service);
        QCOMPARE(shared.account(), kAccount);
        shared.load();
        QCoro::waitFor(shared.whenLoaded());

        // A static call that goes through the shared store, so settle(shared) below is the wait
        // for its write.
        MainUser::setToken(QStringLiteral("tok-main"));
        QCOMPARE(MainUser::token(), QStringLiteral("tok-main"));
        settle(shared);
        QCOMPARE(restartedStore(m_service)->token(), QStringLiteral("tok-main"));

        MainUser::setToken(QString());
        QCOMPARE(MainUser::token(), std::nullopt);
        settle(shared);
        QCOMPARE(restartedStore(m_service)->token(), std::nullopt);
    }

    // Needs a child process: the bus address is taken from the environment, and this process is
    // already working with a usable bus.
    void noSecretServiceKeepsTokenInMemoryAndSaysSoOnce()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Names a socket inside the fresh directory that does not exist, so connecting to the bus
        // must fail.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath("no-bus"));
        // Each variable gets a directory of its own name under the temporary home. Files the child
        // writes to these places are then found by the search at the end.
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
            QDir(home.path()).mkpath(QString::fromLatin1(var));
            env.insert(QString::fromLatin1(var), home.filePath(QString::fromLatin1(var)));
        }
        // Random, so a match in the output or in a file can only come from this run. It serves
        // both as the token and inside the planted cookies.
        const QString secret = QStringLiteral("s3cr3t-") + QUuid::createUuid().toString(QUuid::Id128);
        // Cookies an older version left in the clear: moved out of the file even without a keychain.
        const QString settingsFolder = home.filePath(QStringLiteral("XDG_CONFIG_HOME/tovix"));
        // QFile creates no directories, so the folder has to exist before the file is opened for
        // writing.
        QVERIFY(QDir().mkpath(settingsFolder));
        QFile legacy(settingsFolder + QStringLiteral("/app.tovix.Tovix.json"));
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(QJsonDocument(QJsonObject{{TokenStore::cookiesAccount(),
                                                QStringLiteral(R"({"tvx_sid":"%1-legacy"})").arg(secret)}})
                         .toJson());
        legacy.close();

        QProcess child;
        child.setProcessEnvironment(env);
        // The secret goes in as an argument. The child answers only whether the values are the
        // same, so its output can be searched for the secret afterwards.
        child.start(qEnvironmentVariable("TOVIX_TOKENSTORE_CHILD"),
                    {m_service, kAccount, QStringLiteral("write"), secret});
        // Also false when the program could not be started.
        QVERIFY(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QCOMPARE(child.exitCode(), 0);

        QVERIFY2(out.contains(QStringLiteral("available 0\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("token same\n")), qPrintable(out)); // still signed in
        QVERIFY2(out.contains(QStringLiteral("cookies same\n")), qPrintable(out));
        // One signal and one toast, although both a token and cookies lack a keychain.
        QVERIFY2(out.contains(QStringLiteral("unavailable-signals 1\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("toasts 1\n")), qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("toast ⚠️")), 1);
        QVERIFY2(err.contains(QStringLiteral("keychain unavailable")), qPrintable(err));

        // Never in an output, never in a file.
        QVERIFY(!out.contains(secret));
        QVERIFY(!err.contains(secret));
        // Hidden is needed because dot files would otherwise be skipped. The search covers the
        // settings file planted above, so it also shows that the old cookies have left it.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(f.fileName()));
        }
    }

    void tokenNeverReachesTheLog()
    {
        // Runs last: every store above has logged whatever it logs.
        for (const QString &line : std::as_const(capturedLog)) {
            // Each value the slots above gave to a store in this process contains one of these
            // pieces, so a new slot must use one of them or add its own. The child's secret is
            // checked in its own slot.
            for (const char *token : {"tok-", "quick-", "from-worker", "sid-"})
                QVERIFY2(!line.contains(QLatin1String(token)), qPrintable(line));
        }
    }
};

// No display is needed; the core application supplies the event loop that the waits above rely on.
QTEST_GUILESS_MAIN(TokenStoreTest)
#include "tst_TokenStore.moc"
