/*
 * Drives the Hanko client over HTTP against a local service process, and checks both what the
 * client returns and what the service recorded. One service, client and probe are set up in
 * initTestCase() and shared by the tests, while cleanup() removes scripted replies so that one
 * test's fault cannot reach the next. For the table of failures, perform() builds the state an
 * operation needs, scripts the fault and makes the call, and failures() compares the resulting
 * error with the row. Calls run to their end through finished(), which spins the event loop and
 * turns a hang into a session error.
 */
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkPlugins.h"

#include "HankoServiceSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

// QTest stores table columns by metatype, so an enum used as a column is declared here.
Q_DECLARE_METATYPE(HankoError::Kind)

namespace {

// One value for each client call under test. A new one needs a case in pathOf() and in perform(),
// and an entry in the calls of failures_data().
enum class Operation { createUser, getUserDetails, initializePasscode, finalizePasscode, initializeRegistration,
                       finalizeRegistration };

// The path as the service sees it, with the "/hanko" prefix of the client's base address. It
// serves both to aim a scripted fault and to look up what was received.
QString pathOf(Operation operation)
{
    switch (operation) {
    case Operation::createUser: return QStringLiteral("/hanko/users");
    case Operation::getUserDetails: return QStringLiteral("/hanko/user");
    case Operation::initializePasscode: return QStringLiteral("/hanko/passcode/login/initialize");
    case Operation::finalizePasscode: return QStringLiteral("/hanko/passcode/login/finalize");
    case Operation::initializeRegistration: return QStringLiteral("/hanko/webauthn/registration/initialize");
    case Operation::finalizeRegistration: return QStringLiteral("/hanko/webauthn/registration/finalize");
    }
    return {};
}

} // namespace

// Placed after the unnamed namespace closes, because the macro specialises a Qt template and must
// stand at global scope.
Q_DECLARE_METATYPE(Operation)

// Every call of the client against the local service's Hanko routes: the whole road from a new
// user to a registered passkey, then each call's failures, the service's own and scripted ones.
class tst_HankoAPI : public QObject
{
    Q_OBJECT
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    // Optional because its constructor reads the service's address and debug secret, so it can be
    // built only once the service has started.
    std::optional<HankoStandIn> m_hanko;
    std::optional<ServiceProbe> m_probe;

