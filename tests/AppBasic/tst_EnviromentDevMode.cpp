/*
 * Checks how the environment and the developer switch are read from the settings, and that writing
 * either one ends the process. Since that would end the test run too, the program plays two parts:
 * main looks for an environment variable, and when it is set, writes a switch and waits in the
 * event loop for the exit. Otherwise it runs the tests, one of which starts the same program again
 * with the variable set and then reads what the child left behind.
 */
#include "AppBasic/EnviromentDevMode.h"
#include "TestSettingsHome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <nlohmann/json.hpp>

class tst_EnviromentDevMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTemporarySettingsHome(); }
    // Runs before each row as well as each function, so no row sees values stored by an earlier
    // one.
    void init() { clearAllSettings(); }

    void reads_data()
    {
        QTest::addColumn<QVariant>("environment");
        QTest::addColumn<QVariant>("developer");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("developerMode");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << false;
        QTest::newRow("debug and on") << QVariant("debug") << QVariant(true) << true << true;
        // Matching is case-sensitive: "Debug" does not count as debug.
        QTest::newRow("capitalised") << QVariant("Debug") << QVariant(false) << false << false;
        QTest::newRow("other text") << QVariant("staging") << QVariant() << false << false;
        // Stored types are not converted: the number 1 switches on neither, and the text "true" in
        // the next row is no Boolean.
        QTest::newRow("a number") << QVariant(1) << QVariant(1) << false << false;
        QTest::newRow("text true is no Boolean") << QVariant("release") << QVariant("true") << false << false;
    }
    void reads()
    {
        QFETCH(QVariant, environment);
        QFETCH(QVariant, developer);
        QFETCH(bool, debug);
        QFETCH(bool, developerMode);
        // An invalid QVariant stands for a missing key, so nothing is written for it.
        if (environment.isValid())
            AppSettings::shared().setValue(standardSuite(), QStringLiteral("EnviromentKey"), environment);
        if (developer.isValid())
            AppSettings::shared().setValue(standardSuite(), QStringLiteral("DeveloperModeKey"), developer);
        QCOMPARE(EnviromentDevMode::shared().environment() == EnvironmentType::debug, debug);
        QCOMPARE(EnviromentDevMode::shared().developerMode(), developerMode);
    }

    // Writing the switch ends the process about 0.12 s later with status 0, and what was written
    // (the switch and anything else pending) is on disk for the next start.
    void writingEndsTheProcessAfterSaving_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("environment") << "environment";
        QTest::newRow("developer mode") << "developer";
    }
    void writingEndsTheProcessAfterSaving()
    {
        QFETCH(QString, which);
        // Done before the child starts, so that what init cleared is not still pending here while
        // another process uses the same settings.
        AppSettings::shared().sync();
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIX_ENV_SWITCH_CHILD"), which);
        child.setProcessEnvironment(env);
        // Errors show up in this run's output, while standard output stays on the pipe that
        // waitForReadyRead watches.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000)); // the child says when it has written
        QElapsedTimer clock;
        clock.start();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The limit lies below 120 ms because the clock starts late: the child's delay is already
        // running when its line arrives here.
        QVERIFY2(clock.elapsed() >= 80, qPrintable(QString::number(clock.elapsed())));

        // The values were written by another process, so they must be read afresh before the
        // checks below.
        AppSettings::shared().reloadForTesting();
        if (which == QLatin1String("environment"))
            QCOMPARE(EnviromentDevMode::shared().environment(), EnvironmentType::debug);
        else
            QCOMPARE(EnviromentDevMode::shared().developerMode(), true);
        // Belongs to a different suite than the switches, which shows that the exit saves more
        // than the suite just changed.
        QCOMPARE(AppSettings::shared().value(appGroupSuite(), QStringLiteral("pending")), QVariant("kept"));
    }

    void codingAndPreviewDevices()
    {
        QCOMPARE(environmentTypeFromRawValue(QStringLiteral("debug")), EnvironmentType::debug);
        QCOMPARE(environmentTypeFromRawValue(QStringLiteral("DEBUG")), std::nullopt);
        nlohmann::json j = EnvironmentType::debug;
        // The JSON form is the raw text as a string, so dump adds the quotes.
        QCOMPARE(QString::fromStdString(j.dump()), QStringLiteral("\"debug\""));
        QCOMPARE(nlohmann::json("release").get<EnvironmentType>(), EnvironmentType::release);
        // Unknown text throws here, whereas environmentTypeFromRawValue answers it with nullopt.
        QVERIFY_THROWS_EXCEPTION(std::exception, nlohmann::json("beta").get<EnvironmentType>());

        QCOMPARE(previewDeviceFromRawValue(QStringLiteral("iPhone 12")), std::nullopt);
        // The raw text differs from the enumerator's name, so one can't be derived from the other.
        QCOMPARE(previewDeviceFromRawValue(QStringLiteral("iPhone 14")), PreviewDevice::iPhone12);
        QCOMPARE(allPreviewDevices().size(), 5);
        QCOMPARE(defaultPreviewDevices().size(), 4);
        QVERIFY(!defaultPreviewDevices().contains(PreviewDevice::iPhone8));
    }
};

int main(int argc, char **argv)
{
    // Tells the two parts apart: the parent sets this variable just for the child, so an ordinary
    // run finds it empty.
    const QString child = qEnvironmentVariable("TOVIX_ENV_SWITCH_CHILD");
    QCoreApplication app(argc, argv);
    if (!child.isEmpty()) {
        // Another suite's value written just before: it must survive the exit too.
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("pending"), QStringLiteral("kept"));
        if (child == QLatin1String("environment"))
            EnviromentDevMode::shared().setEnvironment(EnvironmentType::debug);
        else
            EnviromentDevMode::shared().setDeveloperMode(true);
        std::fputs("written\n", stdout);
        // Output to a pipe is buffered. Without the flush the parent would hear of the write only
        // at the exit, and would measure almost no delay.
        std::fflush(stdout);
        // The delayed exit needs a running event loop; returning from main here instead would end
        // the child too early.
        return app.exec();
    }
    tst_EnviromentDevMode test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EnviromentDevMode.moc"
