#pragma once

#include "json/JSONValue.h"
#include "records/NetworkAPIUploadAvatarBodyType.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// One of the user's own pictures (a portrait or a body), as "/avatarBodylist" lists them.
struct UserAvatarFace {
    std::optional<QString> ID;
    std::optional<QString> UserID;
    std::optional<NetworkAPIUploadAvatarBodyType> AType;
    std::optional<QUrl> ImageURL;
    std::optional<QDateTime> CreatedAt; // "yyyy-MM-dd HH:mm:ss", UTC

    static UserAvatarFace fromReply(const superjson::Json &json);
    static std::optional<UserAvatarFace> fromStored(const superjson::Json &json);
    superjson::Json toStored() const;
};

// Records compare and hash by ID alone.
inline bool operator==(const UserAvatarFace &a, const UserAvatarFace &b) { return a.ID == b.ID; }
size_t qHash(const UserAvatarFace &record, size_t seed = 0);