    // Runs the call on a state in which it succeeds (valid) or the service refuses it (not valid);
    // any fault is scripted after the calls it needs, just before it. Nothing: it succeeded.
    std::optional<HankoError> perform(Operation operation, bool valid, const QJsonObject &fault)
    {
        HankoStandIn &hanko = *m_hanko;
        const HankoAPI &api = hanko.api();
        // An empty fault scripts nothing. A failing QVERIFY in here leaves only the lambda, so
        // perform() still goes on to the call; failures() therefore asks QTest whether the test
        // has failed before it looks at the result.
        const auto script = [&] {
            if (!fault.isEmpty()) {
                QJsonObject withPath = fault;
                // The path comes from the operation, so one fault in the table can be used for all
                // six calls.
                withPath.insert("path", pathOf(operation));
                QVERIFY(hanko.fault(withPath));
            }
        };
        // The calls return different result types; this generic lambda reduces them to the error
        // alone, which is all the table compares.
        const auto outcome = [](const auto &result) -> std::optional<HankoError> {
            if (result)
                return std::nullopt;
            return result.error();
        };

        switch (operation) {
        case Operation::createUser: {
            const QString email = hanko.freshEmail();
            if (!valid)
                hanko.createUser(email); // the second one is refused
            script();
            return outcome(finished(api.createUser(email)));
        }
        case Operation::getUserDetails: {
            const QString email = hanko.freshEmail();
            // When the call should be refused, the address is simply never registered.
            if (valid)
                hanko.createUser(email);
            script();
            return outcome(finished(api.getUserDetails(email)));
        }
        case Operation::initializePasscode: {
            const QString userID = valid ? hanko.createUser(hanko.freshEmail()) : QStringLiteral("no-such-user");
            script();
            return outcome(finished(api.initializePasscodeLogin(userID)));
        }
        case Operation::finalizePasscode: {
            // The passcode is a real, open one in both cases; only the code decides between
            // success and refusal.
            const QString passcode = hanko.openPasscode(hanko.createUser(hanko.freshEmail()));
            script();
            const QString code = valid ? QString::fromLatin1(HankoRoutes::devPasscode) : QStringLiteral("000000");
            return outcome(finished(api.finalizePasscodeLogin(passcode, code)));
        }
        case Operation::initializeRegistration: {
            // Signing in uses the user and passcode paths, so the fault is scripted after it and
            // meets only the registration call.
            const HankoSession session = hanko.signIn();
            script();
            return outcome(finished(api.initializeWebauthnRegistration(valid ? session.token : QStringLiteral("forged"),
                                                                       HankoStandIn::registrationRequest(session.userID))));
        }
        case Operation::finalizeRegistration: {
            // The session is real in both cases, so a refusal here is about the challenge and not
            // the token: the table expects 400, where the forged token of the case above gives
            // 401.
            const HankoSession session = hanko.signIn();
            // Without an open registration the service has no challenge to check the credential against.
            const QString challenge = valid ? hanko.openRegistration(session) : QStringLiteral("none");
            script();
            const auto request = HankoFinalizeWebauthnRegistrationRequest::fromCredential(HankoStandIn::credentialFor(challenge));
            return outcome(finished(api.finalizeWebauthnRegistration(session.token, *request)));
        }
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Redirects the standard paths to test folders, and so comes before the cookie store is
        // first used.
        QStandardPaths::setTestModeEnabled(true);
        NetworkCookies::shared().clearCookies(); // whatever an earlier run left
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_hanko.emplace(m_service);
        m_probe.emplace(m_service);
    }

    // Runs after each test function and each table row, failed ones included, so a scripted reply
    // that was never used up does not meet the next call to the same path.
    void cleanup() { QVERIFY(m_hanko->fault({})); }

    // The steps depend on their order: the user's id opens the passcode, the passcode gives the
    // token, and the token opens and finishes the registration. The user's details are read three
    // times, to see `verified` turn true after the login and `hasWebauthnCredential` after the
    // registration.
    void newUserToRegisteredPasskey()
    {
        const HankoAPI &api = m_hanko->api();
        const QString email = QStringLiteral("ann@example.test");

        const auto user = finished(api.createUser(email));
        QVERIFY2(user, failureText(user));
        QVERIFY(user->userID && !user->userID->isEmpty());
        QCOMPARE(user->email.value_or(QString()), email);
        QVERIFY(user->emailID && user->createdAt);
        QCOMPARE(user->verified, std::optional<bool>(false));
        const QString userID = *user->userID;

        auto details = finished(api.getUserDetails(email));
        QVERIFY2(details, failureText(details));
        QCOMPARE(details->id, userID);
        QCOMPARE(details->emailID, *user->emailID);
        QVERIFY(!details->verified);
        QVERIFY(!details->hasWebauthnCredential);

        const auto passcode = finished(api.initializePasscodeLogin(userID));
        QVERIFY2(passcode, failureText(passcode));
        QCOMPARE(passcode->ttl, HankoRoutes::passcodeTtlSeconds);
        QVERIFY(!passcode->createdAt.isEmpty());

        // A wrong code is refused without a token: that alone decides the outcome.
        const auto wrong = finished(api.finalizePasscodeLogin(passcode->id, QStringLiteral("000000")));
        QVERIFY(!wrong);
        QCOMPARE(wrong.error().kind(), HankoError::Kind::noJwt);
        // The error kind does not tell the status, so the service's own record confirms that it
        // was a 401.
        QCOMPARE(m_probe->last(QStringLiteral("/hanko/passcode/login/finalize")).value("status").toInt(), 401);

        // The same passcode is used again: one wrong code must not use it up.
        const auto login = finished(api.finalizePasscodeLogin(passcode->id, QString::fromLatin1(HankoRoutes::devPasscode)));
        QVERIFY2(login, failureText(login));
        QCOMPARE(login->response.id, passcode->id);
        QCOMPARE(login->response.createdAt, passcode->createdAt);
        // Two dots mean three parts, the header.payload.signature shape of a signed JWT.
        QCOMPARE(login->token.count(QLatin1Char('.')), 2);

        details = finished(api.getUserDetails(email));
        QVERIFY(details && details->verified);

        HankoInitializeWebauthnRegistrationRequest request;
        request.user = {userID, email, QStringLiteral("Ann")};
        request.options.authenticatorSelection = {
            QStringLiteral("platform"), true, HankoInitializeWebauthnRegistrationRequest::UserVerificationRequirement::required};
        request.options.attestation = HankoInitializeWebauthnRegistrationRequest::ConveyancePreference::direct;
        const auto options = finished(api.initializeWebauthnRegistration(login->token, request));
        QVERIFY2(options, failureText(options));
        using Selection = HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection;
        const auto &key = options->publicKey;
        QVERIFY(!key.challenge.isEmpty());
        QCOMPARE(key.user.displayName, "Ann");
        QCOMPARE(key.user.name, email);
        QCOMPARE(key.pubKeyCredParams.size(), 2);
        QCOMPARE(key.pubKeyCredParams[0].alg, -7);
        QCOMPARE(key.authenticatorSelection.authenticatorAttachment, Selection::AuthenticatorAttachment::platform);
        QCOMPARE(key.authenticatorSelection.residentKey, Selection::ResidentKey::required);
        // The response has one enum for both fields, so ResidentKey is right here too, although
        // the request has its own UserVerificationRequirement.
        QCOMPARE(key.authenticatorSelection.userVerification, Selection::ResidentKey::required);
        QCOMPARE(key.attestation, HankoInitializeWebauthnRegistrationResponse::PublicKey::Attestation::direct);

        // The length is given because the first byte is zero: without it the text would end there
        // and the id would be empty. In base64url the bytes 00 01 02 are the 6-bit groups 0, 0, 4,
        // 2, hence the "AAEC" expected below.
        const QByteArray credentialID("\x00\x01\x02", 3);
        const auto finalize = HankoFinalizeWebauthnRegistrationRequest::fromCredential(
            HankoStandIn::credentialFor(key.challenge, credentialID));
        QVERIFY(finalize);
        const auto registered = finished(api.finalizeWebauthnRegistration(login->token, *finalize));
        QVERIFY2(registered, failureText(registered));
        QCOMPARE(registered->credentialId, "AAEC");
        QCOMPARE(registered->userId, userID);

        details = finished(api.getUserDetails(email));
        QVERIFY(details && details->hasWebauthnCredential);

        // What the service received: a POST with a JSON body everywhere, the bearer only on the passkey calls.
        for (Operation operation : {Operation::createUser, Operation::getUserDetails, Operation::initializePasscode,
                                    Operation::finalizePasscode, Operation::initializeRegistration,
                                    Operation::finalizeRegistration}) {
            const QString path = pathOf(operation);
            const QJsonObject received = m_probe->last(path);
            QCOMPARE(received.value("method").toString(), "POST");
            QCOMPARE(received.value("contentType").toString(), "application/json");
            // True for the two registration paths only. The comparison below works both ways: a
            // missing header on those fails, and so does a header on any of the other four.
            const bool bearer = path.contains(QLatin1String("/webauthn/"));
            QVERIFY2(stringList(received.value("headers")).contains(QStringLiteral("Authorization"), Qt::CaseInsensitive) == bearer,
                     qPrintable(path));
            QVERIFY2(stringList(received.value("cookies")).isEmpty(), qPrintable(path));
        }
        // Whole objects are compared, so an extra field in the body fails as well as a wrong one.
        QCOMPARE(m_probe->last(pathOf(Operation::createUser)).value("json").toObject(), QJsonObject({{"email", email}}));
        QCOMPARE(m_probe->last(pathOf(Operation::initializePasscode)).value("json").toObject(),
                 QJsonObject({{"user_id", userID}}));
        const QJsonObject sent = m_probe->last(pathOf(Operation::finalizeRegistration)).value("json").toObject();
        QCOMPARE(sent.value("id").toString(), "AAEC");
        QCOMPARE(sent.value("rawId").toString(), "AAEC");
        QCOMPARE(sent.value("type").toString(), "public-key");
        const QJsonObject response = sent.value("response").toObject();
        QCOMPARE(response.value("transports"), QJsonValue("internal"));
        QVERIFY(response.contains("clientDataJson"));
        // credentialFor() gives the same client data for the same challenge, so it can be rebuilt
        // here and compared byte for byte with what was sent. The credential id does not enter
        // into it.
        QCOMPARE(base64URLDecoded(response.value("clientDataJson").toString()),
                 std::optional<QByteArray>(HankoStandIn::credentialFor(key.challenge).rawClientDataJSON));
    }

    // Makes 40 rows: six for each of the six operations, then four on how the passcode login
    // weighs token, status and body.
    void failures_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QJsonObject>("fault");
        // When this is true, kind and code are not looked at; the K::httpError and 0 in such rows
        // only fill the columns.
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<HankoError::Kind>("kind");
        QTest::addColumn<qint64>("code"); // of an httpError

        using K = HankoError::Kind;
        // An error status is reported as httpError only when its body can be read; with an empty
        // body the expected outcome is a decoding error.
        const QJsonObject bare500{{"status", 500}, {"body", "empty"}};
        const QJsonObject cut{{"body", "cut"}};
        // The record itself arrives intact, yet the rows expect a decoding error: 201 does not
        // count as success for any of these calls.
        const QJsonObject created{{"status", 201}};
        const QJsonObject unavailable{{"status", 503}, {"body", "error"}};
        const struct {
            Operation operation;
            const char *name;
            qint64 refusal; // the service's own status for the call it refuses
        } calls[] = {
            {Operation::createUser, "createUser", 409},
            {Operation::getUserDetails, "getUserDetails", 404},
            {Operation::initializePasscode, "initializePasscodeLogin", 404},
            {Operation::finalizePasscode, "finalizePasscodeLogin", 401},
            {Operation::initializeRegistration, "initializeWebauthnRegistration", 401},
            {Operation::finalizeRegistration, "finalizeWebauthnRegistration", 400},
        };
        for (const auto &call : calls) {
            // The reference return type is needed: a lambda would otherwise return by value, while
            // the columns must be streamed into the row that QTest keeps.
            const auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", call.name, what); };
            const bool tokenFirst = call.operation == Operation::finalizePasscode;
            row("succeeds") << call.operation << true << QJsonObject() << true << K::httpError << 0LL;
            // The passcode's refusal carries no token, and that decides it.
            row("refused with an error body") << call.operation << false << QJsonObject() << false
                                              << (tokenFirst ? K::noJwt : K::httpError) << call.refusal;
            // None of these scripts touches the token, so a passcode login still receives one and
            // is judged by status and body like the other calls.
            row("503 with an error body") << call.operation << true << unavailable << false << K::httpError << 503LL;
            row("500 without a body") << call.operation << true << bare500 << false << K::decoding << 0LL;
            row("200 with a cut body") << call.operation << true << cut << false << K::decoding << 0LL;
            row("201 with the record") << call.operation << true << created << false << K::decoding << 0LL;
        }
        const Operation finalize = Operation::finalizePasscode;
        QTest::newRow("finalizePasscodeLogin: 200 without a token")
            << finalize << true << QJsonObject{{"token", "none"}} << false << K::noJwt << 0LL;
        // The same 500 with an empty body gives a decoding error when the token is there; without
        // it the missing token is reported first.
        QTest::newRow("finalizePasscodeLogin: 500 without body or token")
            << finalize << true << QJsonObject{{"status", 500}, {"body", "empty"}, {"token", "none"}} << false << K::noJwt << 0LL;
        // Counterpart of the plain refusal: the status is 401 in both, but with a token present
        // the status decides and the outcome is httpError.
        QTest::newRow("finalizePasscodeLogin: 401 with a token")
            << finalize << true << QJsonObject{{"status", 401}, {"body", "error"}} << false << K::httpError << 401LL;
        QTest::newRow("finalizePasscodeLogin: token in a cookie")
            << finalize << true << QJsonObject{{"token", "cookie"}} << true << K::httpError << 0LL;
    }

