#pragma once

#include "VelnoriaAPI/AvatarDataModel.h"
#include "VelnoriaAPI/Network.h"
#include "VelnoriaAPI/TextError.h"
#include "records/APIResonse.h"
#include "records/FaceTask.h"
#include "records/JIN_Category_Model.h"
#include "records/JIN_Model.h"
#include "records/UploadImageResponse.h"
#include "records/UserAvatarFace.h"
#include "records/VelnoriaExtraSetting.h"
#include "records/VelnoriaUser.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The fraction of an upload sent so far, 0...1.
using UploadProgress = std::function<void(double fraction)>;
// One picture's upload progress, keyed by its local file address; one entry per report.
using UploadProgressMap = QHash<QUrl, double>;
using ProgressMapCallback = std::function<void(const UploadProgressMap &)>;
using BoolCallback = std::function<void(bool)>;

// The one way the app calls the service. Every operation runs on the GUI thread, never throws, and
// gives nothing when the call failed, after the failure was shown in one toast (two for an upload).
// A given `owner` ends the request when it is destroyed: the operation then gives nothing and
// shows nothing. Callers whose object may die check their own QPointer after the co_await.
// Await a named task (`auto call = op(…); co_await call;`), never a call written inside the
// co_await: GCC 12 destroys the temporaries of such an expression twice.
class NetworkAPIInteractor : public QObject
{
    Q_OBJECT
public:
    static NetworkAPIInteractor &shared();

    // The service's base address; set once at launch, before any request.
    void setBaseURL(const QString &text);

    // The generic request: the reply envelope decoded into T (a body that is no envelope gives
    // the empty envelope, which is no failure).
    template<class T>
    QCoro::Task<std::optional<APIResonse<T>>> request(Network api, QObject *owner = nullptr);
    // The upload with progress: a 2xx reply is returned as its envelope even when it carries "error".
    template<class T>
    QCoro::Task<std::optional<APIResonse<T>>> requestWithProgress(Network api, UploadProgress progress,
                                                                  QObject *owner = nullptr);
    // The reply body of a successful generic request, undecoded.
    QCoro::Task<std::optional<QString>> requestText(Network api, QObject *owner = nullptr);
    QCoro::Task<std::optional<QString>> uploadText(Network api, UploadProgress progress, QObject *owner = nullptr);

