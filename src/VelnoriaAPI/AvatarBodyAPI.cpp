/*
 * Builds the parameters of the three avatar body requests: each method copies its object's fields
 * into a JSON object under the service's names, with the type passed through rawValue() first
 * because the field is an enum.
 */
#include "VelnoriaAPI/AvatarBodyAPI.h"

QJsonObject NetworkAPIUploadAvatarBody::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("url"), url);
    insertField(f, QStringLiteral("type"), rawValue(type));
    return f;
}

QJsonObject NetworkAPIAvatarBodylist::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("offset"), offset);
    insertField(f, QStringLiteral("limit"), limit);
    insertField(f, QStringLiteral("type"), rawValue(type));
    return f;
}

QJsonObject NetworkAPIDeleteAvatarBody::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("avatarID"), avatarID);
    insertField(f, QStringLiteral("type"), rawValue(type));
    return f;
}
