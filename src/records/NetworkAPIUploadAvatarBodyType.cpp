/*
 * Converts the picture kind to its raw text and back, both through the enum's describe() table.
 */
#include "records/NetworkAPIUploadAvatarBodyType.h"

QString rawValue(NetworkAPIUploadAvatarBodyType type)
{
    return QString::fromUtf8(superjson::enumRawJson(type).get_ref<const std::string &>());
}

std::optional<NetworkAPIUploadAvatarBodyType> networkAPIUploadAvatarBodyTypeFromRaw(const QString &raw)
{
    return superjson::enumFromRaw<NetworkAPIUploadAvatarBodyType>(raw);
}
