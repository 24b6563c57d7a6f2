#include "NetworkKit/RequestProvider.h"

#include "NetworkKit/CallBody.h"
#include "NetworkKit/NetworkAPI.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr const char *kCookieGeneration = "tovixCookieGeneration";

// Holds nothing and gives nothing, so Qt never replaces or adds a Cookie header itself.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QByteArray makeBoundary()
{
    // Letters and digits only, so the boundary needs no quotes in the Content-Type.
    QByteArray random(12, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), 3);
    return "TovixFormBoundary" + random.toHex();
}

QByteArray quotedFileName(QString name)
{
    // The name comes from a service id: it must not break out of the header.
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return name.toUtf8();
}

// The form in pieces: the lines around each file joined, the file's bytes shared as they are, so a
// large upload is never copied into one buffer.
QByteArrayList multipartForm(const QList<MultipartFormPart> &parts, const QByteArray &boundary)
{
    QByteArrayList form;
    QByteArray lines;
    for (const MultipartFormPart &part : parts) {
        lines += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + '"';
        if (!part.fileName.isEmpty())
            lines += "; filename=\"" + quotedFileName(part.fileName) + '"';
        lines += "\r\n";
        if (!part.mimeType.isEmpty())
            lines += "Content-Type: " + part.mimeType + "\r\n";
        lines += "\r\n";
        form.append(std::exchange(lines, {}));
        form.append(part.data);
        lines = "\r\n";
    }
    lines += "--" + boundary + "--\r\n";
    form.append(lines);
    return form;
}

// Aborts the reply (OperationCanceledError, as Qt's own transfer time-out does) once nothing has
// moved for the limit: no byte of the body sent, no header or byte of the answer received. Qt reports
// the body's progress at most every 100 ms, which is fine-grained enough for limits of seconds.
void endWhenIdle(QNetworkReply *reply, int limitMs)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limitMs);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    const auto moved = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, moved);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, moved);
    QObject::connect(reply, &QNetworkReply::readyRead, timer, moved);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

} // namespace

RequestProvider &RequestProvider::shared()
{
    static RequestProvider *instance = new RequestProvider; // lives as long as the process
    return *instance;
}

RequestProvider::RequestProvider()
{
    m_plugins.push_back(std::make_unique<NetworkActivityPlugin>());
    m_plugins.push_back(std::make_unique<NetworkCustomPlugin>());
    m_plugins.push_back(std::make_unique<CachePolicyPlugin>());
}

RequestProvider::~RequestProvider() = default;

QNetworkAccessManager &RequestProvider::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(new NoCookieJar(m_manager));
        // A redirect to another origin fails instead of carrying the token and cookies there.
        m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *m_manager;
}

QByteArray RequestProvider::userAgent()
{
    // Built once: the system's name and version come from a file read.
    static const QByteArray agent = [] {
        QString name = QCoreApplication::applicationName();
        if (name.isEmpty())
            name = QStringLiteral("Tovix");
        QString version = QCoreApplication::applicationVersion();
        if (version.isEmpty())
            version = QStringLiteral("1.0");
        return QStringLiteral("%1/%2 (Linux; %3 %4)")
            .arg(name, version, QSysInfo::productType(), QSysInfo::productVersion())
            .toUtf8();
    }();
    return agent;
}

RequestProvider::Prepared RequestProvider::prepare(const NetworkAPI &api) const
{
    Prepared p;
    p.verb = api.method();
    const NetworkTask task = api.task();

    QUrl url = joinedURL(api.baseURL(), api.path());
    if (task.kind == NetworkTask::Kind::Parameters || task.kind == NetworkTask::Kind::UploadMultipart) {
        const QString query = encodedQuery(task.parameters);
        if (!query.isEmpty())
            url.setQuery(query, QUrl::StrictMode);
    }
    p.request.setUrl(url);
    if (task.kind == NetworkTask::Kind::Data)
        p.body = task.body;
    if (task.isUpload()) {
        const auto inData = [&task](const QByteArray &boundary) {
            return std::any_of(task.parts.cbegin(), task.parts.cend(),
                               [&](const MultipartFormPart &part) { return part.data.contains(boundary); });
        };
        do
            p.boundary = makeBoundary();
        while (inData(p.boundary));
        p.form = multipartForm(task.parts, p.boundary);
    }

    if (const auto headers = api.headers()) {
        for (auto it = headers->cbegin(); it != headers->cend(); ++it) {
            QByteArray value = it.value().toUtf8();
            if (value.isNull())
                value = QByteArray(""); // an empty Cookie header is still sent
            if (task.isUpload() && it.key().compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
                value = "multipart/form-data; boundary=" + p.boundary;
            p.request.setRawHeader(it.key().toUtf8(), value);
        }
    }
    p.request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    p.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    p.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    p.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (p.verb != "GET") {
        // A call that changes something goes on a connection of its own, never on one left idle
        // (the peer may close that just as the call is written): without HTTP/2 it is pooled apart
        // from the GETs, the pool closes as soon as no call uses it, and the peer is asked to close
        // after answering.
        p.request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        p.request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
        p.request.setRawHeader("Connection", "close");
    }

    for (const auto &plugin : m_plugins)
        plugin->prepare(p.request, api);
    return p;
}

QNetworkReply *RequestProvider::send(const NetworkAPI &api)
{
    Prepared p = prepare(api);
    for (const auto &plugin : m_plugins)
        plugin->willSend(p.request, api);

    // The call's time limit is watched here rather than by Qt, which restarts its timer through a
    // queued call for every 16 KB of a body: thousands of them for one large upload.
    const int idleLimitMs = p.request.transferTimeout();
    p.request.setTransferTimeout(0);

    // Every call carries a body of its own, which decides whether Qt may send the call again when
    // its connection closes (a GET's is empty, so it says "Content-Length: 0").
    auto *body = new CallBody(p.form.isEmpty() ? QByteArrayList{p.body} : p.form, p.verb == "GET");
    QNetworkReply *reply = manager().sendCustomRequest(p.request, p.verb, body);
    body->setParent(reply);
    body->follow(reply);
    if (idleLimitMs > 0)
        endWhenIdle(reply, idleLimitMs);
    reply->setProperty(kCookieGeneration, QVariant::fromValue(NetworkCookies::shared().generation()));
    return reply;
}

NetworkResult RequestProvider::finish(QNetworkReply &reply, const NetworkAPI &api) const
{
    NetworkResult result = received(reply, api);
    for (const auto &plugin : m_plugins)
        plugin->process(result, api);
    return result;
}

NetworkExchange RequestProvider::finishForeign(QNetworkReply &reply, const NetworkAPI &api) const
{
    return received(reply, api).exchange;
}

NetworkResult RequestProvider::received(QNetworkReply &reply, const NetworkAPI &api) const
{
    NetworkResult result;
    result.exchange = NetworkExchange::fromReply(reply);
    if (const QVariant generation = reply.property(kCookieGeneration); generation.isValid())
        result.exchange.cookieGeneration = generation.value<quint64>();
    for (const auto &plugin : m_plugins)
        plugin->didReceive(result, api);
    return result;
}
