#include "HankoServiceSupport.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

// Everything logged while the client signs users in with passcodes and registers passkeys, its
// failures included, with every logging category switched on, holds no passcode, no session token
// and no Authorization value.
class tst_HankoNoSecretsInLogs : public QObject
{
    Q_OBJECT
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void passcodeAndPasskeySessionsLogNoSecret()
    {
        HankoStandIn hanko(m_service);
        const HankoAPI &api = hanko.api();
        const QString passcode = QString::fromLatin1(HankoRoutes::devPasscode);
        QStringList secrets{passcode};

        // A login in the header form, one refused, and one in the cookie form.
        const HankoSession session = hanko.signIn();
        QVERIFY(!session.token.isEmpty());
        secrets << session.token;
        const QString refused = hanko.openPasscode(session.userID);
        QVERIFY(!finished(api.finalizePasscodeLogin(refused, QStringLiteral("111111"))));
        QVERIFY(hanko.fault({{"path", "/hanko/passcode/login/finalize"}, {"token", "cookie"}}));
        const auto cookieLogin = finished(api.finalizePasscodeLogin(hanko.openPasscode(session.userID), passcode));
        QVERIFY(cookieLogin);
        secrets << cookieLogin->token;
        // A token in a reply whose body cannot be read.
        QVERIFY(hanko.fault({{"path", "/hanko/passcode/login/finalize"}, {"status", 500}, {"body", "cut"}}));
        QVERIFY(!finished(api.finalizePasscodeLogin(hanko.openPasscode(session.userID), passcode)));

        // A passkey registered with the token, and a registration turned away for a bad one.
        const QString challenge = hanko.openRegistration(session);
        QVERIFY(!challenge.isEmpty());
        const auto request = HankoFinalizeWebauthnRegistrationRequest::fromCredential(HankoStandIn::credentialFor(challenge));
        QVERIFY(finished(api.finalizeWebauthnRegistration(cookieLogin->token, *request)));
        const QString forged = session.token.left(session.token.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".forged");
        secrets << forged;
        QVERIFY(!finished(api.initializeWebauthnRegistration(forged, HankoStandIn::registrationRequest(session.userID))));

        const QStringList lines = LogCapture::lines();
        QVERIFY(lines.join('\n').contains(QStringLiteral("/passcode/login/finalize"))); // the calls really logged
        static const QRegularExpression bearer(QStringLiteral(R"(Bearer\s+\S)"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &line : lines) {
            for (const QString &secret : std::as_const(secrets))
                QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(!bearer.match(line).hasMatch(), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("Authorization:"), Qt::CaseInsensitive), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("X-Auth-Token"), Qt::CaseInsensitive), qPrintable(line));
        }
    }

    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }
};

QTEST_GUILESS_MAIN(tst_HankoNoSecretsInLogs)
#include "tst_HankoNoSecretsInLogs.moc"
