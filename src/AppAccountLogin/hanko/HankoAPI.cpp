/*
 * Sends account, passcode and WebAuthn requests to a Hanko service and turns each reply into a
 * typed result. The public methods differ in path, body, token and reply type; each builds an
 * endpoint and hands it to call(), which checks the base address, sends, waits, and lets the given
 * reader make the result. Failures, including a refused address, come back inside the HankoResult.
 * Requests must be started on the main thread.
 */
#include "AppAccountLogin/hanko/HankoAPI.h"

#include "AppAccountLogin/hanko/HankoEndpoint.h"
#include "AppAccountLogin/hanko/HankoReply.h"
#include "AppBasic/Dispatch.h"
#include "NetworkKit/RequestProvider.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkReply>

namespace {

// Paths and status only: bodies and headers carry passcodes and tokens.
Q_LOGGING_CATEGORY(lcHanko, "tovix.hanko")

QByteArray jsonBody(std::initializer_list<std::pair<const char *, QString>> members)
{
    superjson::Json object = superjson::Json::object();
    // Each value goes through the JSON encoder, so quotes or backslashes in it cannot break the
    // body. A name given twice keeps its last value.
    for (const auto &[name, value] : members)
        object[name] = superjson::encode(value);
    return superjson::toJSONText(object);
}

} // namespace

HankoAPI::HankoAPI(QUrl baseURL) : HankoAPI(std::move(baseURL), RequestProvider::shared()) { }

// The provider is kept as a plain pointer and not owned: it must outlive this object and any
// request still running.
HankoAPI::HankoAPI(QUrl baseURL, RequestProvider &urlSession) : m_baseURL(std::move(baseURL)), m_urlSession(&urlSession)
{
}

bool HankoAPI::isAllowedBaseURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

HankoEndpoint HankoAPI::endpoint(QString path, QByteArray body, std::optional<QString> bearerToken) const
{
    return HankoEndpoint(m_baseURL, std::move(path), std::move(body), std::move(bearerToken));
}

// Works on its parameters alone and touches no member, so the HankoAPI may be destroyed while a
// request is out. The endpoint is held by value for the same reason.
template <class T>
QCoro::Task<HankoResult<T>> HankoAPI::call(RequestProvider *session, HankoEndpoint endpoint, QObject *owner,
                                           ReplyReader<T> read)
{
    Q_ASSERT(isMainThread());
    // Checked before anything is sent, so no passcode or token travels over plain http to another
    // machine.
    if (!isAllowedBaseURL(endpoint.baseURL())) {
        qCWarning(lcHanko).noquote() << "not sent: the base address is neither https nor a loopback host";
        co_return HankoError::insecureBaseURL();
    }
    QNetworkReply *reply = session->send(endpoint);
    // Aborting finishes the reply, so the wait below still ends and the coroutine runs to its end
    // instead of hanging. The reply is the receiver, so the connection goes when it does. Without
    // an owner the request simply runs its course.
    if (owner) {
        // Queued, so nothing resumes inside the owner's destructor.
        QObject::connect(owner, &QObject::destroyed, reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
    }

    co_await reply;

    const NetworkExchange received = session->finishForeign(*reply, endpoint);
    // Deleted later, not at once, because the coroutine may have been resumed from inside the
    // reply's own finished signal.
    reply->deleteLater();
    HankoResult<T> result = read(received);
    // The status is absent when no HTTP answer came, for example after an abort.
    const QString status = received.statusCode ? QString::number(*received.statusCode) : QStringLiteral("no reply");
    if (result)
        qCDebug(lcHanko).noquote() << "POST" << endpoint.path() << "->" << status;
    else
        qCDebug(lcHanko).noquote() << "POST" << endpoint.path() << "->" << status << "failed:" << result.error().description();
    co_return result;
}

QCoro::Task<HankoResult<HankoCreateUserResponse>> HankoAPI::createUser(QString email, QObject *owner) const
{
    // This method is no coroutine itself: the body is built and call() started before it returns,
    // so no argument has to live through the wait here. The methods below work the same way.
    return call<HankoCreateUserResponse>(m_urlSession, endpoint(QStringLiteral("/users"), jsonBody({{"email", email}})),
                                         owner, &hankoReply<HankoCreateUserResponse>);
}

QCoro::Task<HankoResult<HankoUserDetailsResponse>> HankoAPI::getUserDetails(QString email, QObject *owner) const
{
    return call<HankoUserDetailsResponse>(m_urlSession, endpoint(QStringLiteral("/user"), jsonBody({{"email", email}})),
                                          owner, &hankoReply<HankoUserDetailsResponse>);
}

QCoro::Task<HankoResult<HankoInitializePasscodeLoginResponse>> HankoAPI::initializePasscodeLogin(QString userID,
                                                                                                 QObject *owner) const
{
    return call<HankoInitializePasscodeLoginResponse>(
        m_urlSession, endpoint(QStringLiteral("/passcode/login/initialize"), jsonBody({{"user_id", userID}})), owner,
        &hankoReply<HankoInitializePasscodeLoginResponse>);
}

QCoro::Task<HankoResult<HankoPasscodeLogin>> HankoAPI::finalizePasscodeLogin(QString id, QString code,
                                                                             QObject *owner) const
{
    // Read by hankoPasscodeLoginReply() rather than the generic hankoReply() that the other
    // requests use.
    return call<HankoPasscodeLogin>(
        m_urlSession, endpoint(QStringLiteral("/passcode/login/finalize"), jsonBody({{"id", id}, {"code", code}})),
        owner, &hankoPasscodeLoginReply);
}

QCoro::Task<HankoResult<HankoInitializeWebauthnRegistrationResponse>>
HankoAPI::initializeWebauthnRegistration(QString token, HankoInitializeWebauthnRegistrationRequest request,
                                         QObject *owner) const
{
    // The token goes to the endpoint as its bearer token, apart from the encoded request that
    // forms the body.
    return call<HankoInitializeWebauthnRegistrationResponse>(
        m_urlSession,
        endpoint(QStringLiteral("/webauthn/registration/initialize"), superjson::encodeText(request), std::move(token)),
        owner, &hankoReply<HankoInitializeWebauthnRegistrationResponse>);
}

QCoro::Task<HankoResult<HankoFinalizeWebauthnRegistrationResponse>>
HankoAPI::finalizeWebauthnRegistration(QString token, HankoFinalizeWebauthnRegistrationRequest request,
                                       QObject *owner) const
{
    // The token is this call's own copy and is moved away; nothing is kept from the initialize
    // step, so the caller passes it again.
    return call<HankoFinalizeWebauthnRegistrationResponse>(
        m_urlSession,
        endpoint(QStringLiteral("/webauthn/registration/finalize"), superjson::encodeText(request), std::move(token)),
        owner, &hankoReply<HankoFinalizeWebauthnRegistrationResponse>);
}
