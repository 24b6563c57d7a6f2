/*
 * Offers one method per service operation, each pairing a Network description with the type its
 * answer is decoded into. Most methods are plain functions that move their arguments into the
 * description and return the task of request or requestWithProgress, so the caller receives the
 * whole envelope. getUserInfo, extraSettings and createInvite are coroutines that wait for the
 * envelope and hand out only its result. updateUserProfile is the one operation that chains two
 * requests, and it sends the second only when the first gave it a picture address.
 */
#include "VelnoriaAPI/NetworkAPIInteractor.h"

QCoro::Task<std::optional<VelnoriaUser>> NetworkAPIInteractor::getUserInfo(QObject *owner)
{
    // The task is kept in a named local so that it outlives the co_await expression; the other
    // coroutines here do the same.
    auto call = request<VelnoriaUser>(Network::getUserInfo(), owner);
    const auto envelope = co_await call;
    // An empty envelope means there is no answer to unwrap, so result() must not be reached
    // through it.
    if (!envelope)
        co_return std::nullopt;
    co_return envelope->result();
}

QCoro::Task<std::optional<VelnoriaExtraSetting>> NetworkAPIInteractor::extraSettings(QObject *owner)
{
    auto call = request<VelnoriaExtraSetting>(Network::extraSettings(), owner);
    const auto envelope = co_await call;
    if (!envelope)
        co_return std::nullopt;
    co_return envelope->result();
}

// Not a coroutine: the task from request is returned as it is, and the arguments have already been
// moved into the Network value by then. Absent optionals are passed on as absent, without a
// default.
QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> NetworkAPIInteractor::createUser(
    QString email, std::optional<qint64> invites, std::optional<qint64> tokens, std::optional<QString> inviter,
    QObject *owner)
{
    return request<VelnoriaUser>(Network::createUser(std::move(email), invites, tokens, std::move(inviter)), owner);
}

QCoro::Task<std::optional<QString>> NetworkAPIInteractor::createInvite(QString inviter_id, QObject *owner)
{
    auto call = request<QString>(Network::createInvite(std::move(inviter_id)), owner);
    const auto envelope = co_await call;
    if (!envelope)
        co_return std::nullopt;
    // Unlike the other string operations, this one gives the caller the bare string instead of the
    // envelope.
    co_return envelope->result();
}

QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> NetworkAPIInteractor::createEvent(QString event,
                                                                                      std::optional<qint64> tks,
                                                                                      QObject *owner)
{
    return request<VelnoriaUser>(Network::createEvent(std::move(event), tks), owner);
}

// The only operation here that uses requestWithProgress. The picture bytes are moved all the way
// into the description, so a large image is not copied by this method.
QCoro::Task<std::optional<APIResonse<UploadImageResponse>>> NetworkAPIInteractor::uploadAvatar(QString userId,
                                                                                              QByteArray avatar,
                                                                                              UploadProgress progress,
                                                                                              QObject *owner)
{
    return requestWithProgress<UploadImageResponse>(Network::uploadAvatar(std::move(userId), std::move(avatar)),
                                                    std::move(progress), owner);
}

QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> NetworkAPIInteractor::updataUserWithAvatarAndName(
    std::optional<QString> avatar, QString uName, QObject *owner)
{
    return request<VelnoriaUser>(Network::updataUserWithAvatarAndName(std::move(avatar), std::move(uName)), owner);
}

// Saves a name and, if given, a new picture. The picture goes up first because the profile update
// needs its address; when that step fails no update is sent, so the name is not changed either.
// The returned envelope is that of the profile update, not of the upload.
QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> NetworkAPIInteractor::updateUserProfile(
    QString userId, std::optional<QByteArray> avatar, QString name, UploadProgress progress, QObject *owner)
{
    // Without a picture a single request is enough; userId and progress serve only the upload and
    // are ignored here.
    if (!avatar) {
        auto update = updataUserWithAvatarAndName(std::nullopt, std::move(name), owner);
        co_return co_await update;
    }

    auto upload = uploadAvatar(std::move(userId), std::move(*avatar), std::move(progress), owner);
    const auto uploaded = co_await upload;
    // Two separate cases: no envelope at all, or an envelope that arrived without data. Both must
    // be ruled out before data is dereferenced below.
    if (!uploaded || !uploaded->data)
        co_return std::nullopt;
    const std::optional<QString> address = uploaded->data->pictureAddress();
    if (!address)
        co_return std::nullopt; // no usable variant: nothing more to do, nothing to say
    // Reached only with an address in hand. From here on progress is no longer called by this
    // method, since the second request is an ordinary one.
    auto update = updataUserWithAvatarAndName(*address, std::move(name), owner);
    co_return co_await update;
}

QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::createEmoji(QString prompt, QObject *owner)
{
    return request<QString>(Network::createEmoji(std::move(prompt)), owner);
}

QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::deleteEmoji(QString id, QObject *owner)
{
    return request<QString>(Network::deleteEmoji(std::move(id)), owner);
}

// This method takes target before source, but Network::addTask is called with source first. Both
// are QString, so the compiler will not notice if the two are swapped.
QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::addTask(QString target, QString source,
                                                                             QObject *owner)
{
    return request<QString>(Network::addTask(std::move(source), std::move(target)), owner);
}

// Offset and limit are forwarded untouched; an absent value stays absent and no page size is
// chosen here. The same holds for avatarBodylist and getJINListByCategory.
QCoro::Task<std::optional<APIResonse<std::vector<FaceTask>>>> NetworkAPIInteractor::faceSwapTasks(
    std::optional<qint64> offset, std::optional<qint64> limit, QObject *owner)
{
    return request<std::vector<FaceTask>>(Network::faceSwapTasks(offset, limit), owner);
}

QCoro::Task<std::optional<APIResonse<FaceTask>>> NetworkAPIInteractor::getTaskInfo(QString taskID, QObject *owner)
{
    return request<FaceTask>(Network::getTaskInfo(std::move(taskID)), owner);
}

QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::uploadAvatarBody(
    QString url, NetworkAPIUploadAvatarBodyType type, QObject *owner)
{
    return request<QString>(Network::uploadAvatarBody(std::move(url), type), owner);
}

QCoro::Task<std::optional<APIResonse<std::vector<UserAvatarFace>>>> NetworkAPIInteractor::avatarBodylist(
    std::optional<qint64> offset, std::optional<qint64> limit, NetworkAPIUploadAvatarBodyType type, QObject *owner)
{
    return request<std::vector<UserAvatarFace>>(Network::avatarBodylist(offset, limit, type), owner);
}

// The type travels along with the ID, as it does when a picture is added or listed, so callers
// must pass the type together with avatarID.
QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::deleteAvatarBody(
    QString avatarID, NetworkAPIUploadAvatarBodyType type, QObject *owner)
{
    return request<QString>(Network::deleteAvatarBody(std::move(avatarID), type), owner);
}

QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::uploadNewJIN(QString jin_cat_name,
                                                                                  QString imageUrl, QObject *owner)
{
    return request<QString>(Network::uploadNewJIN(std::move(jin_cat_name), std::move(imageUrl)), owner);
}

QCoro::Task<std::optional<APIResonse<std::vector<JIN_Model>>>> NetworkAPIInteractor::getJINListByCategory(
    std::optional<qint64> offset, std::optional<qint64> limit, QString jin_cat_name, QObject *owner)
{
    return request<std::vector<JIN_Model>>(Network::getJINListByCategory(offset, limit, std::move(jin_cat_name)), owner);
}

QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::uploadNewCategory(QString jin_cat_name,
                                                                                       QObject *owner)
{
    return request<QString>(Network::uploadNewCategory(std::move(jin_cat_name)), owner);
}

QCoro::Task<std::optional<APIResonse<std::vector<JIN_Category_Model>>>> NetworkAPIInteractor::getAllCategories(
    QObject *owner)
{
    return request<std::vector<JIN_Category_Model>>(Network::getAllCategories(), owner);
}

// The entry can be named by id, by url or by both. Whatever is given is forwarded as it stands,
// and no choice between them is made here.
QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::deleteJIN(std::optional<QString> id,
                                                                               std::optional<QString> url,
                                                                               QObject *owner)
{
    return request<QString>(Network::deleteJIN(std::move(id), std::move(url)), owner);
}

// Follows the same pattern as deleteJIN, with the name in place of the url.
QCoro::Task<std::optional<APIResonse<QString>>> NetworkAPIInteractor::deleteJINCategory(std::optional<QString> id,
                                                                                       std::optional<QString> name,
                                                                                       QObject *owner)
{
    return request<QString>(Network::deleteJINCategory(std::move(id), std::move(name)), owner);
}
