#pragma once

#include "json/JSONValue.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// One picture of a face-swap submission. Shared by reference: the submission writes the picture's
// service address into the caller's own record.
class AvatarDataModel
{
public:
    enum class AvatarType { Source, Target }; // the portrait, the template

    AvatarDataModel(std::optional<QUrl> localURL, AvatarType name, std::optional<QByteArray> avatar = std::nullopt,
                    std::optional<QUrl> remoteURL = std::nullopt)
        : localURL(std::move(localURL)), name(name), avatar(std::move(avatar)), remoteURL(std::move(remoteURL)) {}

    std::optional<QUrl> localURL; // also the key of its upload progress
    AvatarType name;
    std::optional<QByteArray> avatar; // the bytes to upload
    std::optional<QUrl> remoteURL;    // set by the upload

    // Coded form {"localURL", "name", "avatar", "remoteURL"}: "name" always, the others when present;
    // addresses as absolute texts, bytes as base64. Reading needs "name" to be exactly "Source" or
    // "Target"; an optional member of the wrong kind fails too.
    superjson::Json encode() const;
    static std::shared_ptr<AvatarDataModel> decode(const superjson::Json &json);
};

using AvatarDataModelRef = std::shared_ptr<AvatarDataModel>;

QString rawValue(AvatarDataModel::AvatarType type);
std::optional<AvatarDataModel::AvatarType> avatarTypeFromRaw(const QString &raw);
