/*
 * Checks how a finished exchange is turned into the outcome a caller sees: success with the body
 * text, a service failure with a message to show, or another failure with a description. judged()
 * builds the exchange, runs it through NetworkCustomPlugin and passes the result to judgeResult(),
 * in the same order for every row. replies() varies status, body and mode with a working
 * connection, while transport() varies the connection error under a body that claims success.
 */
#include "NetworkKit/NetworkAPI.h"
#include "NetworkKit/NetworkPlugins.h"
#include "NetworkKit/NetworkReplyOperators.h"

#include <QTemporaryDir>
#include <QTest>

// Lets the expected kind be a data column of its own.
Q_DECLARE_METATYPE(ServiceOutcome::Kind)

namespace {

class AnyEndpoint : public NetworkAPI
{
public:
    QString path() const override { return QStringLiteral("/x"); }
};

// What Qt reports for an HTTP status.
QNetworkReply::NetworkError errorForStatus(int status)
{
    if (status >= 200 && status < 300)
        return QNetworkReply::NoError;
    if (status == 404)
        return QNetworkReply::ContentNotFoundError;
    if (status == 401)
        return QNetworkReply::AuthenticationRequiredError;
    if (status >= 500)
        return QNetworkReply::InternalServerError;
    // Takes every status not named above, such as 400.
    return QNetworkReply::ProtocolInvalidOperationError;
}

// A transport error given by the caller takes precedence; without one the error is derived from
// the status, so 404 becomes ContentNotFoundError.
ServiceOutcome judged(int status, const QByteArray &body, ReplyMode mode,
                      QNetworkReply::NetworkError transport = QNetworkReply::NoError, const QString &description = {})
{
    NetworkResult r;
    // Status 0 leaves the field unset, as when the connection failed before any status line came.
    if (status > 0)
        r.exchange.statusCode = status;
    r.exchange.body = body;
    r.exchange.error = transport != QNetworkReply::NoError ? transport : errorForStatus(status);
    r.exchange.errorString = description;
    NetworkCustomPlugin().process(r, AnyEndpoint());
    return judgeResult(r, mode);
}

} // namespace

