#pragma once

#include "json/Describe.h"

#include <QHash>
#include <QString>

#include <optional>

// The kind of one of the user's own pictures: a portrait (the face of a pair) or a body (a template
// of their own). Sent and received as the raw text, matched exactly.
enum class NetworkAPIUploadAvatarBodyType { Avatar, Body };

constexpr auto describe(NetworkAPIUploadAvatarBodyType)
{
    using enum NetworkAPIUploadAvatarBodyType;
    return superjson::rawValues<NetworkAPIUploadAvatarBodyType>({{Avatar, "Avatar"}, {Body, "Body"}});
}

QString rawValue(NetworkAPIUploadAvatarBodyType type);
std::optional<NetworkAPIUploadAvatarBodyType> networkAPIUploadAvatarBodyTypeFromRaw(const QString &raw);

inline size_t qHash(NetworkAPIUploadAvatarBodyType type, size_t seed = 0)
{
    return ::qHash(rawValue(type), seed);
}
