#include "ScriptedHttpServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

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

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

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
    m_port = listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString ScriptedHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ScriptedHttpServer::script(const QString &path, const ScriptedReply &reply)
{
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
    rec.path = request.url().path();
    rec.query = request.url().query(QUrl::FullyEncoded);
    rec.headers = request.headers();
    rec.body = request.body();
    m_requests.append(rec);
    Q_EMIT received(rec);

    const auto handler = m_handlers.constFind(rec.path);
    const ScriptedReply reply = handler != m_handlers.constEnd() ? (*handler)(rec)
                                                                 : ScriptedReply::text("not scripted", 404);
    if (reply.delayMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [guard, reply] {
            if (guard)
                answer(guard, reply);
        });
    } else {
        answer(socket, reply);
    }
    return true;
}

void ScriptedHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    answer(socket, ScriptedReply::text("missing", 404));
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    if (reply.drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}
