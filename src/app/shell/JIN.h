#pragma once

#include "json/JSONValue.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

struct JIN_Model;
struct UserAvatarFace;

// One picture the face-swap page shows or submits: a template of the service, a body or portrait
// the user uploaded, or a file just picked from disk (not uploaded yet).
struct JIN {
    QString uuid;
    std::optional<QString> categoryID; // absent for the user's portraits
    QString categoryName;
    std::optional<QUrl> imageUrl; // as the service sent it
    std::optional<QUrl> localUrl; // a picked file

    // A fresh UUID text, for records that come without an id.
    static QString newID();

    // The pick-a-file stand-ins, copied with the file as localUrl.
    static const JIN &myNewUploadBody();
    static const JIN &myNewUploadAvatar();

    // From the service's records; a record without an ID gets a fresh UUID text.
    static JIN fromTemplate(const JIN_Model &model);
    static JIN fromBody(const UserAvatarFace &picture); // one of the user's bodies
    static JIN fromPortrait(const UserAvatarFace &picture);
    // A file the user picked as a body or as a portrait.
    static JIN pickedBody(const QUrl &file);
    static JIN pickedAvatar(const QUrl &file);

    // The "/medium" variant of imageUrl, else localUrl; absent when there is neither.
    std::optional<QUrl> displayURL() const;
    // Identity in lists: categoryName, the two addresses and uuid, joined.
    QString id() const;

    // {"uuid", "categoryID"?, "categoryName", "imageUrl"?, "localUrl"?}; absent members left out.
    superjson::Json toStored() const;
    static std::optional<JIN> fromStored(const superjson::Json &json);
};

// uuid, categoryName and the two addresses; categoryID takes no part.
bool operator==(const JIN &a, const JIN &b);

// The coded form's members (see toStored()); a category's list of pictures is coded with it.
template <class V>
void describe(V &v, JIN &r)
{
    v("uuid", r.uuid);
    v("categoryID", r.categoryID);
    v("categoryName", r.categoryName);
    v("imageUrl", r.imageUrl);
    v("localUrl", r.localUrl);
}
size_t qHash(const JIN &jin, size_t seed = 0);

Q_DECLARE_METATYPE(JIN)
