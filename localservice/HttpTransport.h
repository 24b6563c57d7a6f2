#pragma once

#include "HttpTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <list>

class QSocketNotifier;
class QTimer;
struct MHD_Connection;
struct MHD_Daemon;

// The HTTP/1.1 side of the service, on libmicrohttpd driven from the Qt event loop: parses
// requests, refuses what is malformed, ambiguous or too large before buffering it, closes slow and
// idle connections, and hands each complete request to the handler on the event loop's thread.
// Requests of one connection are answered in order: the next one is read only after the reply.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    struct Answer {
        HttpReply reply;
        int holdMs = 0; // the reply waits this long before it is sent
    };
    // Largest body accepted for a request, known from its path before any body byte.
    using BodyLimit = std::function<qint64(const QString& path)>;
    using Handler = std::function<Answer(const HttpExchange&)>;

    explicit HttpTransport(TransportLimits limits, QObject* parent = nullptr);
    ~HttpTransport() override;

    // Listens on 127.0.0.1 (port 0 picks a free one); requests are read once the event loop runs.
    bool listen(quint16 port, QString* error);
    // Who answers; until this is called every request gets 503.
    void serve(BodyLimit bodyLimit, Handler handler);
    quint16 port() const { return m_port; }
    int connectionCount() const { return m_connectionCount; }

private:
    struct Connection;
    struct Request;
    using Queue = std::list<Connection*>;

    struct Callbacks; // libmicrohttpd's entry points
    friend struct Callbacks;

    bool begin(Request* request, bool http11);
    bool receive(Request* request, const char* data, size_t* size);
    bool answer(Request* request);
    void refuse(Request* request, int status, const QString& reason);

    void enter(Connection* connection, Queue* queue);
    void closeExpired();
    void shedIdle();
    void shutDown(Connection* connection, const char* why);
    void run();
    void scheduleRun();
    void armDeadline();

    TransportLimits m_limits;
    BodyLimit m_bodyLimit;
    Handler m_handler;
    MHD_Daemon* m_daemon = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_libraryTimer = nullptr;  // libmicrohttpd's own next deadline
    QTimer* m_deadlineTimer = nullptr; // the header and body deadlines
    QString m_lastLibraryMessage;
    QElapsedTimer m_clock;
    Queue m_awaitingHeaders; // oldest first: deadlines in order
    Queue m_receivingBody;
    int m_connectionCount = 0;
    quint16 m_port = 0;
    bool m_runAgain = false;
    QSet<MHD_Connection*> m_suspended; // holding a reply back
};
