#include "AppBasic/LogRedaction.h"

#include <QProcess>
#include <QTest>

class tst_LogRedaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redacts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("bearer") << "getHeaders: Authorization: Bearer eyJhbGciOi.abc.def" << "eyJhbGciOi" << "getHeaders: Authorization: Bearer ";
        QTest::newRow("authorization raw") << "Authorization=s3cr3tvalue" << "s3cr3tvalue" << "Authorization=";
        QTest::newRow("header map") << R"({"Authorization": "Bearer tok123", "X-Request-Device": "mac"})" << "tok123" << "X-Request-Device";
        QTest::newRow("cookie header") << "Cookie: hanko=abcDEF; sid=zzz999" << "abcDEF" << "Cookie: hanko=";
        QTest::newRow("second cookie") << "Cookie: hanko=abcDEF; sid=zzz999" << "zzz999" << "sid=";
        QTest::newRow("set-cookie") << "Set-Cookie: session=val42; Path=/; HttpOnly" << "val42" << "session=";
        QTest::newRow("callback url") << "open drovane://login?token=tk-777&user=%7B%7D" << "tk-777" << "drovane://login?token=";
        QTest::newRow("json token") << R"({"token":"tk-888","id":1})" << "tk-888" << R"("id":1)";
    }
    void redacts()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        const QString out = redactSecrets(line);
        QVERIFY2(!out.contains(secret), qPrintable(out));
        QVERIFY2(out.contains(kept), qPrintable(out));
    }

    void plainLinesUntouched_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("hud") << QStringLiteral("HUD: ✅ 上传成功");
        QTest::newRow("error") << QStringLiteral("[VelnoriaAPI]❌ 错误：timeout");
        QTest::newRow("words") << QStringLiteral("the tokenizer ran; cookies are off");
    }
    void plainLinesUntouched()
    {
        QFETCH(QString, line);
        QCOMPARE(redactSecrets(line), line);
    }

    // The installed handler is what every qInfo() goes through: check a real child process's output.
    void handlerRedactsProcessOutput()
    {
        if (qEnvironmentVariableIsSet("TOVIX_LOG_CHILD")) {
            installRedactingMessageHandler();
            qInfo() << "Authorization: Bearer child-secret-1";
            qWarning("Cookie: hanko=child-secret-2");
            return;
        }
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIX_LOG_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("handlerRedactsProcessOutput")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray all = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(all.contains("Authorization: Bearer <redacted>"), all.constData());
        QVERIFY2(all.contains("hanko=<redacted>"), all.constData());
        QVERIFY(!all.contains("child-secret"));
    }
};

QTEST_GUILESS_MAIN(tst_LogRedaction)
#include "tst_LogRedaction.moc"
