/*
 * Checks that secrets are cut out of log lines while the text around them stays readable. One
 * table holds lines with a secret in many notations, and a second holds harmless lines that must
 * come through unchanged. The last test installs the real message handler in a child process, logs
 * through Qt's own calls and searches the child's output, which also covers the way QDebug formats
 * cookies, maps and JSON.
 */
#include "AppBasic/LogRedaction.h"

#include <QJsonObject>
#include <QNetworkCookie>
#include <QProcess>
#include <QTest>

class tst_LogRedaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void redacts_data()
    {
        QTest::addColumn<QString>("line");
        // Each row names one piece that must be gone from the output and one that must still be
        // there, so neither leaking nor wiping the whole line can pass.
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("bearer") << "getHeaders: Authorization: Bearer eyJhbGciOi.abc.def" << "eyJhbGciOi" << "getHeaders: Authorization: Bearer ";
        QTest::newRow("authorization raw") << "Authorization=s3cr3tvalue" << "s3cr3tvalue" << "Authorization=";
        // Only the value of the sensitive entry goes; its neighbour in the same map stays.
        QTest::newRow("header map") << R"({"Authorization": "Bearer tok123", "X-Request-Device": "mac"})" << "tok123" << "X-Request-Device";
        QTest::newRow("cookie header") << "Cookie: hanko=abcDEF; sid=zzz999" << "abcDEF" << "Cookie: hanko=";
        // The same line as the row above with the other cookie as the secret, so a rule that stops
        // after the first pair fails here.
        QTest::newRow("second cookie") << "Cookie: hanko=abcDEF; sid=zzz999" << "zzz999" << "sid=";
        QTest::newRow("set-cookie") << "Set-Cookie: session=val42; Path=/; HttpOnly" << "val42" << "session=";
        QTest::newRow("callback url") << "open drovane://login?token=tk-777&user=%7B%7D" << "tk-777" << "drovane://login?token=";
        QTest::newRow("json token") << R"({"token":"tk-888","id":1})" << "tk-888" << R"("id":1)";
        // The cookie's value is replaced, but attributes such as secure and domain remain useful
        // in the log and are kept.
        QTest::newRow("network cookie") << "QNetworkCookie(\"hanko=hk-1; secure; HttpOnly; domain=.x.com; path=/\")"
                                        << "hk-1" << "QNetworkCookie(\"hanko=<redacted>; secure; HttpOnly; domain=.x.com";
        QTest::newRow("cookie list") << "QList(QNetworkCookie(\"tvx_sid=sid-1; path=/\"))" << "sid-1" << "tvx_sid=";
        QTest::newRow("cookie QMap") << "cookies QMap((\"hanko\", \"hk-2\")(\"tvx_sid\", \"sid-2\"))" << "sid-2" << "(\"tvx_sid\", \"";
        QTest::newRow("cookie QMap first") << "cookies QMap((\"hanko\", \"hk-2\")(\"tvx_sid\", \"sid-2\"))" << "hk-2" << "(\"hanko\", \"";
        // QDebug wraps the value in its type, so the secret doesn't follow directly after the key.
        QTest::newRow("cookie QVariantMap") << "cookies QMap((\"tvx_sid\", QVariant(QString, \"sid-3\")))" << "sid-3" << "QVariant(QString, ";
        QTest::newRow("cookie JSON") << R"(customCookiesStringKey = {"tvx_sid":"sid-4","tvx_region":"cn"})" << "sid-4" << "\"tvx_region\":\"";
        // A JSON text logged as a quoted string has its quotes escaped, so the backslashes must be
        // allowed for around both key and value.
        QTest::newRow("cookie JSON escaped") << "cookies \"{\\\"tvx_sid\\\":\\\"sid-5\\\"}\"" << "sid-5" << "\\\"tvx_sid\\\":\\\"";
        QTest::newRow("cookie QJsonObject") << "cookies QJsonObject({\"tvx_sid\":\"sid-6\"})" << "sid-6" << "QJsonObject(";
        QTest::newRow("hanko at line start") << "hanko=hk-3; Path=/" << "hk-3" << "hanko=";
        // The name has to be recognised after a line break as well as at the very start of the
        // text.
        QTest::newRow("hanko after a line break") << "cookie for the web view:\nhanko=hk-4" << "hk-4" << "\nhanko=";
        QTest::newRow("hanko in a QMap") << "QMap((\"hanko\", \"hk-5\"))" << "hk-5" << "QMap((\"hanko\", \"";
        // In percent encoding %3D is "=" and %26 is "&", so the value runs from the first to the
        // second and what follows must survive.
        QTest::newRow("encoded token") << "open https://h/p?next=drovane%3A%2F%2Flogin%3Ftoken%3Dtk-enc1%26user%3D1"
                                       << "tk-enc1" << "%26user%3D1";
        // Encoded a second time, each % becomes %25, which turns the same separators into %253D
        // and %2526.
        QTest::newRow("twice encoded token") << "next%3Dx%253Ftoken%253Dtk-enc2%2526a%253Db" << "tk-enc2" << "%2526a%253Db";
        QTest::newRow("X-Auth-Token") << "X-Auth-Token: xat-1" << "xat-1" << "X-Auth-Token: ";
        QTest::newRow("session header in a map") << R"({"X-Session-Id": "xs-1", "X-Request-Device": "ios"})" << "xs-1"
                                                 << R"("X-Request-Device": "ios")";
        // The credentials after a scheme other than Bearer must go too; only the header name is
        // required to stay.
        QTest::newRow("basic authorization") << "Authorization: Basic dXNlcjpwdw==" << "dXNlcjpwdw" << "Authorization: ";
        QTest::newRow("proxy authorization") << "Proxy-Authorization: Basic cGF6enc=" << "cGF6enc" << "Proxy-Authorization: ";
    }
    void redacts()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        const QString out = redactSecrets(line);
        // The redacted line is the failure message, so a failing row shows what came out.
        QVERIFY2(!out.contains(secret), qPrintable(out));
        QVERIFY2(out.contains(kept), qPrintable(out));
    }

    void plainLinesUntouched_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("hud") << QStringLiteral("HUD: ✅ 上传成功");
        QTest::newRow("error") << QStringLiteral("[VelnoriaAPI]❌ 错误：timeout");
        // Sensitive words inside ordinary prose, with no value attached, must not trigger a
        // replacement.
        QTest::newRow("words") << QStringLiteral("the tokenizer ran; cookies are off");
        // Here a word starting with Token is even followed by a colon, but it is only a log
        // prefix.
        QTest::newRow("log prefix") << QStringLiteral("TokenStore: keychain unavailable, error 5 - the sign-in lasts for this run only");
        // A bare list of header names: Cookie is followed by a comma, not by a value.
        QTest::newRow("header names") << QStringLiteral("getHeaders: Content-Type, Cookie, X-Request-Device, X-Request-UTM-Source");
        QTest::newRow("plain headers") << QStringLiteral("X-Request-Device: ios; Content-Type: application/json; Keep-Alive: 5");
        QTest::newRow("cookie count") << QStringLiteral("cookies kept: 2 {}");
    }
    void plainLinesUntouched()
    {
        QFETCH(QString, line);
        QCOMPARE(redactSecrets(line), line);
    }

    // The installed handler is what every qInfo() goes through: check a real child process's output.
    void handlerRedactsProcessOutput()
    {
        // The child's half of the test. It only logs and returns; the parent does the checking.
        if (qEnvironmentVariableIsSet("TOVIX_LOG_CHILD")) {
            // Must come first, since a line logged before it would not pass through the redacting
            // handler.
            installRedactingMessageHandler();
            qInfo() << "Authorization: Bearer child-secret-1";
            qWarning("Cookie: hanko=child-secret-2");
            QNetworkCookie cookie("hanko", "child-secret-3");
            cookie.setHttpOnly(true);
            cookie.setDomain(QStringLiteral(".tovix.test"));
            qDebug() << cookie;
            qDebug() << QList<QNetworkCookie>{QNetworkCookie("tvx_sid", "child-secret-4")};
            // Both entries are secrets here: the parent expects the region's value to be replaced
            // as well.
            const QMap<QString, QString> cookies{{"tvx_sid", "child-secret-5"}, {"tvx_region", "child-secret-6"}};
            qDebug() << "customCookies" << cookies;
            qDebug() << "cookies" << QVariantMap{{"tvx_sid", QStringLiteral("child-secret-7")}};
            qDebug() << "cookies" << QJsonObject{{"tvx_sid", "child-secret-8"}};
            qDebug() << "customCookiesStringKey" << QStringLiteral(R"({"tvx_sid":"child-secret-9"})");
            // Without noquote(), QDebug would put a quote in front and the name would no longer
            // start the line.
            qInfo().noquote() << "hanko=child-secret-10";
            qInfo() << "next" << QUrl::toPercentEncoding(QStringLiteral("drovane://login?token=child-secret-11&user=1"));
            qInfo().noquote() << "X-Auth-Token: child-secret-12";
            return;
        }
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVIX_LOG_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Naming this function as the argument makes the child run it alone instead of the whole
        // suite.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("handlerRedactsProcessOutput")});
        QVERIFY(child.waitForFinished(30000));
        // Both streams are joined, so the check doesn't depend on which one the handler or the
        // test framework writes to.
        const QByteArray all = child.readAllStandardOutput() + child.readAllStandardError();
        // Shows that the lines really were logged; otherwise a child that printed nothing would
        // pass the final check.
        QVERIFY2(all.contains("Authorization: Bearer <redacted>"), all.constData());
        const QByteArrayList kept = {
            "hanko=<redacted>",
            "QNetworkCookie(\"hanko=<redacted>; HttpOnly; domain=.tovix.test",
            "(\"tvx_region\", \"<redacted>\")",
            "X-Auth-Token: <redacted>",
        };
        for (const QByteArray &text : kept)
            QVERIFY2(all.contains(text), all.constData());
        // All twelve values logged above share this prefix, so one search covers them.
        QVERIFY2(!all.contains("child-secret"), all.constData());
    }
};

QTEST_GUILESS_MAIN(tst_LogRedaction)
#include "tst_LogRedaction.moc"
