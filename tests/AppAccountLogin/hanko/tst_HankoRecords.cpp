/*
 * Checks how the login client reads and writes its data: tokens found in reply headers, JSON
 * records decoded and encoded, base64url text, prepared requests and permitted base URLs. Inputs
 * are built in memory, so no service runs and nothing is sent. Most tests are a pair, where a
 * _data slot fills a table and the slot of the same name runs once per row, fetching cells by
 * column name and type, so both halves must change together. Helpers supply the inputs: one wraps
 * a status, body and headers as a finished exchange, and others vary a sample text or turn a
 * decode into an error text.
 */
#include "AppAccountLogin/hanko/Base64URL.h"
#include "AppAccountLogin/hanko/HankoAPI.h"
#include "AppAccountLogin/hanko/HankoEndpoint.h"
#include "AppAccountLogin/hanko/HankoReply.h"
#include "AppAccountLogin/hanko/TokenExtractor.h"
#include "HankoResultText.h"
#include "NetworkKit/RequestProvider.h"

#include <QTest>

using Headers = TokenExtractor::Headers;
using Selection = HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection;

// QtTest stores table cells through Qt's meta-type system, so these column types are declared to
// it. The macro specialises a template in the global namespace and therefore has to stay outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(Headers)
Q_DECLARE_METATYPE(HankoError::Kind)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// A complete passcode record, used for both the initialize and the finalize reply. Its values are
// repeated as literals in replyRoutine and passcodeLoginReply, so a change here must be made there
// too.
const QByteArray kPasscode = R"({"id":"pc-1","ttl":300,"created_at":"2024-05-01T08:30:00Z"})";
// options() edits this text by exact byte match, so its spacing, member order and commas matter to
// the rows that use it. It has no "authenticatorAttachment"; rows that need one insert it in front
// of "requireResidentKey".
const QByteArray kRegistrationOptions =
    R"({"publicKey":{"rp":{"name":"Example","id":"login.example.test"},"user":{"id":"dS0x","name":"ann@example.test",)"
    R"("displayName":"Ann"},"challenge":"Y2hhbGxlbmdlLTE","pubKeyCredParams":[{"type":"public-key","alg":-7},)"
    R"({"type":"public-key","alg":-257}],"timeout":60000,"authenticatorSelection":{"requireResidentKey":true,)"
    R"("residentKey":"required","userVerification":"preferred"},"attestation":"none"}})";

// The registration options with one member of "authenticatorSelection" (or the whole "timeout") replaced.
QByteArray options(const QByteArray &from, const QByteArray &to)
{
    // Works on a copy because replace() edits in place. It changes every occurrence, so the
    // searched text should be unique, as "60000" is here. An empty replacement removes a member,
    // provided the searched text includes one neighbouring comma.
    QByteArray text = kRegistrationOptions;
    // If the searched text were absent, replace() would change nothing and the row would quietly
    // test the unmodified options.
    Q_ASSERT(text.contains(from));
    return text.replace(from, to);
}

// An absent status stands for a response that is not HTTP. The error is separate from the status,
// so a row can combine them, such as status 200 with a connection closed midway.
NetworkExchange reply(std::optional<int> status, QByteArray body, Headers headers = {},
                      QNetworkReply::NetworkError error = QNetworkReply::NoError)
{
    NetworkExchange exchange;
    exchange.statusCode = status;
    exchange.body = std::move(body);
    exchange.headers = std::move(headers);
    exchange.error = error;
    exchange.errorString = error == QNetworkReply::NoError ? QString() : QStringLiteral("failed");
    return exchange;
}

// The text as the encoder would write the same members in the same order.
QByteArray canonical(const QByteArray &text)
{
    // Parsing and writing the expected text again gives it the encoder's own spacing and escaping,
    // so a comparison fails over content and not over how the literal was typed.
    superjson::Json json;
    const bool ok = superjson::parseJSON(std::string_view(text.constData(), std::size_t(text.size())), json);
    Q_ASSERT(ok);
    return superjson::toJSONText(json);
}

