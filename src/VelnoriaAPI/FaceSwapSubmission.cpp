/*
 * Uploads the pictures of a submission concurrently and then sends the service a task made from
 * their public addresses. A submission goes through uploadAvatarModels(), which starts one
 * uploadChild() per picture; these call uploadAvatarModel(), which writes the address into the
 * caller's own record. The children share one collector, read after all have finished. Upload
 * failures come back as the returned error, while later trouble is shown as a toast.
 */
#include "VelnoriaAPI/NetworkAPIInteractor.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/WebAddress.h"
#include "VelnoriaAPI/ServiceReports.h"
#include "VelnoriaAPI/VelnoriaLog.h"
#include "language/Localized.h"
#include "records/URLImageVariant.h"

#include <memory>

namespace {

// Held by shared pointer, so it lives as long as any child coroutine. Finishing order can differ
// from the order given, so records are looked up by kind and not by position.
struct UploadCollector
{
    QList<AvatarDataModelRef> uploaded; // in finishing order
    QStringList failures;
};

// One child of the concurrent uploads; a record without bytes passes as it is.
QCoro::Task<> uploadChild(QString userId, AvatarDataModelRef model, ProgressMapCallback progress,
                          std::shared_ptr<UploadCollector> out)
{
    // Starting from the model itself means a skipped upload counts as a success and keeps any
    // address it already had. A null result after an upload is the sign of failure.
    AvatarDataModelRef result = model;
    if (model->localURL && model->avatar) {
        auto upload = NetworkAPIInteractor::shared().uploadAvatarModel(userId, *model->avatar, progress,
                                                                      *model->localURL, model);
        result = co_await upload;
    }
    if (result)
        out->uploaded.append(result);
    else
        out->failures.append(QStringLiteral("上传出错"));
}

// A service address the app may use: well formed, over http(s).
std::optional<QUrl> serviceAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

// The absolute "/public" text of the first record of this kind, when it has a usable address.
std::optional<QString> publicAddress(const QList<AvatarDataModelRef> &models, AvatarDataModel::AvatarType kind)
{
    for (const AvatarDataModelRef &m : models) {
        if (m->name != kind)
            continue;
        // The first record of the kind decides: without an address the search ends, even if a
        // later one of the same kind has one.
        if (!m->remoteURL)
            return std::nullopt;
        const std::optional<QUrl> variant = publicVariant(*m->remoteURL);
        if (!variant)
            return std::nullopt;
        return variant->toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

QString envelopeDescription(const std::optional<APIResonse<QString>> &envelope)
{
    if (!envelope)
        return QStringLiteral("nil");
    // The three-argument arg() replaces all places in one pass, so a "%3" inside the service's
    // data is not taken for a placeholder.
    return QStringLiteral("APIResonse(success: %1, data: %2, error: %3)")
        .arg(envelope->success ? QStringLiteral("true") : QStringLiteral("false"),
             envelope->data ? *envelope->data : QStringLiteral("nil"),
             envelope->error ? *envelope->error : QStringLiteral("nil"));
}

void callOnMain(const BoolCallback &callback, bool value)
{
    // The callback is captured by value, so the posted work does not depend on the caller's
    // reference. An empty callback is skipped.
    if (callback)
        runOnMain([callback, value] { callback(value); });
}

} // namespace

// Each report holds one picture, such as {address: 0.5}, so a receiver following several pictures
// has to merge the maps.
void reportUploadProgress(double fraction, const ProgressMapCallback &progress, const QUrl &address)
{
    if (progress)
        progress(UploadProgressMap{{address, fraction}});
}

// Has two unhappy results. Null means the upload gave no picture address and counts as a failure;
// a record without remoteURL means the service answered with an address the app may not use.
QCoro::Task<AvatarDataModelRef> NetworkAPIInteractor::uploadAvatarModel(QString userId, QByteArray avatar,
                                                                        ProgressMapCallback progress, QUrl localURL,
                                                                        AvatarDataModelRef model)
{
    auto upload = requestWithProgress<UploadImageResponse>(
        Network::uploadAvatar(std::move(userId), std::move(avatar)),
        [progress, localURL](double fraction) { reportUploadProgress(fraction, progress, localURL); });
    const auto envelope = co_await upload;
    if (!envelope || !envelope->data)
        co_return AvatarDataModelRef();
    const std::optional<QString> chosen = envelope->data->pictureAddress();
    if (!chosen || chosen->isEmpty())
        co_return AvatarDataModelRef();

    // Overwrites any earlier address, also with nothing when the new text is refused. The record
    // is shared, so the caller sees the change at once.
    model->remoteURL = serviceAddress(*chosen);
    if (!model->remoteURL)
        co_return model; // kept, and refused later by the pair test

    // The registration's outcome does not change the picture's: a failure shows its own toast.
    const NetworkAPIUploadAvatarBodyType type = model->name == AvatarDataModel::AvatarType::Source
        ? NetworkAPIUploadAvatarBodyType::Avatar
        : NetworkAPIUploadAvatarBodyType::Body;
    auto registration = request<QString>(Network::uploadAvatarBody(model->remoteURL->toString(QUrl::FullyEncoded), type));
    // Awaited though its result is dropped, so the picture is not reported as done until the
    // registration has ended.
    co_await registration;
    co_return model;
}

// Null entries are skipped without counting as failures, and an empty list gives an empty result
// without error.
QCoro::Task<NetworkAPIInteractor::UploadedModels> NetworkAPIInteractor::uploadAvatarModels(
    QString userId, QList<AvatarDataModelRef> models, ProgressMapCallback progress)
{
    auto collector = std::make_shared<UploadCollector>();
    std::vector<QCoro::Task<>> children;
    // QCoro tasks start running when they are created, so this loop launches the uploads and the
    // next one merely waits for them. The total wait is about that of the slowest picture, not the
    // sum.
    for (const AvatarDataModelRef &model : std::as_const(models)) {
        if (model)
            children.push_back(uploadChild(userId, model, progress, collector));
    }
    // All started; a failed picture neither stops nor cancels the others.
    for (QCoro::Task<> &child : children)
        co_await child;

    UploadedModels result;
    // It is all or nothing: with one of two pictures failed, just the error is returned, though
    // the other record already has its remoteURL.
    if (!collector->failures.isEmpty())
        result.error = TextError{localized(QStringLiteral("存在上传失败图片"))};
    else
        result.models = collector->uploaded;
    co_return result;
}

// Returns an error only for failed uploads. A bad pair or a task request without an answer returns
// no error and is told through onSubmitted(false).
QCoro::Task<std::optional<TextError>> NetworkAPIInteractor::submitFaceSwapTask(QString userId,
                                                                               QList<AvatarDataModelRef> models,
                                                                               ProgressMapCallback progress,
                                                                               BoolCallback onUploaded,
                                                                               BoolCallback onSubmitted)
{
    auto uploading = uploadAvatarModels(std::move(userId), std::move(models), [progress](const UploadProgressMap &map) {
        if (progress)
            runOnMain([progress, map] { progress(map); });
    });
    const UploadedModels uploads = co_await uploading;
    if (uploads.error)
        co_return uploads.error;

    // Comes before the pair test, so true here says that the uploads ended without failure, not
    // that a task can be made.
    callOnMain(onUploaded, true);

    const std::optional<QString> target = publicAddress(uploads.models, AvatarDataModel::AvatarType::Target);
    const std::optional<QString> source = publicAddress(uploads.models, AvatarDataModel::AvatarType::Source);
    // Needs exactly one usable Source and one usable Target. Two Sources pass the count but leave
    // target empty; three records fail on the count.
    if (uploads.models.size() != 2 || !target || !source) {
        ServiceReports::showToast(QStringLiteral("图片存在错误"));
        callOnMain(onSubmitted, false);
        co_return std::nullopt;
    }

    ServiceReports::showToast(QStringLiteral("提交换脸任务"));
    // Both arguments are plain texts, so the compiler would not notice a swap: source first, then
    // target.
    auto adding = request<QString>(Network::addTask(*source, *target));
    const std::optional<APIResonse<QString>> envelope = co_await adding;
    qCInfo(lcVelnoriaAPI).noquote() << "提交换脸任务-结果:" + envelopeDescription(envelope);
    // Reported once the task exists (or failed), not before it was sent.
    callOnMain(onSubmitted, envelope.has_value());
    co_return std::nullopt;
}

// Needs just a usable Target; other records are uploaded too but neither counted nor checked. No
// progress is reported, and the early returns leave onDone uncalled.
QCoro::Task<std::optional<TextError>> NetworkAPIInteractor::uploadNewJINFromTarget(QString jin_cat_name, QString userId,
                                                                                   QList<AvatarDataModelRef> models,
                                                                                   BoolCallback onDone)
{
    auto uploading = uploadAvatarModels(std::move(userId), std::move(models), {});
    const UploadedModels uploads = co_await uploading;
    if (uploads.error)
        co_return uploads.error;

    const std::optional<QString> target = publicAddress(uploads.models, AvatarDataModel::AvatarType::Target);
    if (!target) {
        ServiceReports::showToast(QStringLiteral("target is nil"));
        co_return std::nullopt;
    }
    // Tells that the picture is uploaded and usable; the filing request is sent after this, and
    // its outcome appears only in the toast.
    callOnMain(onDone, true);
    auto filing = request<QString>(Network::uploadNewJIN(std::move(jin_cat_name), *target));
    const auto envelope = co_await filing;
    ServiceReports::showToast(envelope && envelope->data ? *envelope->data : QStringLiteral("未知"));
    co_return std::nullopt;
}
