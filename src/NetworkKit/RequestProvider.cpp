#include "NetworkKit/RequestProvider.h"

#include "NetworkKit/NetworkAPI.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSysInfo>

namespace {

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

QString quotedFileName(QString name)
{
    // The name comes from a service id: it must not break out of the header.
    name.remove(QLatin1Char('\r'));
    name.remove(QLatin1Char('\n'));
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return name;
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
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QStringLiteral("Tovix");
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return QStringLiteral("%1/%2 (Linux; %3 %4)")
        .arg(name, version, QSysInfo::productType(), QSysInfo::productVersion())
        .toUtf8();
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
    if (task.isUpload())
        p.boundary = makeBoundary();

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

    for (const auto &plugin : m_plugins)
        plugin->prepare(p.request, api);
    return p;
}

QNetworkReply *RequestProvider::send(const NetworkAPI &api)
{
    Prepared p = prepare(api);
    for (const auto &plugin : m_plugins)
        plugin->willSend(p.request, api);

    const NetworkTask task = api.task();
    if (task.isUpload()) {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        form->setBoundary(p.boundary);
        for (const MultipartFormPart &part : task.parts) {
            QHttpPart http;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(QString::fromUtf8(part.name));
            if (!part.fileName.isEmpty())
                disposition += QStringLiteral("; filename=\"%1\"").arg(quotedFileName(part.fileName));
            http.setRawHeader("Content-Disposition", disposition.toUtf8());
            if (!part.mimeType.isEmpty())
                http.setRawHeader("Content-Type", part.mimeType);
            http.setBody(part.data);
            form->append(http);
        }
        QNetworkReply *reply = manager().sendCustomRequest(p.request, p.verb, form);
        form->setParent(reply);
        return reply;
    }
    if (p.verb == "GET")
        return manager().get(p.request);
    return manager().sendCustomRequest(p.request, p.verb, p.body);
}

NetworkResult RequestProvider::finish(QNetworkReply &reply, const NetworkAPI &api) const
{
    NetworkResult result;
    result.exchange = NetworkExchange::fromReply(reply);
    for (const auto &plugin : m_plugins)
        plugin->didReceive(result, api);
    for (const auto &plugin : m_plugins)
        plugin->process(result, api);
    return result;
}