    // Account.
    QCoro::Task<std::optional<VelnoriaUser>> getUserInfo(QObject *owner = nullptr);
    QCoro::Task<std::optional<VelnoriaExtraSetting>> extraSettings(QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> createUser(QString email, std::optional<qint64> invites,
                                                                   std::optional<qint64> tokens,
                                                                   std::optional<QString> inviter,
                                                                   QObject *owner = nullptr);
    // The datum (also shown as a toast by APIResonse::result).
    QCoro::Task<std::optional<QString>> createInvite(QString inviter_id, QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> createEvent(QString event, std::optional<qint64> tks,
                                                                    QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<UploadImageResponse>>> uploadAvatar(QString userId, QByteArray avatar,
                                                                            UploadProgress progress,
                                                                            QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> updataUserWithAvatarAndName(std::optional<QString> avatar,
                                                                                    QString uName,
                                                                                    QObject *owner = nullptr);
    // The name alone, or the picture first and then its address with the name; nothing, with no
    // further request, when the upload gives no usable address.
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> updateUserProfile(QString userId,
                                                                          std::optional<QByteArray> avatar,
                                                                          QString name, UploadProgress progress,
                                                                          QObject *owner = nullptr);

    // Emoji (the record type is the caller's).
    QCoro::Task<std::optional<APIResonse<QString>>> createEmoji(QString prompt, QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> deleteEmoji(QString id, QObject *owner = nullptr);
    template<class T>
    QCoro::Task<std::optional<APIResonse<std::vector<T>>>> emojiList(std::optional<qint64> offset,
                                                                    std::optional<qint64> limit,
                                                                    QObject *owner = nullptr)
    {
        return request<std::vector<T>>(Network::emojiList(offset, limit), owner);
    }
    template<class T>
    QCoro::Task<std::optional<APIResonse<std::vector<T>>>> publicEmojiList(std::optional<qint64> offset,
                                                                          std::optional<qint64> limit,
                                                                          QObject *owner = nullptr)
    {
        return request<std::vector<T>>(Network::publicEmojiList(offset, limit), owner);
    }
    template<class T>
    QCoro::Task<std::optional<APIResonse<T>>> emojiInfo(QString taskID, QObject *owner = nullptr)
    {
        return request<T>(Network::emojiInfo(std::move(taskID)), owner);
    }

    // Face swap, pictures, templates.
    QCoro::Task<std::optional<APIResonse<QString>>> addTask(QString target, QString source, QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<std::vector<FaceTask>>>> faceSwapTasks(std::optional<qint64> offset,
                                                                               std::optional<qint64> limit,
                                                                               QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<FaceTask>>> getTaskInfo(QString taskID, QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> uploadAvatarBody(QString url, NetworkAPIUploadAvatarBodyType type,
                                                                    QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<std::vector<UserAvatarFace>>>> avatarBodylist(
        std::optional<qint64> offset, std::optional<qint64> limit, NetworkAPIUploadAvatarBodyType type,
        QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> deleteAvatarBody(QString avatarID, NetworkAPIUploadAvatarBodyType type,
                                                                    QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> uploadNewJIN(QString jin_cat_name, QString imageUrl,
                                                                QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<std::vector<JIN_Model>>>> getJINListByCategory(std::optional<qint64> offset,
                                                                                       std::optional<qint64> limit,
                                                                                       QString jin_cat_name,
                                                                                       QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> uploadNewCategory(QString jin_cat_name, QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<std::vector<JIN_Category_Model>>>> getAllCategories(QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> deleteJIN(std::optional<QString> id, std::optional<QString> url,
                                                             QObject *owner = nullptr);
    QCoro::Task<std::optional<APIResonse<QString>>> deleteJINCategory(std::optional<QString> id,
                                                                     std::optional<QString> name,
                                                                     QObject *owner = nullptr);

    // The face-swap submission: every picture that has a local file and bytes is uploaded (all at
    // once, progress per picture) and registered; then "/addTask" goes with the two "/public"
    // addresses. Callbacks arrive on the GUI thread: onUploaded(true) once the uploads are done,
    // onSubmitted(ok) once the "/addTask" reply is in (false also when the pair is unusable, after
    // the toast "图片存在错误"). A failed upload gives the localized "存在上传失败图片" error and no
    // callback; the other uploads still run to their end.
    QCoro::Task<std::optional<TextError>> submitFaceSwapTask(QString userId, QList<AvatarDataModelRef> models,
                                                             ProgressMapCallback progress, BoolCallback onUploaded,
                                                             BoolCallback onSubmitted);
    // The concurrent uploads of a submission: the records in finishing order, or the error.
    struct UploadedModels
    {
        QList<AvatarDataModelRef> models;
        std::optional<TextError> error;
    };
    QCoro::Task<UploadedModels> uploadAvatarModels(QString userId, QList<AvatarDataModelRef> models,
                                                   ProgressMapCallback progress);
    // One picture: upload, take its address, register it. Nothing when no usable address came back.
    QCoro::Task<AvatarDataModelRef> uploadAvatarModel(QString userId, QByteArray avatar, ProgressMapCallback progress,
                                                      QUrl localURL, AvatarDataModelRef model);
    // Uploads the pictures and files the first template under the category; toast of the reply.
    QCoro::Task<std::optional<TextError>> uploadNewJINFromTarget(QString jin_cat_name, QString userId,
                                                                 QList<AvatarDataModelRef> models, BoolCallback onDone);

private:
    NetworkAPIInteractor();
    enum class Mode { Generic, Upload };
    // A successful exchange: the body as text and parsed once (discarded when it is not JSON).
    struct Reply
    {
        QString text;
        std::shared_ptr<const superjson::Json> json;
    };
    QCoro::Task<std::optional<Reply>> perform(Network api, Mode mode, UploadProgress progress, QObject *owner);
};

// One progress report of a picture: the map {address: fraction}.
void reportUploadProgress(double fraction, const ProgressMapCallback &progress, const QUrl &address);

template<class T>
QCoro::Task<std::optional<APIResonse<T>>> NetworkAPIInteractor::request(Network api, QObject *owner)
{
    auto call = perform(std::move(api), Mode::Generic, {}, owner);
    const std::optional<Reply> reply = co_await call;
    if (!reply)
        co_return std::nullopt;
    co_return APIResonse<T>::fromReply(*reply->json);
}

template<class T>
QCoro::Task<std::optional<APIResonse<T>>> NetworkAPIInteractor::requestWithProgress(Network api, UploadProgress progress,
                                                                                     QObject *owner)
{
    auto call = perform(std::move(api), Mode::Upload, std::move(progress), owner);
    const std::optional<Reply> reply = co_await call;
    if (!reply)
        co_return std::nullopt;
    co_return APIResonse<T>::fromReply(*reply->json);
}
