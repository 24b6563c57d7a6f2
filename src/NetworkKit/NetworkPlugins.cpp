/*
 * Implements the request steps: time-outs and cache rules are set in prepare(), requests in flight
 * are counted between willSend() and didReceive(), and process() sorts the raw exchange into a
 * reply or a failure. NetworkCustomPlugin::process() also passes the cookies of 2xx replies to
 * NetworkCookies. The counter and the time-outs are process-wide atomics, shared by all plugin
 * objects, which hold no state of their own.
 */
#include "NetworkKit/NetworkPlugins.h"

#include "NetworkKit/NetworkAPI.h"

#include <QNetworkCookie>

#include <atomic>

namespace {

std::atomic<int> g_activity{0};
std::atomic<int> g_requestTimeoutMs{60'000};
std::atomic<int> g_uploadTimeoutMs{180'000};

} // namespace

// The base steps do nothing, so a plugin overrides only those it takes part in.
void NetworkPlugin::prepare(QNetworkRequest &, const NetworkAPI &) const {}
void NetworkPlugin::willSend(const QNetworkRequest &, const NetworkAPI &) const {}
void NetworkPlugin::didReceive(const NetworkResult &, const NetworkAPI &) const {}
void NetworkPlugin::process(NetworkResult &, const NetworkAPI &) const {}

int networkActivityCount()
{
    return g_activity.load();
}

void networkActivityChanged(bool began)
{
    // Each true needs exactly one later false. Nothing holds the count at zero, so an unmatched
    // call shifts it for the rest of the run.
    g_activity.fetch_add(began ? 1 : -1);
}

void NetworkActivityPlugin::willSend(const QNetworkRequest &, const NetworkAPI &) const
{
    networkActivityChanged(true);
}

void NetworkActivityPlugin::didReceive(const NetworkResult &, const NetworkAPI &) const
{
    networkActivityChanged(false);
}

int NetworkCustomPlugin::requestTimeoutMs()
{
    return g_requestTimeoutMs.load();
}

int NetworkCustomPlugin::uploadTimeoutMs()
{
    return g_uploadTimeoutMs.load();
}

void NetworkCustomPlugin::setTimeoutsMs(int request, int upload)
{
    // Two separate stores: a reader in between can see the new request time-out beside the old
    // upload one. Requests already prepared keep the value they were given.
    g_requestTimeoutMs = request;
    g_uploadTimeoutMs = upload;
}

void NetworkCustomPlugin::prepare(QNetworkRequest &request, const NetworkAPI &api) const
{
    // setTransferTimeout() limits the time without any data moving, not the total, so a slow but
    // steady upload is not cut off; 0 would switch the limit off. Asking for the kind builds the
    // endpoint's whole task, so task() should stay cheap and free of side effects.
    request.setTransferTimeout(api.task().isUpload() ? uploadTimeoutMs() : requestTimeoutMs());
}

QString NetworkCustomPlugin::transportMessage(QNetworkReply::NetworkError error, const QString &description)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Please check your network");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // closed under the call, which is not sent again
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("Unable to connect to the server!");
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // Our inactivity time-out ends a reply as "canceled".
        return QStringLiteral("The request timed out.");
    default:
        return description;
    }
}

// The order of the tests matters: a status is trusted only once the reply is known to have arrived
// whole, and the body's "code" is read only for a 2xx.
void NetworkCustomPlugin::process(NetworkResult &result, const NetworkAPI &) const
{
    NetworkExchange &reply = result.exchange;
    if (!reply.hasHTTPReply()) {
        result.kind = NetworkResult::Kind::TransportFailure;
        result.description = reply.errorString;
        // Without an error text `underlying` stays unset, and mapFailureToBaseError() then falls
        // back to the description.
        if (!reply.errorString.isEmpty())
            result.underlying = BaseError(transportMessage(reply.error, reply.errorString));
        return;
    }
    if (!reply.isSuccessStatus()) {
        result.kind = NetworkResult::Kind::StatusFailure;
        result.description = reply.errorString;
        return;
    }
    // Comes before the "code" test, so a 2xx that reports an error still has its cookies stored,
    // while those of a 4xx or 5xx are ignored.
    storeCookies(reply);
    const auto model = NetworkErrorModel::fromJSON(reply.json());
    // A code of 0 or none at all counts as success. A code of 1001 with the message "Expired"
    // becomes a TransportFailure carrying "Expired", although the HTTP status was 200.
    if (model && model->code && *model->code != 0) {
        result.kind = NetworkResult::Kind::TransportFailure;
        result.underlying = BaseError(model->message.value_or(QString()));
        return;
    }
    result.kind = NetworkResult::Kind::Reply;
}

CookieDictionary NetworkCustomPlugin::cookiesFromHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    CookieDictionary cookies;
    for (const auto &[name, value] : headers) {
        // Qt joins repeated Set-Cookie fields into one value, a line each.
        if (name.compare("set-cookie", Qt::CaseInsensitive) != 0)
            continue;
        // Later lines win for the same name: "a=1; Path=/" followed by "a=2" leaves a = "2". A
        // cookie sent with an empty value is kept too, so it overwrites the stored one and then
        // drops out of the Cookie header.
        for (const QByteArray &line : value.split('\n')) {
            for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
                if (!cookie.name().isEmpty())
                    cookies.insert(QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value()));
            }
        }
    }
    return cookies;
}

void NetworkCustomPlugin::storeCookies(const NetworkExchange &reply)
{
    const CookieDictionary cookies = cookiesFromHeaders(reply.headers);
    if (!cookies.isEmpty())
        NetworkCookies::shared().setCookies(cookies, reply.cookieGeneration);
}

void CachePolicyPlugin::prepare(QNetworkRequest &request, const NetworkAPI &api) const
{
    // An endpoint opts in by also deriving from CachePolicyGettable; the cast finds that second
    // base at run time, and other endpoints keep Qt's default cache behaviour.
    if (const auto *gettable = dynamic_cast<const CachePolicyGettable *>(&api)) {
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, gettable->cachePolicy());
        // The reply is not saved to a cache either, whichever load policy the endpoint asks for.
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        if (gettable->cachePolicy() == QNetworkRequest::AlwaysNetwork) {
            // Said on the wire too, so no cache between here and the service answers either.
            request.setRawHeader("Cache-Control", "no-cache");
            request.setRawHeader("Pragma", "no-cache");
        }
    }
}
