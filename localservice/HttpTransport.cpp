/*
 * Runs libmicrohttpd inside the Qt event loop, without a thread of its own: the library's epoll
 * descriptor and a timer both lead to run(), which lets the library work and call back into
 * Callbacks. A request passes through begin() with its headers, receive() for each piece of body
 * and answer() at the end, where the handler is asked for a reply that may be held back for a
 * while. Meanwhile its connection moves between two queues, waiting for headers or receiving a
 * body, and one deadline timer closes those that stay too long. listen() may come before serve();
 * until a handler is set, requests get a 503.
 */
#include "HttpTransport.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

// Starts at info level, so the request and header dump in begin() appears only when debug output
// is switched on for this category.
Q_LOGGING_CATEGORY(lcTransport, "tovix.localservice.http", QtInfoMsg)

namespace {

// A body over its cap is still read (and thrown away) up to this much, so the client is in a
// state to read the 413; past it the connection is closed (the library cannot answer in the
// middle of a body).
constexpr qint64 drainAllowance = 16 * 1024 * 1024;

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as below 0x20. Tab is let through for header values, where it is legal white space.
bool hasControlCharacters(const QByteArray& text, bool tabAllowed = false)
{
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) < 0x20 && !(tabAllowed && c == '\t')) || c == 0x7f)
            return true;
    }
    return false;
}

// A header name is a token: no spaces (a space before the colon is how framing headers hide).
bool isToken(const QByteArray& name)
{
    static constexpr std::string_view others = "!#$%&'*+-.^_`|~";
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alphanumeric && others.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// The request target in origin form ("/path?query") or absolute form ("http://host/path").
std::optional<QUrl> targetUrl(const QByteArray& target)
{
    if (target.isEmpty() || target.contains(' ') || hasControlCharacters(target))
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? "http://127.0.0.1" + target : target);
    // The path is tested for NUL again because QUrl has decoded it by now: "%00" passes the raw
    // byte check above and turns into a real NUL here. A target such as "*" fails for want of a
    // scheme.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || !url.path().startsWith('/') || url.path().contains(QChar(0)))
        return std::nullopt;
    return url;
}

// What the headers say of the body, or why they cannot be taken at their word: framing both
// ways at once, or framing headers in disguise, is how requests are smuggled past a proxy.
struct Framing {
    qint64 declared = 0; // Content-Length, 0 when chunked or absent
    int status = 0;      // not 0: the request is refused with this
    QString problem;
};

// Collects what it needs from all headers first and then judges the combination, so the order in
// which a client sends them makes no difference. The first check that fails decides the status.
Framing readFraming(const HeaderList& headers, bool http11)
{
    Framing framing;
    int hosts = 0;
    int lengths = 0;
    QByteArray length;
    QByteArray transferEncoding;
    for (const auto& [name, value] : headers) {
        if (!isToken(name) || hasControlCharacters(value, true))
            return {0, 400, QStringLiteral("a header does not parse")};
        if (name.compare("Host", Qt::CaseInsensitive) == 0) {
            ++hosts;
        } else if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            ++lengths;
            length = value.trimmed();
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // Repeated headers are joined, so two that each say "chunked" become "chunkedchunked"
            // and are refused with 501 below.
            transferEncoding += value;
        }
    }
    bool numeric = true;
    // An absent length must not go through toLongLong(), which reports failure for empty text. A
    // number too big for 64 bits clears numeric, and "-5" parses but is caught by the sign check;
    // both end in a 400.
    framing.declared = length.isEmpty() ? 0 : length.toLongLong(&numeric);
    // HTTP/1.0 requests may leave Host out, but two of them are refused in either version.
    if (hosts > 1 || (http11 && hosts == 0))
        return {0, 400, QStringLiteral("an HTTP/1.1 request names one Host")};
    if (lengths > 1)
        return {0, 400, QStringLiteral("more than one Content-Length")};
    if (lengths == 1 && !transferEncoding.isEmpty())
        return {0, 400, QStringLiteral("Content-Length together with Transfer-Encoding")};
    if (!numeric || framing.declared < 0)
        return {0, 400, QStringLiteral("Content-Length is not a length")};
    if (!transferEncoding.isEmpty() && transferEncoding.trimmed().compare("chunked", Qt::CaseInsensitive) != 0)
        return {0, 501, QStringLiteral("chunked is the only transfer coding understood")};
    return framing;
}

} // namespace

