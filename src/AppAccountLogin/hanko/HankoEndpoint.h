#pragma once

#include "NetworkKit/NetworkAPI.h"

#include <optional>

// One request to the authentication service, built and sent by the request provider like every
// other (one network manager, no cookie jar, same-origin redirects, the inactivity time-out), but
// at the service's own base address and with only its own headers: "Content-Type" and, for the
// passkey calls, "Authorization".
class HankoEndpoint final : public NetworkAPI
{
public:
    HankoEndpoint(QUrl baseURL, QString path, QByteArray body, std::optional<QString> bearerToken = std::nullopt);

    QString path() const override { return m_path; }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QUrl baseURL() const override { return m_baseURL; }
    NetworkTask task() const override;
    std::optional<NetworkHeaders> headers() const override;

private:
    QUrl m_baseURL;
    QString m_path;
    QByteArray m_body;
    std::optional<QString> m_bearerToken;
};
