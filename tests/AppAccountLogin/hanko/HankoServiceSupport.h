#pragma once

#include "AppAccountLogin/hanko/Base64URL.h"
#include "AppAccountLogin/hanko/HankoAPI.h"

#include "HankoResultText.h"
#include "HankoRoutes.h"
#include "IntegrationSupport.h"
#include "ServiceTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

// Runs a Hanko call to its end; a call that never ends comes back as a session error saying so.
template <class T>
HankoResult<T> finished(QCoro::Task<HankoResult<T>> &&task, int timeoutMs = 15000)
{
    std::optional<HankoResult<T>> result = awaitTask(std::move(task), timeoutMs);
    if (!result)
        return HankoError::session(QNetworkReply::UnknownNetworkError, QStringLiteral("the test gave up waiting"));
    return std::move(*result);
}

// A signed-in user of the local service's Hanko routes, made through the client itself.
struct HankoSession
{
    QString email;
    QString userID;
    QString token;
};

// The client at the local service's Hanko routes, and the steps the tests build on.
class HankoStandIn
{
public:
    explicit HankoStandIn(const LocalServiceProcess &service)
        : m_origin(service.originText()), m_debugSecret(service.debugSecret()),
          m_api(QUrl(m_origin + QStringLiteral("/hanko")))
    {
    }

    const HankoAPI &api() const { return m_api; }

    QString freshEmail() { return QStringLiteral("user%1@hanko.test").arg(++m_emails); }

    // A new user's id; empty when the service would not make one.
    QString createUser(const QString &email)
    {
        const HankoResult<HankoCreateUserResponse> user = finished(m_api.createUser(email));
        return user && user->userID ? *user->userID : QString();
    }
    // The id of a new passcode login for the user.
    QString openPasscode(const QString &userID)
    {
        const auto passcode = finished(m_api.initializePasscodeLogin(userID));
        return passcode ? passcode->id : QString();
    }
    // A new user with a session token; the token is empty when a step failed.
    HankoSession signIn()
    {
        HankoSession session{freshEmail(), {}, {}};
        session.userID = createUser(session.email);
        const auto login = finished(m_api.finalizePasscodeLogin(openPasscode(session.userID),
                                                                QString::fromLatin1(HankoRoutes::devPasscode)));
        if (login)
            session.token = login->token;
        return session;
    }

    static HankoInitializeWebauthnRegistrationRequest registrationRequest(const QString &userID)
    {
        HankoInitializeWebauthnRegistrationRequest request;
        request.user.id = userID;
        return request;
    }
    // The credential a platform authenticator would make for this challenge.
    static PasskeyCredential credentialFor(const QString &challenge, const QByteArray &credentialID = "cred-1")
    {
        const QJsonObject clientData{{"type", "webauthn.create"}, {"challenge", challenge},
                                     {"origin", "https://localhost"}};
        return {credentialID, QJsonDocument(clientData).toJson(QJsonDocument::Compact), QByteArray("\xa3\x63" "fmt", 5)};
    }
    // The challenge of a newly opened passkey registration; empty when opening it failed.
    QString openRegistration(const HankoSession &session)
    {
        const auto options = finished(m_api.initializeWebauthnRegistration(session.token, registrationRequest(session.userID)));
        return options ? options->publicKey.challenge : QString();
    }

    // Scripts the next replies of one Hanko path (see HankoRoutes); {} clears every script.
    bool fault(const QJsonObject &script)
    {
        QNetworkRequest request(QUrl(m_origin + QStringLiteral("/__debug/hanko")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader(LocalServiceProcess::debugSecretHeader, m_debugSecret);
        QNetworkReply *reply = m_manager.post(request, QJsonDocument(script).toJson(QJsonDocument::Compact));
        QSignalSpy done(reply, &QNetworkReply::finished);
        const bool ok = (reply->isFinished() || done.wait(5000)) && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }

private:
    QString m_origin;
    QByteArray m_debugSecret;
    HankoAPI m_api;
    QNetworkAccessManager m_manager;
    int m_emails = 0;
};
