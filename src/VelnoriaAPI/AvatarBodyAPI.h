/*
 * Describes three requests about avatar bodies: register one, list them and delete one. Each
 * object holds its arguments and answers with a path and parameters; the base class supplies
 * whatever is not overridden.
 */
#pragma once

#include "VelnoriaAPI/SwapFace.h"
#include "records/NetworkAPIUploadAvatarBodyType.h"

// POST "/uploadAvatarBody" {url, type}
class NetworkAPIUploadAvatarBody : public FaceSwapBaseAPI
{
public:
    // uploadAvatarModel() in the face-swap submission sends this after a picture is stored, with
    // Avatar for a Source picture and Body for a Target.
    NetworkAPIUploadAvatarBody(QString url, NetworkAPIUploadAvatarBodyType type) : url(std::move(url)), type(type) {}
    QString path() const override { return QStringLiteral("/uploadAvatarBody"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString url;
    NetworkAPIUploadAvatarBodyType type;
};

// GET "/avatarBodylist" ?offset&limit&type
class NetworkAPIAvatarBodylist : public FaceSwapBaseAPI
{
public:
    NetworkAPIAvatarBodylist(std::optional<qint64> offset, std::optional<qint64> limit,
                             NetworkAPIUploadAvatarBodyType type)
        : offset(offset), limit(limit), type(type) {}
    // The path carries no query; paging and type travel through parameters(). method() is not
    // overridden, so the base class's one applies.
    QString path() const override { return QStringLiteral("/avatarBodylist"); }
    QJsonObject parameters() const override;

    std::optional<qint64> offset;
    std::optional<qint64> limit;
    NetworkAPIUploadAvatarBodyType type;
};

// POST "/deleteAvatarBody" {avatarID, type}
class NetworkAPIDeleteAvatarBody : public FaceSwapBaseAPI
{
public:
    // The type goes along with the identifier, as in the other two requests.
    NetworkAPIDeleteAvatarBody(QString avatarID, NetworkAPIUploadAvatarBodyType type)
        : avatarID(std::move(avatarID)), type(type) {}
    QString path() const override { return QStringLiteral("/deleteAvatarBody"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString avatarID;
    NetworkAPIUploadAvatarBodyType type;
};
