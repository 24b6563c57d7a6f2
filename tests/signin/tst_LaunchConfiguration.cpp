/*
 * Checks the process-wide launch values in two states, untouched and then written, and after that
 * how a single origin is read from an environment variable. Qt Test runs the private slots in
 * declaration order, and the first slot depends on it, because writeLaunchValues() fills static
 * state that nothing here resets. The origin rows use a variable name of their own, so they rely
 * on neither earlier slot.
 */
#include "signin/AppEnviroment.h"
#include "signin/Config.h"
#include "signin/LaunchValues.h"

#include <QTest>

class LaunchConfigurationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void slotsStartEmptyExceptKeyNames()
    {
        // Runs first: nothing has written the launch values yet.
        for (const QString &slot : {AppEnviroment::AppName(), AppEnviroment::AppEnName(), AppEnviroment::AppGroup(),
                                    AppEnviroment::MainAppBundleID(), AppEnviroment::AppleID(),
                                    AppEnviroment::AnalyticsAppSecret(), AppEnviroment::AppHowToUse(),
                                    AppEnviroment::AppQRCode(), AppEnviroment::APIOrigin(), Config::cookieHost(),
                                    Config::loginURL(), Config::profileURL()})
            QVERIFY(slot.isEmpty());
        QVERIFY(AppEnviroment::AvaliableSchemes().isEmpty());
        QCOMPARE(AppEnviroment::DefaultsCurrentUserKey(), QStringLiteral("currentMainVelnoriaUser"));
        QCOMPARE(AppEnviroment::DefaultsCurrentUserToken(), QStringLiteral("currentVelnoriaUserToken"));
        QCOMPARE(AppEnviroment::DefaultsExtraSetting(), QStringLiteral("currentExtraSetting"));
        QCOMPARE(AppEnviroment::DefaultsAppIsFirstInstalledKey(), QStringLiteral("AppIsFirstInstalled"));
        // Holds even while the AppGroup() slot is still empty, as checked above.
        QCOMPARE(AppEnviroment::sharedDefaults(), appGroupSuite());
    }

    void launchValues()
    {
        // Set before writeLaunchValues(), which takes the origins from the environment. The
        // trailing slash is there to be trimmed: APIOrigin() is expected without it.
        qputenv("TOVIX_API_ORIGIN", "http://127.0.0.1:9001/");
        qputenv("TOVIX_LOGIN_ORIGIN", "https://login.example.test");
        qputenv("TOVIX_HELP_ORIGIN", "https://help.example.test");
        writeLaunchValues();
        QCOMPARE(AppEnviroment::AppName(), QStringLiteral("图秀"));
        QCOMPARE(AppEnviroment::AppEnName(), QStringLiteral("Tovix"));
        QCOMPARE(AppEnviroment::MainAppBundleID(), QStringLiteral("app.tovix.Tovix"));
        QCOMPARE(AppEnviroment::AppGroup(), QStringLiteral("group.app.tovix.Tovix"));
        QCOMPARE(AppEnviroment::AvaliableSchemes(), QStringList({QStringLiteral("drovane"), QStringLiteral("tovix")}));
        QCOMPARE(AppEnviroment::APIOrigin(), QStringLiteral("http://127.0.0.1:9001"));
        // The bare host, without the scheme that loginURL() keeps, though both come from
        // TOVIX_LOGIN_ORIGIN.
        QCOMPARE(Config::cookieHost(), QStringLiteral("login.example.test"));
        QCOMPARE(Config::loginURL(), QStringLiteral("https://login.example.test"));
        QCOMPARE(Config::profileURL(), QStringLiteral("https://login.example.test/profile"));
        QCOMPARE(AppEnviroment::AppPrivacyPolicy(), QStringLiteral("https://help.example.test/pages/Tovix-Privacy-Policy"));
        QCOMPARE(AppEnviroment::AppUsagePolicy(), QStringLiteral("https://help.example.test/pages/Tovix-usage"));
        QCOMPARE(AppEnviroment::AppHowToUse(), QStringLiteral("https://help.example.test/tovix/how-to-use.html"));
        QCOMPARE(AppEnviroment::AppQRCode(), QStringLiteral("https://help.example.test/tovix/tovix_qr_code.JPG"));
        QVERIFY(AppEnviroment::AnalyticsAppSecret().isEmpty()); // nothing compiled in
        // The environment belongs to the whole process, so these would otherwise still be set when
        // later slots run.
        for (const char *var : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qunsetenv(var);
    }

    void environmentOverride_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        // A default-constructed QByteArray is null, which the test turns into an unset variable.
        // The blank row is not null, so there the variable exists and holds two spaces.
        QTest::newRow("unset") << QByteArray() << QStringLiteral("http://built.in:1");
        QTest::newRow("blank") << QByteArray("  ") << QStringLiteral("http://built.in:1");
        QTest::newRow("http with port") << QByteArray("http://127.0.0.1:5555") << QStringLiteral("http://127.0.0.1:5555");
        // Both slashes go, not just the last one.
        QTest::newRow("trailing slashes") << QByteArray("https://a.test//") << QStringLiteral("https://a.test");
        QTest::newRow("other scheme") << QByteArray("file:///etc/passwd") << QStringLiteral("http://built.in:1");
        QTest::newRow("no host") << QByteArray("https://") << QStringLiteral("http://built.in:1");
        // Host and port alone are not enough: without a scheme the built-in origin is used.
        QTest::newRow("not an address") << QByteArray("127.0.0.1:80") << QStringLiteral("http://built.in:1");
    }

    void environmentOverride()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        if (value.isNull())
            qunsetenv("TOVIX_TEST_ORIGIN");
        else
            qputenv("TOVIX_TEST_ORIGIN", value);
        // The fallback is passed with a trailing slash but expected without one, so it is trimmed
        // like a value from the environment.
        QCOMPARE(launchOrigin("TOVIX_TEST_ORIGIN", QStringLiteral("http://built.in:1/")), expected);
    }
};

QTEST_GUILESS_MAIN(LaunchConfigurationTest)
#include "tst_LaunchConfiguration.moc"
