/*
 * Turns the stored body and optional bearer token into the task and headers of one request; both
 * are rebuilt from members that never change here, so repeated calls give equal results.
 */
#include "AppAccountLogin/hanko/HankoEndpoint.h"

HankoEndpoint::HankoEndpoint(QUrl baseURL, QString path, QByteArray body, std::optional<QString> bearerToken)
    : m_baseURL(std::move(baseURL)), m_path(std::move(path)), m_body(std::move(body)),
      m_bearerToken(std::move(bearerToken))
{
}

NetworkTask HankoEndpoint::task() const
{
    NetworkTask task;
    task.kind = NetworkTask::Kind::Data;
    task.body = m_body;
    return task;
}

std::optional<NetworkHeaders> HankoEndpoint::headers() const
{
    NetworkHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    // Sent even for an empty token, as "Bearer " alone.
    if (m_bearerToken)
        headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *m_bearerToken);
    // Never nullopt: without a token the content type still goes out alone.
    return headers;
}