// One TCP connection: where it is in its request, and since when.
struct HttpTransport::Connection {
    // Owned by the library; it is kept here only so that shutDown() can end the stream.
    int fd = -1;
    QByteArray target; // the request line's target of the request being read
    // The queue this connection is in, or null for none. place is meaningful only while this is
    // set, and enter() is what keeps the two in step.
    Queue* queue = nullptr;
    Queue::iterator place;
    // Milliseconds on m_clock at the last call of enter(); the deadlines count from here.
    qint64 since = 0;
    // Set by shutDown(). From then on answer() and completed() leave the queues alone, so a
    // connection on its way out is not timed again.
    bool closing = false;
};

// One request, from its headers to its reply.
struct HttpTransport::Request {
    MHD_Connection* handle = nullptr;
    Connection* connection = nullptr;
    HttpExchange exchange;
    // The body cap for this path, known once begin() has accepted the target and framing.
    qint64 limit = 0;
    // Counts discarded bytes too, so receive() can tell how far past the cap a client has gone.
    qint64 received = 0;
    std::optional<HttpReply> refusal; // answered with this once the body is over
    std::optional<HttpReply> held;    // the handler's reply, waiting for its time
    std::unique_ptr<QTimer> holdTimer;
    bool answered = false;
};

// The C entry points the library calls, each with the HttpTransport as its first argument, save
// for header(), which gets the list to fill. Being nested, they can reach the transport's private
// members.
struct HttpTransport::Callbacks {
    // Keeps the raw target, since the path that access() is handed has already been decoded by the
    // library; begin() parses this one instead.
    static void* requestLine(void*, const char* target, MHD_Connection* handle)
    {
        if (auto* connection = static_cast<Connection*>(
                MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context))
            connection->target = QByteArray(target);
        // The library uses this result as the request's initial context, so null is what lets
        // access() recognise a new request.
        return nullptr;
    }

    // Called several times per request: first with the headers, then with each piece of body, then
    // with a size of zero at the end, and once more after a held reply is resumed. Returning
    // MHD_NO makes the library close the connection.
    static MHD_Result access(void* cls, MHD_Connection* handle, const char*, const char* method,
                             const char* version, const char* data, size_t* size, void** context)
    {
        auto* self = static_cast<HttpTransport*>(cls);
        auto* request = static_cast<Request*>(*context);
        if (!request) {
            request = new Request;
            *context = request;
            request->handle = handle;
            request->connection = static_cast<Connection*>(
                MHD_get_connection_info(handle, MHD_CONNECTION_INFO_SOCKET_CONTEXT)->socket_context);
            request->exchange.method = QByteArray(method);
            return self->begin(request, qstrcmp(version, MHD_HTTP_VERSION_1_1) == 0) ? MHD_YES : MHD_NO;
        }
        if (*size > 0)
            return self->receive(request, data, size) ? MHD_YES : MHD_NO;
        return self->answer(request) ? MHD_YES : MHD_NO;
    }

    // Runs when a request ends, whether or not it was answered, and frees it along with any hold
    // timer still running. A kept-alive connection goes back to waiting for headers with a fresh
    // deadline.
    static void completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode)
    {
        auto* self = static_cast<HttpTransport*>(cls);
        auto* request = static_cast<Request*>(*context);
        *context = nullptr;
        // The context is still null if the request ended before access() was first called.
        if (!request)
            return;
        if (Connection* connection = request->connection; connection && !connection->closing)
            self->enter(connection, &self->m_awaitingHeaders);
        delete request;
    }

    // Creates the Connection when a socket is accepted and deletes it when the library is done
    // with it; the other callbacks only borrow it.
    static void connection(void* cls, MHD_Connection* handle, void** context, MHD_ConnectionNotificationCode change)
    {
        auto* self = static_cast<HttpTransport*>(cls);
        if (change == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* connection = new Connection;
            connection->fd = MHD_get_connection_info(handle, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
            *context = connection;
            ++self->m_connectionCount;
            self->enter(connection, &self->m_awaitingHeaders);
            self->shedIdle();
        } else if (auto* connection = static_cast<Connection*>(*context)) {
            // Out of its queue before the delete, or the deadline code would later follow a
            // dangling pointer.
            self->enter(connection, nullptr);
            --self->m_connectionCount;
            *context = nullptr;
            delete connection;
            // Below the cap again: the library takes up accepting on its next run, not this one.
            self->scheduleRun();
        }
    }

    // Remembers the latest message because listen() has no other text to explain a failed start.
    // Longer messages are cut to fit the buffer.
    static void libraryMessage(void* cls, const char* format, va_list arguments)
    {
        char line[512];
        std::vsnprintf(line, sizeof line, format, arguments);
        auto* self = static_cast<HttpTransport*>(cls);
        self->m_lastLibraryMessage = QString::fromUtf8(line).trimmed();
        qCDebug(lcTransport, "%s", qUtf8Printable(self->m_lastLibraryMessage));
    }

    static MHD_Result header(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                             size_t valueSize)
    {
        // Copies by explicit size and keeps repeated names as separate entries, which is what lets
        // readFraming() count them.
        static_cast<HeaderList*>(cls)->append(qMakePair(QByteArray(key, qsizetype(keySize)),
                                                        QByteArray(value, qsizetype(valueSize))));
        return MHD_YES;
    }
};

