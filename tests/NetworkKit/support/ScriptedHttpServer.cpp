/*
 * Records each incoming request, looks up the handler scripted for its path and writes the
 * HTTP/1.1 answer by hand. handleRequest() does the recording and the lookup, then hands the reply
 * to answer(), at once or from a timer. answer() puts raw bytes on the socket, so it alone decides
 * the framing and how the connection ends. start() has to succeed before origin() gives a usable
 * address.
 */
#include "ScriptedHttpServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

ScriptedReply ScriptedReply::text(const QByteArray &body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.headers = {{"Content-Type", "text/plain"}};
    return r;
}

QList<DropCase> dropCases()
{
    using Drop = ScriptedReply::Drop;
    // Only the half body gets past the header block: a lone status line stops before the empty
    // line that ends the headers.
    return {{"close", Drop::Close, false},
            {"reset", Drop::Reset, false},
            {"status line then close", Drop::StatusLineThenClose, false},
            {"half a body", Drop::HalfBody, true}};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the first match. An absent header and an empty one both come back empty; hasHeader() tells
// them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QAbstractHttpServer(parent) {}

bool ScriptedHttpServer::start()
{
    // Port 0 lets the system pick a free port; listen() returns the one chosen, or 0 on failure.
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString ScriptedHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedHttpServer::script(const QString &path, const ScriptedReply &reply)
{
    // A fixed reply is kept as a handler that ignores its request, so handleRequest() has one kind
    // of entry to call.
    m_handlers.insert(path, [reply](const RecordedRequest &) { return reply; });
}

void ScriptedHttpServer::script(const QString &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

QList<RecordedRequest> ScriptedHttpServer::requests(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

bool ScriptedHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest rec;
    rec.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                     .toUpper();
    // The query is split off, so a script for "/a" also answers "/a?x=1".
    rec.path = request.url().path();
    rec.query = request.url().query(QUrl::FullyEncoded);
    rec.headers = request.headers();
    rec.body = request.body();
    rec.connection = socket->peerPort();
    m_requests.append(rec);
    Q_EMIT received(rec);

    // Looked up after received() is emitted, so a directly connected slot can still script this
    // path in time.
    const auto handler = m_handlers.constFind(rec.path);
    const ScriptedReply reply = handler != m_handlers.constEnd() ? (*handler)(rec)
                                                                 : ScriptedReply::text("not scripted", 404);
    // As HTTP/1.1 asks of a server: a request that says "close" is the connection's last.
    const bool closeAfter = rec.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    if (reply.delayMs > 0) {
        // The socket may be deleted during the delay; the guard then turns null and nothing is
        // written.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [guard, reply, closeAfter] {
            if (guard)
                answer(guard, reply, closeAfter);
        });
    } else {
        answer(socket, reply, closeAfter);
    }
    // True says the request is dealt with; false would pass it on to missingHandler().
    return true;
}

void ScriptedHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    answer(socket, ScriptedReply::text("missing", 404), false);
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply, bool closeAfter)
{
    using Drop = ScriptedReply::Drop;
    if (reply.drop == Drop::Close) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.drop == Drop::Reset) {
        // No lingering: the close sends a reset instead of the orderly end.
        const linger now{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        // abort() closes the descriptor, so the linger option has to be set before it.
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    if (reply.drop == Drop::StatusLineThenClose) {
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (closeAfter)
        out += "Connection: close\r\n";
    // Announces the full size even when half is sent: a 10-byte body says 10 and delivers 5, so
    // the client can tell it was cut.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.drop == Drop::HalfBody) {
        socket->write(out + reply.body.left(reply.body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    out += reply.body;
    socket->write(out);
    if (closeAfter)
        socket->disconnectFromHost();
}