class tst_NetworkReplyOperators : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<ServiceOutcome::Kind>("kind");
        QTest::addColumn<QString>("message");

        const auto ok = ServiceOutcome::Kind::Success;
        const auto service = ServiceOutcome::Kind::ServiceFailure;
        const auto other = ServiceOutcome::Kind::OtherFailure;
        QTest::newRow("envelope") << 200 << QByteArray(R"({"success":true,"data":"ok"})") << false << ok << "";
        QTest::newRow("error text") << 200 << QByteArray(R"({"error":"JWT is expired"})") << false << service << "JWT is expired";
        // An "error" text fails a generic call but not an upload, which this row and the one
        // before show with the same body.
        QTest::newRow("error text, upload") << 200 << QByteArray(R"({"error":"JWT is expired"})") << true << ok << "";
        QTest::newRow("error null") << 200 << QByteArray(R"({"error":null})") << false << ok << "";
        // Only a text counts as an error here; null and numbers leave the reply a success.
        QTest::newRow("error number") << 200 << QByteArray(R"({"error":5})") << false << ok << "";
        QTest::newRow("code 0") << 200 << QByteArray(R"({"code":0,"message":"fine"})") << false << ok << "";
        QTest::newRow("code 1001") << 200 << QByteArray(R"({"code":1001,"message":"bad"})") << false << service << "bad";
        // A nonzero "code" fails an upload as well, and any 2xx status is examined, not just 200.
        QTest::newRow("code 5, upload") << 201 << QByteArray(R"({"code":5,"message":"bad"})") << true << service << "bad";
        QTest::newRow("code without message") << 200 << QByteArray(R"({"code":5})") << false << service << "";
        // The code has to be a number: "5" as text is ignored, together with its message.
        QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"5","message":"m"})") << false << ok << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false << ok << "";
        // A 404 with a JSON message shows a fixed text instead of "gone", while the plain text in
        // the next row is shown as it came.
        QTest::newRow("404 message") << 404 << QByteArray(R"({"message":"gone"})") << false << service << "404 Not Found";
        QTest::newRow("404 text") << 404 << QByteArray("nothing here") << false << service << "nothing here";
        QTest::newRow("401 expired") << 401 << QByteArray(R"({"message":"JWT is expired"})") << false << service << "JWT is expired";
        // An object with neither "message" nor "error" gets the general text.
        QTest::newRow("500 empty object") << 500 << QByteArray("{}") << false << service << "😭 出现错误";
        QTest::newRow("502 text") << 502 << QByteArray("Bad Gateway") << false << service << "Bad Gateway";
        // When both fields are present, "error" is shown before "message".
        QTest::newRow("400 error wins") << 400 << QByteArray(R"({"message":"m","error":"e"})") << false << service << "e";
        // An array has no fields to read, so the body text itself becomes the message.
        QTest::newRow("500 array") << 500 << QByteArray("[1]") << false << service << "[1]";
        QTest::newRow("500 upload") << 500 << QByteArray(R"({"message":"M"})") << true << service << "M";
        // A generic call needs readable text, so these bytes fail it even with status 200; the
        // upload in the next row accepts them.
        QTest::newRow("200 not utf-8") << 200 << QByteArray("\xff\xfe{") << false << other << "";
        QTest::newRow("200 not utf-8, upload") << 200 << QByteArray("\xff\xfe{") << true << ok << "";
        // Neither JSON nor text can be had from this body, so the message falls back to the status
        // number.
        QTest::newRow("500 not utf-8") << 500 << QByteArray("\xff\xfe") << false << service << "HTTP 500";
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, upload);
        QFETCH(ServiceOutcome::Kind, kind);
        QFETCH(QString, message);
        const ServiceOutcome outcome = judged(status, body, upload ? ReplyMode::Upload : ReplyMode::Generic);
        QCOMPARE(outcome.kind, kind);
        // The message column means something only for service failures; other rows leave it empty.
        if (kind == ServiceOutcome::Kind::ServiceFailure)
            QCOMPARE(outcome.error.message, message);
        // An upload may succeed with an undecodable body, and its text is then expected to be
        // empty.
        if (kind == ServiceOutcome::Kind::Success)
            QCOMPARE(outcome.bodyText, bodyText(body).value_or(QString()));
        if (kind == ServiceOutcome::Kind::OtherFailure)
            QVERIFY(!outcome.description.isEmpty());
    }

    void transport_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 0 << QNetworkReply::ConnectionRefusedError << "Connection refused"
                                 << "Unable to connect to the server!";
        QTest::newRow("closed") << 0 << QNetworkReply::RemoteHostClosedError << "closed" << "Unable to connect to the server!";
        QTest::newRow("host") << 0 << QNetworkReply::HostNotFoundError << "Host x not found" << "Please check your network";
        QTest::newRow("offline") << 0 << QNetworkReply::TemporaryNetworkFailureError << "t" << "Please check your network";
        // A cancelled operation is reported to the user as a time-out.
        QTest::newRow("time-out") << 0 << QNetworkReply::OperationCanceledError << "Operation canceled"
                                  << "The request timed out.";
        // An error without a wording of its own shows Qt's description unchanged.
        QTest::newRow("tls") << 0 << QNetworkReply::SslHandshakeFailedError << "SSL handshake failed"
                             << "SSL handshake failed";
        // Headers came, then the connection died: no reply to trust.
        QTest::newRow("cut mid-body") << 200 << QNetworkReply::RemoteHostClosedError << "closed"
                                      << "Unable to connect to the server!";
    }
    void transport()
    {
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QString, description);
        QFETCH(QString, message);
        // The body always claims success, so a failure here can only come from the transport
        // error.
        const ServiceOutcome outcome = judged(status, R"({"success":true})", ReplyMode::Generic, error, description);
        QCOMPARE(outcome.kind, ServiceOutcome::Kind::ServiceFailure);
        QCOMPARE(outcome.error.message, message);
    }
};

QTEST_GUILESS_MAIN(tst_NetworkReplyOperators)
#include "tst_NetworkReplyOperators.moc"
