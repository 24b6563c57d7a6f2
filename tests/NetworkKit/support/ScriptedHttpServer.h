#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// A loopback HTTP server for tests: records every request and answers each path with a scripted
// reply (status, any header lines, raw body, a delay, or a connection dropped part-way).
struct ScriptedReply
{
    // How the connection ends instead of a whole answer.
    enum class Drop {
        None,
        Close,               // closes (FIN) without a byte of answer
        Reset,               // resets (RST) without a byte of answer
        StatusLineThenClose, // sends the status line, then closes
        HalfBody,            // sends the headers and half the body, then closes
    };
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    Drop drop = Drop::None;

    static ScriptedReply json(const QByteArray &body, int status = 200);
    static ScriptedReply text(const QByteArray &body, int status = 200);
};

// The ways a connection can end under a call, for tables of cases.
struct DropCase
{
    const char *name;
    ScriptedReply::Drop drop;
    bool headersWhole; // the answer's headers had arrived whole
};
QList<DropCase> dropCases();

struct RecordedRequest
{
    QByteArray method;
    QString path;
    QString query; // as received, percent-encoding kept
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    quint16 connection = 0; // the client's port: requests on one connection share it

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

class ScriptedHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    explicit ScriptedHttpServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port.
    bool start();
    quint16 port() const { return m_port; }
    QString origin() const;

    // The reply for a path (every request to it, until scripted again). Unscripted paths get 404.
    void script(const QString &path, const ScriptedReply &reply);
    // A reply made per request, for paths whose answer depends on what was sent.
    using Handler = std::function<ScriptedReply(const RecordedRequest &request)>;
    void script(const QString &path, Handler handler);
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void received(const RecordedRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void answer(QTcpSocket *socket, const ScriptedReply &reply, bool closeAfter);

    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<RecordedRequest> m_requests;
};
