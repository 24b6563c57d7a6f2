/*
 * Declares the endpoints for reading and changing the account: user record, extra settings,
 * invites, events and avatar. They take their headers from VelnoriaBaseAPI and add a path, a
 * method and fields of their own. The two reading endpoints also inherit CachePolicyGettable,
 * through which they state their cache policy, and they leave method() to the base class. Changing
 * a profile picture involves two separate classes: one carries the picture's bytes, the other
 * sends text for the avatar together with the name.
 */
#pragma once

#include "NetworkKit/NetworkAPI.h"
#include "NetworkKit/NetworkPlugins.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Base of the account endpoints: the service headers with the bearer token.
class VelnoriaBaseAPI : public NetworkAPI
{
public:
    // Virtual, so an endpoint that needs more can extend the result, as NetworkAPIUploadAvatar
    // does.
    std::optional<NetworkHeaders> headers() const override;
};

// GET "/user"; never answered from a cache.
class NetworkAPIGetUser : public VelnoriaBaseAPI, public CachePolicyGettable
{
public:
    QString path() const override { return QStringLiteral("/user"); }
    QNetworkRequest::CacheLoadControl cachePolicy() const override { return QNetworkRequest::AlwaysNetwork; }
};

// GET "/extraSettings"; never answered from a cache.
class NetworkAPIGetExtraSettings : public VelnoriaBaseAPI, public CachePolicyGettable
{
public:
    QString path() const override { return QStringLiteral("/extraSettings"); }
    QNetworkRequest::CacheLoadControl cachePolicy() const override { return QNetworkRequest::AlwaysNetwork; }
};

// POST "/createUser" {email, invites?, tokens?, invite_id?}
class NetworkAPICreateUser : public VelnoriaBaseAPI
{
public:
    NetworkAPICreateUser(QString email, std::optional<qint64> invites, std::optional<qint64> tokens,
                         std::optional<QString> invite_id);
    QString path() const override { return QStringLiteral("/createUser"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    // C++ initializes members in the order they are declared here, whatever the constructor's list
    // says, so keep the two orders the same.
    QString email;
    std::optional<qint64> invites;
    std::optional<qint64> tokens;
    std::optional<QString> invite_id;
};

// POST "/createInvite" {inviter_id}
class NetworkAPICreateInvites : public VelnoriaBaseAPI
{
public:
    // explicit keeps a bare QString from being converted silently into an invite request.
    explicit NetworkAPICreateInvites(QString inviter_id) : inviter_id(std::move(inviter_id)) {}
    QString path() const override { return QStringLiteral("/createInvite"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    QString inviter_id;
};

// POST "/createEvent" {tks?, event}
class NetworkAPICreateEvent : public VelnoriaBaseAPI
{
public:
    // tks comes first here, while Network::createEvent takes event first and turns the two round.
    NetworkAPICreateEvent(std::optional<qint64> tks, QString event) : tks(tks), event(std::move(event)) {}
    QString path() const override { return QStringLiteral("/createEvent"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    std::optional<qint64> tks;
    QString event;
};

// POST "/uploadAvtar?uid=…" with one multipart part "file" named "<uid>.png", type image/png.
class NetworkAPIUploadAvatar : public VelnoriaBaseAPI
{
public:
    NetworkAPIUploadAvatar(QString uid, QByteArray avatarData) : uid(std::move(uid)), avatarData(std::move(avatarData)) {}
    QString path() const override { return QStringLiteral("/uploadAvtar"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    // Overridden in place of parameters(), because the request needs a file part besides its uid
    // field.
    NetworkTask task() const override;
    std::optional<NetworkHeaders> headers() const override;

    QString uid;
    QByteArray avatarData;
};

// POST "/updateUserInfo" {avatar?, name}
class NetworkAPIUpdateUserWithAvatarAndName : public VelnoriaBaseAPI
{
public:
    // avatar is text here and not picture data; std::nullopt expresses an update of the name
    // alone. The name is not optional, so a caller changing only the picture still has to pass
    // one.
    NetworkAPIUpdateUserWithAvatarAndName(std::optional<QString> avatar, QString name)
        : avatar(std::move(avatar)), name(std::move(name)) {}
    QString path() const override { return QStringLiteral("/updateUserInfo"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override;

    std::optional<QString> avatar;
    QString name;
};
