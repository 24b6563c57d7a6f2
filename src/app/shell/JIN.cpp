/*
 * Builds JIN values from server records, from picked files and from two fixed upload entries, and
 * gives them identity. The factories fill the same fields in the same order, so later code need
 * not know the source. Equality, hashing and id() all rest on the uuid, the category name and the
 * two addresses, and must change together.
 */
#include "app/shell/JIN.h"

#include "records/JIN_Model.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"
#include "records/URLImageVariant.h"
#include "records/UserAvatarFace.h"

#include <QUuid>

namespace {

const QString kUnknownCategory = QStringLiteral("未知");
const QString kMyPortraits = QStringLiteral("我的头像");

QString idOrFresh(const std::optional<QString> &id)
{
    // A record without an ID gets a new one at each conversion, so converting it twice gives two
    // unequal values.
    return id ? *id : JIN::newID();
}

JIN picked(JIN stand_in, const QUrl &file)
{
    // The parameter is a copy, so the shared upload entry passed in keeps its empty localUrl.
    stand_in.localUrl = file;
    return stand_in;
}

} // namespace

QString JIN::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

const JIN &JIN::myNewUploadBody()
{
    static const JIN jin{QStringLiteral("my_new_upload_body"), QStringLiteral("my_upload_body_category"),
                         QStringLiteral("上传垫图"), std::nullopt, std::nullopt};
    return jin;
}

const JIN &JIN::myNewUploadAvatar()
{
    static const JIN jin{QStringLiteral("my_new_upload_avatar"), QStringLiteral("my_upload_avatar_category"),
                         QStringLiteral("上传头像"), std::nullopt, std::nullopt};
    return jin;
}

JIN JIN::fromTemplate(const JIN_Model &model)
{
    return JIN{idOrFresh(model.ID), model.category_id, model.category_name.value_or(kUnknownCategory),
               model.image_url, std::nullopt};
}

JIN JIN::fromBody(const UserAvatarFace &picture)
{
    // The bodies are listed under the "my_bodys" category ("我的垫图").
    return JIN{idOrFresh(picture.ID), QStringLiteral("my_bodys"), QStringLiteral("我的垫图"), picture.ImageURL,
               std::nullopt};
}

JIN JIN::fromPortrait(const UserAvatarFace &picture)
{
    // Portraits carry a category name but no category id.
    return JIN{idOrFresh(picture.ID), std::nullopt, kMyPortraits, picture.ImageURL, std::nullopt};
}

JIN JIN::pickedBody(const QUrl &file)
{
    return picked(myNewUploadBody(), file);
}

JIN JIN::pickedAvatar(const QUrl &file)
{
    return picked(myNewUploadAvatar(), file);
}

std::optional<QUrl> JIN::displayURL() const
{
    if (imageUrl) {
        // An imageUrl with no medium variant falls through to localUrl, which may itself be empty.
        if (std::optional<QUrl> medium = mediumVariant(*imageUrl))
            return medium;
    }
    return localUrl;
}

QString JIN::id() const
{
    const auto text = [](const std::optional<QUrl> &url) { return url ? url->toString(QUrl::FullyEncoded) : QString(); };
    // An absent address adds nothing. Two files picked as bodies share the uuid
    // "my_new_upload_body" but get different ids, because localUrl is part of the text.
    return categoryName + text(imageUrl) + text(localUrl) + uuid;
}

superjson::Json JIN::toStored() const
{
    return recordcoding::toStored(*this);
}

std::optional<JIN> JIN::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<JIN>(json);
}

bool operator==(const JIN &a, const JIN &b)
{
    // The category id is not compared, so values that differ only there are equal.
    return a.uuid == b.uuid && a.categoryName == b.categoryName && a.imageUrl == b.imageUrl
        && a.localUrl == b.localUrl;
}

size_t qHash(const JIN &jin, size_t seed)
{
    // Hashes exactly the fields operator== compares; a further one could give equal values
    // different hashes and break lookups in QHash or QSet.
    seed = qHashMulti(seed, jin.uuid, jin.categoryName);
    seed = hashOptional(seed, jin.imageUrl);
    return hashOptional(seed, jin.localUrl);
}
