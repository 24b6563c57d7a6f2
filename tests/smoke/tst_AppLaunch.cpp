#include "AppBasic/LogRedaction.h"
#include "LocalServiceProcess.h"

#include <QProcess>
#include <QTest>

// Launches the real binary offscreen against the local service, as a user would start it.
class tst_AppLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsAndPaintsItsWindow()
    {
        LocalServiceProcess service({QStringLiteral("--quiet")});
        QVERIFY(service.start());

        QProcess app;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOVIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            env.insert(QString::fromLatin1(name), service.originText());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(TOVIX_APP_BINARY), {});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAll()).contains("first frame painted")
                                     || app.state() == QProcess::NotRunning,
                                 60000);
        output += app.readAll();
        QVERIFY2(output.contains("first frame painted"), output.constData());
        QCOMPARE(app.state(), QProcess::Running);

        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        output += app.readAll();
        QCOMPARE(redactSecrets(QString::fromUtf8(output)), QString::fromUtf8(output));
    }
};

QTEST_GUILESS_MAIN(tst_AppLaunch)
#include "tst_AppLaunch.moc"