HttpTransport::HttpTransport(TransportLimits limits, QObject* parent)
    : QObject(parent), m_limits(limits), m_libraryTimer(new QTimer(this)), m_deadlineTimer(new QTimer(this))
{
    m_clock.start();
    m_libraryTimer->setSingleShot(true);
    connect(m_libraryTimer, &QTimer::timeout, this, &HttpTransport::run);
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &HttpTransport::closeExpired);
}

HttpTransport::~HttpTransport()
{
    if (!m_daemon)
        return;
    // The library stops only with every connection resumed; the held replies are never sent.
    for (MHD_Connection* handle : std::as_const(m_suspended))
        MHD_resume_connection(handle);
    // Stopping closes the remaining connections, and the callbacks for that still use the queues,
    // timers and counters. It therefore has to happen here, while the members exist.
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
}

// Binds to the loopback address only and hooks the library up to the event loop. On failure it
// fills in error and returns false, with no notifier created.
bool HttpTransport::listen(quint16 port, QString* error)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The library counts in whole seconds and takes 0 as no timeout, so the value is rounded up:
    // 1500 ms gives 2, and 200 ms gives 1 rather than 0.
    const unsigned idleSeconds = unsigned((m_limits.idleTimeoutMs + 999) / 1000);
    const unsigned backlog = 1024;
    // No threading flag is passed, so nothing is accepted, read or sent except while run() calls
    // MHD_run().
    m_daemon = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, port, nullptr, nullptr,
        &Callbacks::access, this,
        MHD_OPTION_EXTERNAL_LOGGER, &Callbacks::libraryMessage, this, // first, to hear every message
        MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, backlog,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(m_limits.maxConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_limits.headerBytes,
        MHD_OPTION_STRICT_FOR_CLIENT, 0, // begin() answers 400 where the strict mode only closes
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_URI_LOG_CALLBACK, &Callbacks::requestLine, this,
        MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::connection, this,
        MHD_OPTION_END);
    if (!m_daemon) {
        *error = m_lastLibraryMessage.isEmpty() ? QStringLiteral("the HTTP server did not start") : m_lastLibraryMessage;
        return false;
    }
    // Read back from the daemon, because with port 0 the system picks the number.
    m_port = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT)->port;
    // The epoll descriptor becomes readable when any socket registered in it has an event, so one
    // notifier covers the listening socket and every connection.
    const int epoll = MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd;
    m_notifier = new QSocketNotifier(epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &HttpTransport::run);
    scheduleRun();
    return true;
}

// Both functions are needed together: begin() tests only the handler before it calls the body
// limit.
void HttpTransport::serve(BodyLimit bodyLimit, Handler handler)
{
    m_bodyLimit = std::move(bodyLimit);
    m_handler = std::move(handler);
}

// Decides from the headers alone whether the body will be kept, read and thrown away, or not read
// at all. Returning true without an answer lets the library go on to the body.
bool HttpTransport::begin(Request* request, bool http11)
{
    HttpExchange& exchange = request->exchange;
    Connection* connection = request->connection;
    const QByteArray target = connection ? connection->target : QByteArray();
    // The body deadline starts now, for requests without a body too; answer() takes them out
    // again.
    if (connection)
        enter(connection, &m_receivingBody);
    MHD_get_connection_values_n(request->handle, MHD_HEADER_KIND, &Callbacks::header, &exchange.headers);
    if (lcTransport().isDebugEnabled()) {
        qCDebug(lcTransport, "%s %s", exchange.method.constData(), target.constData());
        for (const auto& [name, value] : exchange.headers)
            qCDebug(lcTransport, "  %s: %s", name.constData(), value.constData());
    }

    // refuse() keeps the first reason it is given, so a target that does not parse wins over a
    // framing problem.
    const Framing framing = readFraming(exchange.headers, http11);
    if (const std::optional<QUrl> url = targetUrl(target)) {
        exchange.path = url->path();
        exchange.query = QUrlQuery(*url);
    } else {
        refuse(request, 400, QStringLiteral("the request target does not parse"));
    }
    if (framing.status != 0)
        refuse(request, framing.status, framing.problem);
    else if (!m_handler)
        refuse(request, 503, QStringLiteral("the service is starting"));
    // The cap depends on the path, so it can be looked up only once the target has been parsed.
    if (!request->refusal) {
        request->limit = m_bodyLimit(exchange.path);
        // With a cap of 65536, a declared 70000 is 4464 over: the refusal is noted, receive()
        // discards the bytes and answer() sends the 413 afterwards. More than 16 MiB over falls
        // through to the immediate answer below.
        if (framing.declared > request->limit) {
            refuse(request, 413, QStringLiteral("the body is larger than %1 bytes").arg(request->limit));
            // A little over the cap is read and thrown away, so the connection can go on.
            if (framing.declared - request->limit <= drainAllowance)
                return true;
        }
    }
    if (!request->refusal)
        return true;
    // Answered before the body, which is not read: the connection cannot carry another request.
    request->refusal->withHeader("Connection", "close");
    return answer(request);
}

