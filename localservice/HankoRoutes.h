#pragma once

#include "HttpTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The authentication service's interface under "/hanko" (so it never meets the service's own
// "/user"): users, passcode login with the session token in "X-Auth-Token", and passkey
// registration behind a bearer check. Every reply other than 200 carries {"code", "message"}.
// Its users are its own, in memory. No mail goes out: every passcode is devPasscode.
//
// Tests make its replies misbehave through POST /__debug/hanko, after the call has done its
// work, for the next `times` calls to one path:
//     {"path": "/hanko/user", "status": 500, "body": "empty", "token": "keep", "delayMs": 0, "times": 1}
// body: "keep", "empty", "cut" (half the JSON) or "error" ({"code": status, "message": reason});
// token (passcode finalize): "keep", "none" (no token at all) or "cookie" (in Set-Cookie instead).
// An empty object clears every fault.
class HankoRoutes {
public:
    static HankoRoutes& shared();

    // The reply to a Hanko or Hanko-fault request; nothing for any other path.
    std::optional<HttpReply> handle(const HttpExchange& exchange);

    static constexpr const char* devPasscode = "424242";
    static constexpr int passcodeTtlSeconds = 300;
    static constexpr int passcodeAttempts = 3;
    static constexpr int sessionSeconds = 3600;
    static constexpr int maxUsers = 10000;
    static constexpr int maxCredentialsPerUser = 10;
    static constexpr qsizetype maxBodyBytes = 64 * 1024;

private:
    HankoRoutes();

    struct User {
        QString id;
        QString emailId;
        QString email;
        QString createdAt;
        QString updatedAt;
        bool verified = false;
        QStringList credentialIds;
        QString passcodeId;       // the one open passcode login, if any
        QString pendingChallenge; // the one open passkey registration, if any
    };
    struct Passcode {
        QString userId;
        QDateTime created;
        int failedAttempts = 0;
    };
    struct Fault {
        std::optional<int> status;
        QString body = QStringLiteral("keep");
        QString token = QStringLiteral("keep");
        int delayMs = 0;
        int times = 1;
    };

    HttpReply route(const QString& path, const HttpExchange& exchange);
    HttpReply createUser(const QJsonObject& body);
    HttpReply userDetails(const QJsonObject& body);
    HttpReply initializePasscode(const QJsonObject& body);
    HttpReply finalizePasscode(const QJsonObject& body);
    HttpReply initializeRegistration(User& user, const QJsonObject& body);
    HttpReply finalizeRegistration(User& user, const QJsonObject& body);

    // The user of a valid "Authorization: Bearer <session token>".
    User* sessionUser(const HttpExchange& exchange);
    QString issueSessionToken(const User& user) const;
    User* userByEmail(const QString& email);

    HttpReply debugFaults(const HttpExchange& exchange);
    HttpReply withFault(const QString& path, HttpReply reply);

    static HttpReply error(int status, const QString& message);

    QByteArray m_signingKey;
    QHash<QString, User> m_users;          // by id
    QHash<QString, QString> m_userByEmail; // lower-case e-mail -> id
    QHash<QString, Passcode> m_passcodes;  // by id
    QHash<QString, Fault> m_faults;        // by path
};
