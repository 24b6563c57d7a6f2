#pragma once

#include "AppAccountLogin/hanko/HankoError.h"
#include "AppAccountLogin/hanko/HankoPasscodeRecords.h"
#include "AppAccountLogin/hanko/HankoWebauthnRecords.h"
#include "records/HankoCreateUserResponse.h"

#include <QCoroTask>
#include <QUrl>

class HankoEndpoint;
struct NetworkExchange;
class QObject;
class RequestProvider;

// The client of the authentication service: users, passcode login and passkey registration.
// Every call is one POST to the base address plus its path, with a JSON body; nothing is retried
// and the client keeps no state of its own, so any number of calls may run at once (on the GUI
// thread, where the request provider lives). A call given an owner ends with it, as a session
// error. The base address must be https, or http to a loopback host for local stand-ins, so that
// passcodes and tokens never cross the network in the clear; any other fails every call with
// insecureBaseURL before anything is sent.
class HankoAPI
{
public:
    explicit HankoAPI(QUrl baseURL);
    HankoAPI(QUrl baseURL, RequestProvider &urlSession);

    static bool isAllowedBaseURL(const QUrl &url);
    QUrl baseURL() const { return m_baseURL; }

    // "/users" {"email"}: the e-mail goes out exactly as given.
    QCoro::Task<HankoResult<HankoCreateUserResponse>> createUser(QString email, QObject *owner = nullptr) const;
    // "/user" {"email"}
    QCoro::Task<HankoResult<HankoUserDetailsResponse>> getUserDetails(QString email, QObject *owner = nullptr) const;
    // "/passcode/login/initialize" {"user_id"}: the service mails the user a passcode.
    QCoro::Task<HankoResult<HankoInitializePasscodeLoginResponse>> initializePasscodeLogin(QString userID,
                                                                                           QObject *owner = nullptr) const;
    // "/passcode/login/finalize" {"id", "code"}: the reply and the session token from its headers.
    QCoro::Task<HankoResult<HankoPasscodeLogin>> finalizePasscodeLogin(QString id, QString code,
                                                                       QObject *owner = nullptr) const;
    // "/webauthn/registration/initialize", "Authorization: Bearer <token>"
    QCoro::Task<HankoResult<HankoInitializeWebauthnRegistrationResponse>>
    initializeWebauthnRegistration(QString token, HankoInitializeWebauthnRegistrationRequest request,
                                   QObject *owner = nullptr) const;
    // "/webauthn/registration/finalize", "Authorization: Bearer <token>"
    QCoro::Task<HankoResult<HankoFinalizeWebauthnRegistrationResponse>>
    finalizeWebauthnRegistration(QString token, HankoFinalizeWebauthnRegistrationRequest request,
                                 QObject *owner = nullptr) const;

private:
    template <class T>
    using ReplyReader = HankoResult<T> (*)(const NetworkExchange &);

    template <class T>
    static QCoro::Task<HankoResult<T>> call(RequestProvider *session, HankoEndpoint endpoint, QObject *owner,
                                            ReplyReader<T> read);
    HankoEndpoint endpoint(QString path, QByteArray body, std::optional<QString> bearerToken = std::nullopt) const;

    QUrl m_baseURL;
    RequestProvider *m_urlSession;
};