bool HttpTransport::receive(Request* request, const char* data, size_t* size)
{
    // Setting the size to zero tells the library that all the bytes were taken; any left over
    // would be offered again.
    const qint64 bytes = qint64(*size);
    *size = 0;
    request->received += bytes;
    // Catches chunked bodies, which declare no length and so pass the check in begin().
    if (!request->refusal && request->received > request->limit) {
        refuse(request, 413, QStringLiteral("the body is larger than %1 bytes").arg(request->limit));
        request->exchange.body = QByteArray();
    }
    if (request->refusal) {
        // Only the excess counts against the allowance, so a path with a large cap gets no less
        // room to drain.
        if (request->received - request->limit > drainAllowance) {
            qCInfo(lcTransport, "closed a connection: %lld body bytes over the cap of %s %s",
                   request->received - request->limit, request->exchange.method.constData(),
                   qUtf8Printable(request->exchange.path));
            return false;
        }
        return true;
    }
    request->exchange.body.append(data, bytes);
    return true;
}

// Sends the refusal, the held reply or a fresh one from the handler, in that order. For a held
// reply it runs twice: the first call suspends the connection, the second finds the reply in held
// and does not ask the handler again.
bool HttpTransport::answer(Request* request)
{
    if (request->answered)
        return true;
    // Out of both queues, so a reply held longer than the body timeout is not cut off by
    // closeExpired().
    if (request->connection && !request->connection->closing)
        enter(request->connection, nullptr);
    std::optional<HttpReply> reply = request->refusal ? request->refusal : std::move(request->held);
    if (!reply) {
        Answer answer = m_handler(request->exchange);
        // The handler wants no reply at all, and false closes the connection.
        if (answer.reply.drop)
            return false;
        if (answer.holdMs > 0) {
            request->held = std::move(answer.reply);
            // The request owns the timer, so it cannot fire for a request that completed() has
            // already deleted.
            request->holdTimer = std::make_unique<QTimer>();
            request->holdTimer->setSingleShot(true);
            request->holdTimer->setTimerType(Qt::PreciseTimer);
            connect(request->holdTimer.get(), &QTimer::timeout, this, [this, handle = request->handle] {
                m_suspended.remove(handle);
                MHD_resume_connection(handle);
                // Resuming only marks the connection as ready; it takes another run for the
                // library to call access() again.
                scheduleRun();
            });
            request->holdTimer->start(answer.holdMs);
            // Suspending is what allows a return without a queued response.
            MHD_suspend_connection(request->handle);
            // Remembered for the destructor, which must resume what is still waiting.
            m_suspended.insert(request->handle);
            return true;
        }
        reply = std::move(answer.reply);
    }
    request->answered = true;
    // The library needs its own copy, since the reply is a local that is gone before the bytes are
    // sent.
    MHD_Response* response =
        MHD_create_response_from_buffer(size_t(reply->body.size()), const_cast<char*>(reply->body.constData()),
                                        MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    for (const auto& [name, value] : reply->headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    MHD_add_response_header(response, "Server", "tovix-local-service");
    const MHD_Result queued = MHD_queue_response(request->handle, unsigned(reply->status), response);
    // Gives up only this function's reference; a queued response is kept by the library until it
    // is sent.
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

// Only records the refusal, and the first one stays; sending is left to answer().
void HttpTransport::refuse(Request* request, int status, const QString& reason)
{
    if (request->refusal)
        return;
    qCInfo(lcTransport, "refused %s %s: %d, %s", request->exchange.method.constData(),
           qUtf8Printable(request->exchange.path.left(200)), status, qUtf8Printable(reason));
    request->refusal = HttpReply::failure(status, reason);
}

// Moves a connection to the back of a queue, or out of both when queue is null, and restarts its
// clock. Because entries are only ever appended with the current time, each queue runs from oldest
// to newest and its front is the next to expire.
void HttpTransport::enter(Connection* connection, Queue* queue)
{
    if (connection->queue)
        connection->queue->erase(connection->place);
    connection->queue = queue;
    connection->since = m_clock.elapsed();
    if (queue) {
        queue->push_back(connection);
        connection->place = std::prev(queue->end());
    }
    armDeadline();
}

// Every entry in a queue has the same timeout, so looking at the two fronts is enough to find the
// earliest deadline.
void HttpTransport::armDeadline()
{
    qint64 next = LLONG_MAX;
    if (!m_awaitingHeaders.empty())
        next = m_awaitingHeaders.front()->since + m_limits.headerTimeoutMs;
    if (!m_receivingBody.empty())
        next = qMin(next, m_receivingBody.front()->since + m_limits.bodyTimeoutMs);
    if (next == LLONG_MAX) {
        m_deadlineTimer->stop();
        return;
    }
    // An entry from 1000 with a timeout of 10000 has 7000 ms left at 4000; one already overdue
    // gives 0 and fires at once.
    const int wait = int(qBound<qint64>(0, next - m_clock.elapsed(), qint64(INT_MAX)));
    // The timer is only ever brought forward. If it fires too early because its connection has
    // moved on, closeExpired() finds nothing due and arms it again.
    if (!m_deadlineTimer->isActive() || m_deadlineTimer->remainingTime() > wait)
        m_deadlineTimer->start(wait);
}

// Each shutDown() takes the front out of its queue, which is what moves these loops on to the next
// entry and ends them.
void HttpTransport::closeExpired()
{
    const qint64 now = m_clock.elapsed();
    while (!m_awaitingHeaders.empty() && now - m_awaitingHeaders.front()->since >= m_limits.headerTimeoutMs)
        shutDown(m_awaitingHeaders.front(), "no complete request headers in time");
    while (!m_receivingBody.empty() && now - m_receivingBody.front()->since >= m_limits.bodyTimeoutMs)
        shutDown(m_receivingBody.front(), "the request body took too long");
    armDeadline();
}

void HttpTransport::shedIdle()
{
    // Near the cap, the connection that has waited longest without a request makes room, so
    // idle ones cannot lock out clients that have something to ask.
    const int margin = qMax(4, m_limits.maxConnections / 16);
    // With a maximum of 1000 the margin is 62, so shedding starts at 939 connections; with 32 it
    // is 4 and starts at 29. The newcomer is already in the queue, so at least two entries are
    // needed for the front to be someone else.
    if (m_connectionCount <= m_limits.maxConnections - margin || m_awaitingHeaders.size() < 2)
        return;
    shutDown(m_awaitingHeaders.front(), "the longest idle connection made room for a new one");
}

// Begins the close but does not free anything: the Connection lives on, and stays counted, until
// the library reports the end through Callbacks::connection().
void HttpTransport::shutDown(Connection* connection, const char* why)
{
    qCDebug(lcTransport, "closing a connection: %s", why);
    enter(connection, nullptr);
    connection->closing = true;
    // The library still owns the descriptor: it sees the end of the stream and closes it.
    ::shutdown(connection->fd, SHUT_RDWR);
    scheduleRun();
}

// Asks for a run as soon as control is back in the event loop. The flag is for calls made from
// inside run(), which would otherwise replace this timer with the library's own timeout.
void HttpTransport::scheduleRun()
{
    m_runAgain = true;
    if (!m_libraryTimer->isActive() || m_libraryTimer->remainingTime() > 0)
        m_libraryTimer->start(0);
}

void HttpTransport::run()
{
    if (!m_daemon)
        return;
    // Cleared before the library runs, so that if it is set afterwards a callback must have asked
    // for another run.
    m_runAgain = false;
    MHD_run(m_daemon);
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    // A request for another run comes before the library's timeout. If the library has no timeout
    // either, the next wake-up comes from the notifier or from scheduleRun().
    if (m_runAgain) // asked for from inside the run
        m_libraryTimer->start(0);
    else if (MHD_get_timeout(m_daemon, &timeout) == MHD_YES)
        m_libraryTimer->start(int(qMin<MHD_UNSIGNED_LONG_LONG>(timeout, INT_MAX)));
}