// The decoder's complaint about the text as that record, or an empty text when it decodes.
template <class T>
QString complaint(const QByteArray &text)
{
    // The empty text is the sign of success, so callers rely on a failed decode having a message
    // that is not empty.
    const superjson::DecodeResult<T> result = superjson::decodeStrict<T>(text);
    return result ? QString() : QString::fromStdString(result.error().what());
}

} // namespace

// The class keeps no fields and has no init or cleanup slot, so each test can run alone or in any
// order.
class tst_HankoRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenExtraction_data()
    {
        // In the token column a null QString and an empty one mean different things: QString()
        // expects noJwt, while the literal "" becomes an empty, non-null string and expects a
        // successful empty token.
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("token"); // null: noJwt

        const auto cookie = [](const QByteArray &value) { return Headers{{"Set-Cookie", value}}; };
        // The cookie stands first in the list, so the result "A" shows that precedence goes by
        // header name and not by position.
        QTest::newRow("header wins over the cookie")
            << Headers{{"Set-Cookie", "hanko=C; Path=/; HttpOnly"}, {"X-Auth-Token", "A"}} << "A";
        QTest::newRow("header name in any case") << Headers{{"x-auth-token", "A"}} << "A";
        QTest::newRow("empty header is an empty token") << Headers{{"X-Auth-Token", ""}} << "";
        QTest::newRow("cookie with more attributes")
            << cookie("hanko=T; Path=/; HttpOnly; Secure; SameSite=Lax") << "T";
        QTest::newRow("empty cookie") << cookie("hanko=; Path=/; HttpOnly") << "";
        // The token runs up to the last "; Path=/; HttpOnly" in the line, so the first such pair,
        // and the "b" after it, end up inside the token.
        QTest::newRow("greedy to the last attributes")
            << cookie("hanko=a; Path=/; HttpOnly; b; Path=/; HttpOnly") << "a; Path=/; HttpOnly; b";
        // The attributes are matched as the fixed sequence Path, then HttpOnly; the same two
        // swapped give no token.
        QTest::newRow("attributes in another order") << cookie("hanko=T; HttpOnly; Path=/") << QString();
        // The cookie's name is case-sensitive, unlike the header's name above.
        QTest::newRow("name in another case") << cookie("Hanko=T; Path=/; HttpOnly") << QString();
        // "hanko=" is found anywhere in the line and not just at the start of a name, so
        // "xhanko=T" yields T as well.
        QTest::newRow("longer name ending in hanko") << cookie("xhanko=T; Path=/; HttpOnly") << "T";
        // Qt hands over repeated Set-Cookie fields as one value with line breaks between them, so
        // the wanted cookie may begin on a later line.
        QTest::newRow("Qt's joined lines stay apart")
            << cookie("other=1; Path=/; HttpOnly\nhanko=J; Path=/; HttpOnly; Secure") << "J";
        // The first line lacks HttpOnly and the second lacks the hanko cookie. A match that
        // crossed the line break would return "J; Path=/", a break and "x=1"; noJwt shows that a
        // match stays within one line.
        QTest::newRow("repeated fields read as joined lines")
            << Headers{{"Set-Cookie", "hanko=J; Path=/"}, {"set-cookie", "x=1; Path=/; HttpOnly"}} << QString();
        QTest::newRow("neither header") << Headers{{"Content-Type", "application/json"}} << QString();
    }

    void tokenExtraction()
    {
        QFETCH(Headers, headers);
        QFETCH(QString, token);
        const HankoResult<QString> extracted = TokenExtractor(headers).extract();
        // Testing isNull() and not isEmpty() keeps the rows with an empty token on the success
        // side.
        if (token.isNull()) {
            QVERIFY(!extracted);
            QCOMPARE(extracted.error().kind(), HankoError::Kind::noJwt);
        } else {
            QVERIFY2(extracted, failureText(extracted));
            QCOMPARE(*extracted, token);
        }
    }

    void replyRoutine_data()
    {
        QTest::addColumn<int>("status"); // -1: not an HTTP response
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("networkError");
        QTest::addColumn<bool>("succeeds");
        // On rows that succeed, kind and code are fillers that the test doesn't look at. The code
        // is compared just for httpError rows and is 0 elsewhere.
        QTest::addColumn<HankoError::Kind>("kind");
        QTest::addColumn<qint64>("code");

        using K = HankoError::Kind;
        const QByteArray notFound = R"({"code":404,"message":"user not found","detail":"x"})";
        QTest::newRow("200 with the record") << 200 << kPasscode << 0 << true << K::httpError << 0LL;
        QTest::newRow("200 with an error body") << 200 << notFound << 0 << false << K::decoding << 0LL;
        // Status 200 alone leads to the record here. With 201 the body is read as an error body,
        // and a good passcode record fails there because it has no code or message.
        QTest::newRow("201 with the record") << 201 << kPasscode << 0 << false << K::decoding << 0LL;
        // The status is 204 but the expected code is 404, which shows that the error's code is
        // taken from the body and not from the status line.
        QTest::newRow("204 with an error body") << 204 << notFound << 0 << false << K::httpError << 404LL;
        QTest::newRow("404 with an error body")
            << 404 << notFound << int(QNetworkReply::ContentNotFoundError) << false << K::httpError << 404LL;
        // Qt reports statuses such as 401 and 404 as network errors too. These must still be read
        // as the service's error body, or its code and message would be lost behind a session
        // error.
        QTest::newRow("401 as Qt reports it")
            << 401 << QByteArray(R"({"code":401,"message":"x"})") << int(QNetworkReply::AuthenticationRequiredError)
            << false << K::httpError << 401LL;
        QTest::newRow("500 without a body") << 500 << QByteArray() << 0 << false << K::decoding << 0LL;
        QTest::newRow("error body without message") << 400 << QByteArray(R"({"code":400})") << 0 << false << K::decoding << 0LL;
        QTest::newRow("error code as text")
            << 400 << QByteArray(R"({"code":"400","message":"x"})") << 0 << false << K::decoding << 0LL;
        // Without a status, the network error decides the kind: none gives invalidResponse, while
        // the refused connection in the next row gives session.
        QTest::newRow("not an HTTP response") << -1 << kPasscode << 0 << false << K::invalidResponse << 0LL;
        QTest::newRow("no connection")
            << -1 << QByteArray() << int(QNetworkReply::ConnectionRefusedError) << false << K::session << 0LL;
        // The half-written body would fail as decoding if it were read. Expecting session shows
        // that a broken connection is judged before the body, even with status 200.
        QTest::newRow("cut off after the status")
            << 200 << QByteArray("{\"id\"") << int(QNetworkReply::RemoteHostClosedError) << false << K::session << 0LL;
    }

    void replyRoutine()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, networkError);
        QFETCH(bool, succeeds);
        QFETCH(HankoError::Kind, kind);
        QFETCH(qint64, code);

        // Table cells hold a plain int, so -1 is turned into an absent status here.
        const auto result = hankoReply<HankoInitializePasscodeLoginResponse>(
            reply(status < 0 ? std::nullopt : std::optional<int>(status), body, {},
                  QNetworkReply::NetworkError(networkError)));
        if (succeeds) {
            QVERIFY2(result, failureText(result));
            QCOMPARE(result->id, "pc-1");
            QCOMPARE(result->ttl, 300);
            QCOMPARE(result->createdAt, "2024-05-01T08:30:00Z");
            return;
        }
        QVERIFY(!result);
        QCOMPARE(result.error().kind(), kind);
        if (kind == HankoError::Kind::httpError) {
            // value_or(-1) turns a missing code into an ordinary mismatch, since no row expects
            // -1.
            QCOMPARE(result.error().code().value_or(-1), code);
            QVERIFY(result.error().message());
        }
        if (kind == HankoError::Kind::decoding)
            QVERIFY(result.error().decodingError());
        // A session error must keep Qt's own error number, so that a caller can tell a refused
        // connection from a closed one.
        if (kind == HankoError::Kind::session)
            QCOMPARE(int(result.error().networkError()), networkError);
    }

    void passcodeLoginReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<HankoError::Kind>("kind"); // noJwt... or httpError with a token of "J" for success
        QTest::addColumn<bool>("succeeds");

        using K = HankoError::Kind;
        // This header decides several rows: with it the body and status are examined, without it
        // the result is noJwt whatever they say.
        const Headers token{{"X-Auth-Token", "J"}};
        const QByteArray error = R"({"code":401,"message":"x"})";
        QTest::newRow("200 with token") << 200 << kPasscode << token << K::httpError << true;
        QTest::newRow("200 with the cookie")
            << 200 << kPasscode << Headers{{"Set-Cookie", "a=1; Path=/\nhanko=J; Path=/; HttpOnly; Secure"}}
            << K::httpError << true;
        QTest::newRow("200 without token") << 200 << kPasscode << Headers{} << K::noJwt << false;
        // The token is looked for before the status is judged, so a refused login without one
        // reports noJwt. The same 401 with a token, in the next row, reports httpError.
        QTest::newRow("401 without token") << 401 << error << Headers{} << K::noJwt << false;
        QTest::newRow("401 with token") << 401 << error << token << K::httpError << false;
        // A token alone isn't enough: when the record lacks ttl the whole login fails and the
        // token is not handed out.
        QTest::newRow("token, body without ttl")
            << 200 << QByteArray(R"({"id":"pc-1","created_at":"x"})") << token << K::decoding << false;
        // The missing status outweighs a good token and body. The kind is invalidResponseType
        // here, whereas hankoReply gives invalidResponse for the same case.
        QTest::newRow("not an HTTP response") << -1 << kPasscode << token << K::invalidResponseType << false;
    }

    void passcodeLoginReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(HankoError::Kind, kind);
        QFETCH(bool, succeeds);

        const HankoResult<HankoPasscodeLogin> login =
            hankoPasscodeLoginReply(reply(status < 0 ? std::nullopt : std::optional<int>(status), body, headers));
        if (succeeds) {
            QVERIFY2(login, failureText(login));
            QCOMPARE(login->token, "J");
            QCOMPARE(login->response.id, "pc-1");
            return;
        }
        QVERIFY(!login);
        QCOMPARE(login.error().kind(), kind);
    }

    // Strict reading: the exact JSON kind for every member, required ones present, extras ignored.
    void recordStrictness_data()
    {
        // The key selects the record type in recordStrictness, because a template argument can't
        // come from a table cell. A new key needs its own branch there, since an unknown one is
        // decoded as the finalized registration.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("passcode") << "passcode" << kPasscode << true;
        QTest::newRow("passcode, extra member")
            << "passcode" << QByteArray(R"({"id":"p","ttl":1,"created_at":"c","extra":[1]})") << true;
        QTest::newRow("passcode, ttl as text") << "passcode" << QByteArray(R"({"id":"p","ttl":"300","created_at":"c"})") << false;
        // Numbers are judged by value and not by spelling: 300.0 is whole and fits ttl, while the
        // timeout of 60000.5 further down is refused.
        QTest::newRow("passcode, ttl written 300.0") << "passcode" << QByteArray(R"({"id":"p","ttl":300.0,"created_at":"c"})") << true;
        QTest::newRow("passcode, id null") << "passcode" << QByteArray(R"({"id":null,"ttl":1,"created_at":"c"})") << false;
        QTest::newRow("passcode, created_at a number") << "passcode" << QByteArray(R"({"id":"p","ttl":1,"created_at":5})") << false;
        QTest::newRow("user details")
            << "details" << QByteArray(R"({"id":"u","verified":true,"email_id":"e","has_webauthn_credential":false})") << true;
        QTest::newRow("user details, verified missing")
            << "details" << QByteArray(R"({"id":"u","email_id":"e","has_webauthn_credential":false})") << false;
        QTest::newRow("user details, verified as 1")
            << "details" << QByteArray(R"({"id":"u","verified":1,"email_id":"e","has_webauthn_credential":false})") << false;
        QTest::newRow("created user")
            << "user" << QByteArray(R"({"user_id":"u-1","email_id":"e-1","email":"ann@example.test","created_at":"x","verified":false})")
            << true;
        QTest::newRow("created user, all optional") << "user" << QByteArray("{}") << true;
        // For an optional member null counts as absent, whereas the required id of the passcode
        // record refuses null.
        QTest::newRow("created user, nulls") << "user" << QByteArray(R"({"user_id":null,"verified":null})") << true;
        QTest::newRow("created user, credential object")
            << "user" << QByteArray(R"({"webauthn_credentials":{"id":"c"}})") << true;
        // The member holds a single credential object, so even a list with one such object is
        // refused.
        QTest::newRow("created user, credential list")
            << "user" << QByteArray(R"({"webauthn_credentials":[{"id":"c"}]})") << false;
        QTest::newRow("created user, e-mail a number") << "user" << QByteArray(R"({"email":5})") << false;
        QTest::newRow("options") << "options" << kRegistrationOptions << true;
        QTest::newRow("options, attachment null")
            << "options" << options("\"requireResidentKey\"", "\"authenticatorAttachment\":null,\"requireResidentKey\"") << true;
        // The searched text includes the trailing comma, so the JSON stays valid and the failure
        // comes from the missing member and not from broken syntax.
        QTest::newRow("options, residentKey missing") << "options" << options("\"residentKey\":\"required\",", "") << false;
        QTest::newRow("options, fractional timeout") << "options" << options("60000", "60000.5") << false;
        // Enum texts are matched with their case, so "None" is as unknown as "usb" is for the
        // attachment.
        QTest::newRow("options, unknown attestation")
            << "options" << options("\"attestation\":\"none\"", "\"attestation\":\"None\"") << false;
        QTest::newRow("options, unknown attachment")
            << "options" << options("\"requireResidentKey\"", "\"authenticatorAttachment\":\"usb\",\"requireResidentKey\"") << false;
        QTest::newRow("options, user without displayName") << "options" << options(",\"displayName\":\"Ann\"", "") << false;
        QTest::newRow("registered") << "registered" << QByteArray(R"({"credential_id":"AAEC","user_id":"u-1"})") << true;
        QTest::newRow("registered, user_id missing") << "registered" << QByteArray(R"({"credential_id":"AAEC"})") << false;
    }

    void recordStrictness()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);

        QString error;
        if (record == QLatin1String("passcode"))
            error = complaint<HankoFinalizePasscodeLoginResponse>(json);
        else if (record == QLatin1String("details"))
            error = complaint<HankoUserDetailsResponse>(json);
        else if (record == QLatin1String("user"))
            error = complaint<HankoCreateUserResponse>(json);
        else if (record == QLatin1String("options"))
            error = complaint<HankoInitializeWebauthnRegistrationResponse>(json);
        else
            error = complaint<HankoFinalizeWebauthnRegistrationResponse>(json);
        // The row passes when the outcome matches in either direction. On a mismatch the message
        // is the decoder's complaint, or "decoded" when a text that should be refused was
        // accepted.
        QVERIFY2(error.isEmpty() == decodes, qPrintable(error.isEmpty() ? QStringLiteral("decoded") : error));
    }

    void registrationOptionsAsReceived()
    {
        const auto plain = superjson::decodeStrict<HankoInitializeWebauthnRegistrationResponse>(kRegistrationOptions);
        QVERIFY(plain);
        const auto &key = plain->publicKey;
        QCOMPARE(key.challenge, "Y2hhbGxlbmdlLTE"); // not decoded
        QCOMPARE(key.user.id, "dS0x");
        QCOMPARE(key.rp.id, "login.example.test");
        QCOMPARE(key.pubKeyCredParams.size(), 2);
        QCOMPARE(key.pubKeyCredParams[0].alg, -7);
        QCOMPARE(key.pubKeyCredParams[1].alg, -257);
        QCOMPARE(key.timeout, 60000);
        QVERIFY(!key.authenticatorSelection.authenticatorAttachment);
        QCOMPARE(key.authenticatorSelection.residentKey, Selection::ResidentKey::required);
        // userVerification shares its enum type with residentKey, hence the ResidentKey name here.
        QCOMPARE(key.authenticatorSelection.userVerification, Selection::ResidentKey::preferred);

        // Makes two edits to one text: options() swaps the attestation, then a second replace on
        // the returned copy inserts the attachment. The JSON value "cross-platform" maps to the
        // enumerator crossPlatform, as a hyphen can't appear in a C++ name.
        const auto other = superjson::decodeStrict<HankoInitializeWebauthnRegistrationResponse>(
            options("\"attestation\":\"none\"", "\"attestation\":\"enterprise\"")
                .replace("\"requireResidentKey\"", "\"authenticatorAttachment\":\"cross-platform\",\"requireResidentKey\""));
        QVERIFY(other);
        QCOMPARE(other->publicKey.attestation, HankoInitializeWebauthnRegistrationResponse::PublicKey::Attestation::enterprise);
        QCOMPARE(other->publicKey.authenticatorSelection.authenticatorAttachment,
                 Selection::AuthenticatorAttachment::crossPlatform);
    }

    void requestEncoding()
    {
        using Request = HankoInitializeWebauthnRegistrationRequest;
        Request bare;
        // With just the id set, unset members are left out and not written as null. The selection
        // remains as an empty object, and attestation is written with its default, "none".
        bare.user.id = QStringLiteral("u-1");
        QCOMPARE(superjson::encodeText(bare),
                 canonical(R"({"user":{"id":"u-1"},"options":{"authenticatorSelection":{},"attestation":"none"}})"));

        Request full;
        full.user = {QStringLiteral("u-1"), QStringLiteral("ann@example.test"), QStringLiteral("Ann")};
        // requireResidentKey is set to false and must appear in the text: an explicit false
        // differs from a value that was not set.
        full.options.authenticatorSelection = {QStringLiteral("platform"), false, Request::UserVerificationRequirement::discouraged};
        full.options.attestation = Request::ConveyancePreference::direct;
        QCOMPARE(superjson::encodeText(full),
                 canonical(R"({"user":{"id":"u-1","name":"ann@example.test","displayName":"Ann"},"options":{)"
                        R"("authenticatorSelection":{"authenticatorAttachment":"platform","requireResidentKey":false,)"
                        R"("userVerification":"discouraged"},"attestation":"direct"}})"));

        // The lengths are given because the first byte is zero, which would end a C string and
        // leave the array empty. The bytes 00 01 02 become "AAEC", written as both id and rawId,
        // while type and transports are not taken from the credential.
        const auto finalize = HankoFinalizeWebauthnRegistrationRequest::fromCredential(
            {QByteArray("\x00\x01\x02", 3), QByteArray("{\"type\":\"webauthn.create\"}"), QByteArray("\xfb\xff", 2)});
        QVERIFY(finalize);
        QCOMPARE(superjson::encodeText(*finalize),
                 canonical(R"({"id":"AAEC","rawId":"AAEC","type":"public-key","response":{)"
                        R"("clientDataJson":"eyJ0eXBlIjoid2ViYXV0aG4uY3JlYXRlIn0","attestationObject":"-_8",)"
                        R"("transports":"internal"}})"));

        // An empty attestation object yields no request at all, so callers have to test the result
        // before using it.
        QVERIFY(!HankoFinalizeWebauthnRegistrationRequest::fromCredential({QByteArray("id"), QByteArray("{}"), QByteArray()}));
    }

    void base64URL_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        // The bits of fb ff split into 62, 63 and 60, which are "-", "_" and "8" in the URL
        // alphabet; the standard alphabet would begin with "+/".
        QTest::newRow("url letters") << QByteArray("\xfb\xff", 2) << "-_8";
        // Four bytes fill six characters, and the two = that would pad them to eight are left off.
        QTest::newRow("two = dropped") << QByteArray("hi!?") << "aGkhPw";
        QTest::newRow("one = dropped") << QByteArray("hi") << "aGk";
        QTest::newRow("no padding") << QByteArray("abc") << "YWJj";
        // Empty text decodes to an empty array and not to nullopt, which is kept for invalid text.
        QTest::newRow("empty") << QByteArray("") << "";
    }

    void base64URL()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(base64URLEncoded(bytes), text);
        // Decoding the expected text and not the encoder's output keeps a shared mistake in both
        // directions from cancelling out.
        QCOMPARE(base64URLDecoded(text), std::optional<QByteArray>(bytes));
    }

    // These texts are never produced by the encoder, so they can't go through the round trip
    // above.
    void base64URLDecodingOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QByteArray>>("bytes");

        QTest::newRow("standard letters too") << "+/8" << std::optional<QByteArray>(QByteArray("\xfb\xff", 2));
        QTest::newRow("padding given") << "aGk=" << std::optional<QByteArray>("hi");
        // Five characters leave one over, and its six bits can't make up a byte.
        QTest::newRow("length 1 past a multiple of 4") << "aGkhP" << std::optional<QByteArray>();
        QTest::newRow("not base64") << "a*bc" << std::optional<QByteArray>();
        // Blanks and foreign characters make the whole text invalid. Qt's default decoding would
        // skip them and return bytes for damaged input.
        QTest::newRow("blank inside") << "aG k" << std::optional<QByteArray>();
    }

    void base64URLDecodingOnly()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QByteArray>, bytes);
        QCOMPARE(base64URLDecoded(text), bytes);
    }

    // What goes on the wire, before anything is sent: the request provider's build of an endpoint.
    void preparedRequest_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token"); // null: no bearer
        QTest::addColumn<QByteArray>("authorization");

        QTest::newRow("plain") << "https://hanko.example.test" << "https://hanko.example.test/users" << QString() << QByteArray();
        // The base ends in a slash and the path starts with one; they must merge into a single
        // slash, and the base's own path must stay.
        QTest::newRow("base with a path and slash")
            << "https://example.test/hanko/" << "https://example.test/hanko/users" << QString() << QByteArray();
        QTest::newRow("bearer") << "https://example.test" << "https://example.test/users" << "t.k.n" << QByteArray("Bearer t.k.n");
        // An empty token still sends the header, as "Bearer " with its trailing blank; a null one
        // sends no header.
        QTest::newRow("empty bearer") << "https://example.test" << "https://example.test/users" << "" << QByteArray("Bearer ");
    }

    void preparedRequest()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);

        const std::optional<QString> bearer = token.isNull() ? std::nullopt : std::optional<QString>(token);
        const HankoEndpoint endpoint(QUrl(base), QStringLiteral("/users"), R"({"email":" a@b "})", bearer);
        const RequestProvider::Prepared prepared = RequestProvider::shared().prepare(endpoint);
        QCOMPARE(prepared.request.url().toString(), url);
        QCOMPARE(prepared.verb, "POST");
        // The blanks around the address must survive, as the body is passed on byte for byte.
        QCOMPARE(prepared.body, R"({"email":" a@b "})");
        QCOMPARE(prepared.request.rawHeader("Content-Type"), "application/json");
        // rawHeader() returns an empty array for an absent header, so presence is checked
        // separately from the value.
        QCOMPARE(prepared.request.hasRawHeader("Authorization"), !token.isNull());
        QCOMPARE(prepared.request.rawHeader("Authorization"), authorization);
        // The service's own headers and cookies stay with the service.
        QVERIFY(!prepared.request.hasRawHeader("Cookie"));
        QVERIFY(!prepared.request.hasRawHeader("X-Request-Device"));
        QCOMPARE(prepared.request.transferTimeout(), 60000);
        // Under this policy Qt follows a redirect only to the same scheme, host and port, so the
        // bearer token isn't carried to another origin.
        QCOMPARE(prepared.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }

    // The rows expect https to be accepted with a host, and plain http just for loopback addresses
    // and localhost.
    void allowedBaseURLs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("https") << "https://hanko.example.test/api" << true;
        QTest::newRow("http elsewhere") << "http://hanko.example.test" << false;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8787/hanko" << true;
        // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
        QTest::newRow("http to 127.3.4.5") << "http://127.3.4.5" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8000" << true;
        QTest::newRow("http to localhost") << "http://localhost:8000" << true;
        // The host must equal localhost; a name that merely contains it could lead to another
        // machine.
        QTest::newRow("http to a name ending in localhost") << "http://evil-localhost.example" << false;
        QTest::newRow("http to 10.0.0.1") << "http://10.0.0.1" << false;
        QTest::newRow("file") << "file:///tmp/hanko" << false;
        // A loopback host makes up for missing encryption with http, but doesn't admit other
        // schemes.
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void allowedBaseURLs()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(HankoAPI::isAllowedBaseURL(QUrl(url)), allowed);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_HankoRecords)
#include "tst_HankoRecords.moc"