    void failures()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, valid);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, succeeds);
        QFETCH(HankoError::Kind, kind);
        QFETCH(qint64, code);

        const std::optional<HankoError> error = perform(operation, valid, fault);
        // Stops when the fault could not be scripted, since the result would then belong to an
        // ordinary call and only add a misleading second failure.
        if (QTest::currentTestFailed())
            return;
        if (succeeds) {
            // The message is evaluated even when the check passes, so the error is read only if
            // there is one.
            QVERIFY2(!error, error ? qPrintable(error->description()) : "");
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        if (kind == HankoError::Kind::httpError) {
            // A missing code becomes -1, which no row expects, so it fails the comparison instead
            // of being read from an empty optional.
            QCOMPARE(error->code().value_or(-1), code);
            QVERIFY(error->message() && !error->message()->isEmpty());
        }
        // Holds in both directions: a decoding error carries its cause, and the other kinds carry
        // none.
        QCOMPARE(error->kind() == HankoError::Kind::decoding, bool(error->decodingError()));
    }

    // The token of a cookie works as a session, and a cookie of the authentication service never
    // joins the cookies the app sends its own service.
    void cookieFormToken()
    {
        const QString userID = m_hanko->createUser(m_hanko->freshEmail());
        const QString passcode = m_hanko->openPasscode(userID);
        // Scripted after the user and passcode exist; it asks the service to deliver the token as
        // a cookie on the next finalize call.
        QVERIFY(m_hanko->fault({{"path", pathOf(Operation::finalizePasscode)}, {"token", "cookie"}}));
        const auto login = finished(m_hanko->api().finalizePasscodeLogin(passcode, QString::fromLatin1(HankoRoutes::devPasscode)));
        QVERIFY2(login, failureText(login));
        QCOMPARE(login->token.count(QLatin1Char('.')), 2);

        // The service checks the bearer on this call, so success shows that the token taken from
        // the cookie is usable and not merely well formed.
        const auto options = finished(m_hanko->api().initializeWebauthnRegistration(login->token,
                                                                                   HankoStandIn::registrationRequest(userID)));
        QVERIFY2(options, failureText(options));
        const CookieDictionary cookies = NetworkCookies::shared().customCookies();
        QVERIFY(!cookies.contains(QStringLiteral("hanko")));
        QVERIFY(!cookies.contains(QStringLiteral("lang")));
    }

    void argumentsGoOutAsGiven()
    {
        // The spaces must reach the service untrimmed: the recorded body still has them, and the
        // 400 shows that the service, not the client, turned the address down.
        const auto spaced = finished(m_hanko->api().createUser(QStringLiteral(" a@b.test ")));
        QCOMPARE(m_probe->last(pathOf(Operation::createUser)).value("json").toObject(),
                 QJsonObject({{"email", " a@b.test "}}));
        QVERIFY(!spaced);
        QCOMPARE(spaced.error().kind(), HankoError::Kind::httpError);
        QCOMPARE(spaced.error().code().value_or(-1), 400);

        // An empty token still sends the header; the service turns it away.
        const auto anonymous = finished(m_hanko->api().initializeWebauthnRegistration(
            QString(), HankoStandIn::registrationRequest(QStringLiteral("u"))));
        QVERIFY(stringList(m_probe->last(pathOf(Operation::initializeRegistration)).value("headers"))
                    .contains(QStringLiteral("Authorization"), Qt::CaseInsensitive));
        QVERIFY(!anonymous);
        QCOMPARE(anonymous.error().code().value_or(-1), 401);
        QCOMPARE(anonymous.error().message().value_or(QString()), "Unauthorized");
    }

    void silentServiceTimesOut()
    {
        NetworkCustomPlugin::setTimeoutsMs(300, 300);
        // The timeouts are set through a static call and so outlive this test; the guard puts them
        // back even when a failed check returns early.
        const auto restore = qScopeGuard([] { NetworkCustomPlugin::setTimeoutsMs(60'000, 180'000); });
        const QString email = m_hanko->freshEmail();
        QVERIFY(m_hanko->fault({{"path", pathOf(Operation::getUserDetails)}, {"delayMs", 5000}}));
        QElapsedTimer clock;
        clock.start();
        const auto details = finished(m_hanko->api().getUserDetails(email));
        QVERIFY(!details);
        QCOMPARE(details.error().kind(), HankoError::Kind::session);
        QCOMPARE(details.error().networkError(), QNetworkReply::OperationCanceledError);
        // The call should end at about 300 ms. The lower bound, 50 ms looser, rules out an
        // immediate failure, and the upper one, below the scripted 5000 ms, shows that the reply
        // was not waited for.
        QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
    }

    void ownerEndsTheRequest()
    {
        QVERIFY(m_hanko->fault({{"path", pathOf(Operation::getUserDetails)}, {"delayMs", 5000}}));
        // On the heap because the timer deletes it in mid-request. The 50 ms run out inside the
        // event loop of finished(), while the service is still holding back its reply.
        auto *owner = new QObject;
        QTimer::singleShot(50, owner, [owner] { delete owner; });
        QElapsedTimer clock;
        clock.start();
        const auto details = finished(m_hanko->api().getUserDetails(m_hanko->freshEmail(), owner));
        QVERIFY(!details);
        QCOMPARE(details.error().kind(), HankoError::Kind::session);
        // The same error as for a timeout. Here the timeouts are back at their long values, so an
        // end before 4500 ms comes from the owner's deletion.
        QCOMPARE(details.error().networkError(), QNetworkReply::OperationCanceledError);
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
    }

    void insecureBaseURLSendsNothing()
    {
        const int before = m_probe->total(); // counts its own request too
        // A stand-in reached by name, not as loopback, is refused like any plain http host.
        const QString origin = m_service.originText().replace(QStringLiteral("127.0.0.1"), QStringLiteral("tovix-hanko.test"));
        const HankoAPI plain{QUrl(origin + QStringLiteral("/hanko"))};
        // Must be registered before the call that logs it. It also acts as a check, since QTest
        // fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "not sent: the base address is neither https nor a loopback host");
        const auto refused = finished(plain.finalizePasscodeLogin(QStringLiteral("pc"), QStringLiteral("123456")));
        QVERIFY(!refused);
        QCOMPARE(refused.error().kind(), HankoError::Kind::insecureBaseURL);
        // The one extra request is that of this total() itself: if the first call gave 40, this
        // one gives 41, and a 42 would mean that the client had sent something.
        QCOMPARE(m_probe->total(), before + 1);
    }

    // Runs after the last cleanup(), which still needs the service alive to take its request.
    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }
};

// Gives the tests a QCoreApplication: the event loop that the network calls need, without a
// display.
QTEST_GUILESS_MAIN(tst_HankoAPI)
#include "tst_HankoAPI.moc"
