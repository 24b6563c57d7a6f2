#pragma once

#include "json/JSONValue.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

// The service's record of one user. Every field is optional; keys are the field names. Replies
// write "created" as "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" and "updated"/"end_date" as
// "yyyy-MM-dd HH:mm:ss" (both UTC); the stored form writes dates as seconds since 2001-01-01 UTC.
struct VelnoriaUser {
    std::optional<QString> UserID;
    std::optional<QString> Email;
    std::optional<QString> Avatar;
    std::optional<qint64> SUBS_COUNT;
    std::optional<QDateTime> end_date;
    std::optional<QString> UserName;
    std::optional<qint64> Invitations;
    std::optional<qint64> Tokens;
    std::optional<qint64> inviteReward;
    std::optional<qint64> payReward;
    std::optional<QString> code;
    std::optional<QDateTime> created;
    std::optional<QDateTime> updated;

    static VelnoriaUser fromReply(const superjson::Json &json);
    static std::optional<VelnoriaUser> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
    // The reply form as pretty-printed JSON text (absent fields left out).
    QString description() const;
};

// Equal when Avatar, SUBS_COUNT, UserName, Invitations, Tokens, inviteReward and payReward are;
// the id, e-mail, code and dates take no part.
bool operator==(const VelnoriaUser &a, const VelnoriaUser &b);
size_t qHash(const VelnoriaUser &user, size_t seed = 0);

Q_DECLARE_METATYPE(VelnoriaUser)
