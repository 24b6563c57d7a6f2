/*
 * Checks the stored environment and developer mode, and that changing either one ends the run. The
 * exit is replaced by a function that notes the time since m_clock was started, so a test can go
 * on after it and count the exits. Tests that write have to start the clock first. init() removes
 * both keys, so each test begins with nothing stored.
 */
#include "AppBasic/AppSettings.h"
#include "NetworkKit/NetworkEnviroment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_NetworkEnviroment : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    QList<qint64> m_exits; // ms after the write, one per exit
    QElapsedTimer m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Without this replacement the first write would end the test process itself.
        NetworkEnviroment::setExitForTesting([this](int status) {
            QCOMPARE(status, 0);
            m_exits.append(m_clock.elapsed());
        });
    }
    void init()
    {
        m_exits.clear();
        AppSettings::shared().remove(standardSuite(), NetworkEnviroment::environmentKey());
        AppSettings::shared().remove(standardSuite(), NetworkEnviroment::developerModeKey());
    }

    void defaults()
    {
        QCOMPARE(NetworkEnviroment::shared().environment(), EnvironmentType::release);
        QCOMPARE(NetworkEnviroment::shared().isDeveloperMode(), false);
    }

    void wrongValuesReadAsDefaults_data()
    {
        QTest::addColumn<QVariant>("environment");
        QTest::addColumn<QVariant>("developer");
        // Values are matched exactly: "DEBUG" is not "debug", and the text "true" is not a
        // boolean.
        QTest::newRow("upper case") << QVariant(QStringLiteral("DEBUG")) << QVariant(QStringLiteral("true"));
        // Numbers are not converted either, so 1 does not switch developer mode on.
        QTest::newRow("numbers") << QVariant(5) << QVariant(1);
        QTest::newRow("other text") << QVariant(QStringLiteral("staging")) << QVariant(QStringLiteral("yes"));
    }
    void wrongValuesReadAsDefaults()
    {
        QFETCH(QVariant, environment);
        QFETCH(QVariant, developer);
        AppSettings::shared().setValue(standardSuite(), NetworkEnviroment::environmentKey(), environment);
        AppSettings::shared().setValue(standardSuite(), NetworkEnviroment::developerModeKey(), developer);
        QCOMPARE(NetworkEnviroment::shared().environment(), EnvironmentType::release);
        QCOMPARE(NetworkEnviroment::shared().isDeveloperMode(), false);
    }

    void writeStoresSyncsAndEndsTheRun()
    {
        m_clock.start();
        NetworkEnviroment::shared().setEnvironment(EnvironmentType::debug);
        QCOMPARE(NetworkEnviroment::shared().environment(), EnvironmentType::debug);
        QVERIFY(m_exits.isEmpty()); // not inside the call
        // Runs the event loop while waiting, which is what lets the delayed exit happen.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 1, 5000);
        // Only a lower bound is checked, so a slow machine cannot fail it; the measured time is
        // printed on failure.
        QVERIFY2(m_exits.first() >= 115, QByteArray::number(m_exits.first()).constData());

        // The value is on disk when the run ends.
        QFile file(AppSettings::shared().fileName(standardSuite()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        QVERIFY2(onDisk.contains(R"("EnviromentKey")") && onDisk.contains(R"("debug")"), onDisk.constData());
    }

    void twoWritesBothStored()
    {
        m_clock.start();
        NetworkEnviroment::shared().setDeveloperMode(true);
        NetworkEnviroment::shared().setEnvironment(EnvironmentType::release);
        // Each write brings its own exit; the second neither cancels nor absorbs the first.
        QTRY_COMPARE_WITH_TIMEOUT(m_exits.size(), 2, 5000);
        AppSettings::shared().reloadForTesting();
        // The type matters because a stored value that is not a boolean reads back as false.
        QCOMPARE(AppSettings::shared().value(standardSuite(), NetworkEnviroment::developerModeKey()).typeId(),
                 int(QMetaType::Bool));
        QCOMPARE(NetworkEnviroment::shared().isDeveloperMode(), true);
        QCOMPARE(NetworkEnviroment::shared().environment(), EnvironmentType::release);
    }
};

QTEST_GUILESS_MAIN(tst_NetworkEnviroment)
#include "tst_NetworkEnviroment.moc"
