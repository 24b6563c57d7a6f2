/*
 * Holds the lists behind the face-swap pages (portraits, categories, templates per category,
 * tasks) and carries a submission from the chosen pair to its outcome. Lists are fetched by
 * coroutines that store the reply and then signal the change; since this object can be destroyed
 * during a wait, they test a QPointer before touching members again. A submission raises the
 * uploading flag, checks the pictures that are local files, hands both models to the network
 * layer, and lowers the flag again when it succeeds or fails.
 */
#include "app/faceswap/CreateTaskViewModel.h"

#include "AppBasic/AppNotifications.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "AppBasic/ThrottleTimer.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "app/faceswap/FaceSwapLog.h"
#include "app/shell/GlobalKeys.h"
#include "language/Localized.h"
#include "signin/MainUser.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// These two ids choose a branch in fetchJINPage(): the own bodies come from the user's picture
// list, and the upload category is answered without a request. The first is also the cache key
// that fetchAll() and forgetUser() drop.
const QString kMyBodysID = QStringLiteral("my_bodys");
const QString kUploadBodyID = QStringLiteral("my_upload_body_category");

// Without a token every list request is refused; asking anyway would put error toasts over the
// login sheet. Signing in reloads the lists.
bool signedOut()
{
    return !MainUser::token();
}

// Through the kit's toast hook, which the overlay fills: a title alone for 2.5 s.
void toast(const QString &title)
{
    showKitToast(title);
}

QString urlText(const std::optional<QUrl> &url)
{
    return url ? url->toString() : QStringLiteral("nil");
}

// A finished task, for a throttle handler that has nothing left to do.
QCoro::Task<> nothingLeft()
{
    co_return;
}

} // namespace

// The pictures of one submission being read and checked; touched on the GUI thread only.
struct CreateTaskViewModel::PendingChecks
{
    // Counts each picture whose check has returned, whether it passed or not. The submission goes
    // out when this reaches total and no picture has failed.
    int done = 0;
    int total = 0;
    bool stopped = false; // a picture failed: nothing of this submission is uploaded
};

QString describeJIN(const std::optional<JIN> &jin)
{
    if (!jin)
        return QStringLiteral("nil");
    return QStringLiteral("JIN(uuid: %1, categoryID: %2, categoryName: %3, imageUrl: %4, localUrl: %5)")
        .arg(jin->uuid, jin->categoryID.value_or(QStringLiteral("nil")), jin->categoryName, urlText(jin->imageUrl),
             urlText(jin->localUrl));
}

QString describeProgress(const UploadProgressMap &progress)
{
    QList<QUrl> keys = progress.keys();
    // Sorted by address, so that successive log lines list the pictures in the same order.
    std::sort(keys.begin(), keys.end(), [](const QUrl &a, const QUrl &b) { return a.toString() < b.toString(); });
    QStringList entries;
    for (const QUrl &key : std::as_const(keys))
        entries << key.toString() + QStringLiteral(": ") + QString::number(progress.value(key));
    // An empty map is written as "[:]", a filled one as "[address: value, address: value]".
    return QLatin1Char('[') + (entries.isEmpty() ? QStringLiteral(":") : entries.join(QStringLiteral(", ")))
        + QLatin1Char(']');
}

CreateTaskViewModel &CreateTaskViewModel::shared()
{
    static CreateTaskViewModel *instance = new CreateTaskViewModel(GlobalKeys::shared()); // lives as long as the process
    return *instance;
}

CreateTaskViewModel::CreateTaskViewModel(GlobalKeys &keys, QObject *parent)
    : QObject(parent), m_keys(keys), m_selectedJinCat(JIN_Category::placeholderNew()),
      m_pictureCheck([](const QString &path) { return PictureFaceCheck::start(path); })
{
    qRegisterMetaType<RefreshJINRequest>();
}

CreateTaskViewModel::~CreateTaskViewModel() = default;

void CreateTaskViewModel::setSelectedJinCat(const JIN_Category &category)
{
    if (m_selectedJinCat == category)
        return;
    m_selectedJinCat = category;
    Q_EMIT selectedJinCatChanged();
}

void CreateTaskViewModel::setMyTasksTrigger(bool value)
{
    // Signals even when the value is unchanged, so that a second submission setting it to true
    // again still reaches the listeners.
    m_myTasksTrigger = value;
    Q_EMIT myTasksTriggerChanged(value);
}

void CreateTaskViewModel::setPictureCheck(PictureCheck check)
{
    m_pictureCheck = std::move(check);
}

void CreateTaskViewModel::postRefreshJIN(const JIN_Category &category, bool force)
{
    Q_EMIT AppNotifications::shared().RefreshJINNotificationName(QVariant::fromValue(RefreshJINRequest{category, force}));
}

void CreateTaskViewModel::removeCachedJIN(const QString &categoryID, const JIN &jin)
{
    // Looked up with find(), because operator[] would add an empty list for an unknown category.
    // With nothing cached there is no signal.
    const auto it = m_jinsCache.find(categoryID);
    if (it == m_jinsCache.end() || it->isEmpty())
        return;
    it->removeAll(jin);
    Q_EMIT jinsCacheChanged();
}

QCoro::Task<> CreateTaskViewModel::fetchAll()
{
    const QPointer<CreateTaskViewModel> self(this);
    qCInfo(lcFaceSwap).noquote() << "grid refersh: 触发fetchAll";
    // Taken before the reload, because the rule below is about the tabs the user had until now:
    // with 2 held the first category is selected, with 3 the current choice stays.
    const qsizetype heldBefore = m_allJinCategotys.size();
    auto avatars = fetchMyAvatars(false);
    co_await avatars;
    if (!self)
        co_return;
    // Without the cached list, a page requested with no offset starts at 0 again instead of after
    // the old entries.
    if (m_jinsCache.remove(kMyBodysID))
        Q_EMIT jinsCacheChanged();
    auto categories = fetchJinCategories(false);
    co_await categories;
    if (!self)
        co_return;
    postRefreshJIN(JIN_Category::myBodys(), true);
    // Once the user has more tabs than the own bodies and one more, their choice stays.
    if (!m_allJinCategotys.isEmpty() && heldBefore <= 2)
        setSelectedJinCat(m_allJinCategotys.first());
    // The own bodies were already asked to refresh above, so a second request goes out only when
    // another category is selected.
    if (!(m_selectedJinCat == JIN_Category::myBodys())) {
        qCInfo(lcFaceSwap).noquote() << "grid refersh self.selectedJinCat: " + m_selectedJinCat.name;
        postRefreshJIN(m_selectedJinCat, true);
    }
}

QCoro::Task<> CreateTaskViewModel::fetchJinCategories(bool onlyIfEmpty)
{
    if ((onlyIfEmpty && !m_allJinCategotys.isEmpty()) || signedOut())
        co_return;
    const QPointer<CreateTaskViewModel> self(this);
    auto call = NetworkAPIInteractor::shared().getAllCategories(this);
    const auto reply = co_await call;
    if (!self)
        co_return;
    // A failed request (its toast is up) keeps the tabs on show; with none it leaves the own bodies.
    if (!reply && !m_allJinCategotys.isEmpty())
        co_return;
    // A successful reply without data counts as an empty list and does replace the tabs, unlike a
    // failed request.
    QList<JIN_Category_Model> models;
    if (reply && reply->data)
        models = QList<JIN_Category_Model>(reply->data->begin(), reply->data->end());
    m_allJinCategotys = JIN_Category::listFromModels(models);
    Q_EMIT allJinCategotysChanged();
}

QCoro::Task<> CreateTaskViewModel::fetchMyAvatars(bool onlyIfEmpty)
{
    if ((onlyIfEmpty && !m_myAvatars.isEmpty()) || signedOut())
        co_return;
    const QPointer<CreateTaskViewModel> self(this);
    auto call = NetworkAPIInteractor::shared().avatarBodylist(0, myAvatarsLimit, NetworkAPIUploadAvatarBodyType::Avatar,
                                                             this);
    const auto reply = co_await call;
    if (!self || !reply)
        co_return; // failed (its toast is up): the portraits on show stay
    // A reply without data means the user has no portraits, so the held list is emptied.
    QList<JIN> avatars;
    if (reply->data) {
        for (const UserAvatarFace &picture : *reply->data)
            avatars << JIN::fromPortrait(picture);
    }
    m_myAvatars = avatars;
    Q_EMIT myAvatarsChanged();
}

// Clears only what belongs to the user: portraits, tasks and own bodies. The categories and the
// cached templates stay. Each list signals only if there was something to drop.
void CreateTaskViewModel::forgetUser()
{
    if (!m_myAvatars.isEmpty()) {
        m_myAvatars.clear();
        Q_EMIT myAvatarsChanged();
    }
    if (!m_tasks.isEmpty()) {
        m_tasks.clear();
        Q_EMIT tasksChanged();
    }
    if (m_jinsCache.remove(kMyBodysID))
        Q_EMIT jinsCacheChanged();
}

QCoro::Task<QList<FaceTask>> CreateTaskViewModel::fetchTasks(std::optional<qint64> offset, std::optional<qint64> limit)
{
    // No offset means the next page: with 20 tasks held it starts at 20. Offset 0 replaces the
    // list. Any other page is appended without comparing IDs, so an explicit offset has to match
    // the number held.
    const qint64 start = offset.value_or(m_tasks.size());
    if (start < 0)
        co_return {};
    const QPointer<CreateTaskViewModel> self(this);
    auto call = NetworkAPIInteractor::shared().faceSwapTasks(start, limit, this);
    const auto reply = co_await call;
    QList<FaceTask> page;
    if (reply && reply->data)
        page = QList<FaceTask>(reply->data->begin(), reply->data->end());
    // The caller still gets the page when this object is gone; only the held list is left alone.
    if (!self)
        co_return page;
    if (start == 0)
        m_tasks = page;
    else
        m_tasks += page;
    Q_EMIT tasksChanged();
    co_return page;
}

// The ID is taken by value, because the coroutine keeps its own copy across the wait, where a
// reference could outlive the caller's string.
QCoro::Task<std::optional<FaceTask>> CreateTaskViewModel::fetchTaskInfo(QString taskID)
{
    const QPointer<CreateTaskViewModel> self(this);
    auto call = NetworkAPIInteractor::shared().getTaskInfo(taskID, this);
    const auto reply = co_await call;
    if (!self || !reply || !reply->data)
        co_return std::nullopt;
    // A task that is not in the held list changes nothing there but is still returned to the
    // caller.
    applyFreshTask(*reply->data);
    co_return *reply->data;
}

// Overwrites the held record with the same ID in place, so the order of the list is kept. Returns
// false, without a signal, when no such task is held.
bool CreateTaskViewModel::applyFreshTask(const FaceTask &task)
{
    const auto held = std::find_if(m_tasks.begin(), m_tasks.end(), [&task](const FaceTask &t) { return t.ID == task.ID; });
    if (held == m_tasks.end())
        return false;
    *held = task;
    Q_EMIT tasksChanged();
    return true;
}

QCoro::Task<QList<JIN>> CreateTaskViewModel::fetchLatesJINs(std::optional<qint64> offset, qint64 limit,
                                                           JIN_Category category)
{
    const QPointer<CreateTaskViewModel> self(this);
    // The throttled handler starts the page; this call then waits for it.
    struct Started
    {
        // Optional, because the task exists only once the throttled handler has run. The holder is
        // shared, as the handler can outlive this coroutine's own variables.
        std::optional<QCoro::Task<QList<JIN>>> page;
    };
    auto started = std::make_shared<Started>();
    // Throttled by category id, so loading one tab does not hold up another.
    auto throttled = ThrottleTimer::asyncThrottle(
        DispatchTimeInterval::milliseconds(templatePageThrottleMs), category.id, this,
        [self, offset, limit, category, started] {
            // The request is only started here and the handler returns a finished task, so the
            // throttle does not wait for the network.
            if (self)
                started->page.emplace(self->latestJINsNow(offset, limit, category));
            return nothingLeft();
        });
    const bool ran = co_await throttled;
    if (!ran || !started->page)
        co_return {}; // dropped: another call for this category is waiting out its interval
    // Moved out of the holder so that this coroutine owns the task while it waits. The caller gets
    // an empty list for a dropped call, a failed request and an empty page alike.
    QCoro::Task<QList<JIN>> page = std::move(*started->page);
    const QList<JIN> jins = co_await page;
    co_return jins;
}

QCoro::Task<QList<JIN>> CreateTaskViewModel::latestJINsNow(std::optional<qint64> offset, qint64 limit,
                                                          JIN_Category category)
{
    // Worked out when the throttled handler runs, not when the page was asked for, so pages stored
    // in between are counted. An unknown category counts as 0.
    const qint64 start = offset.value_or(m_jinsCache.value(category.id).size());
    if (start < 0)
        co_return {};
    const QPointer<CreateTaskViewModel> self(this);
    qCInfo(lcFaceSwap).noquote() << QStringLiteral("一次fetchLatesJINs：%1").arg(start);
    auto fetching = fetchJINPage(category, start, limit);
    const std::optional<QList<JIN>> page = co_await fetching;
    if (!self)
        co_return page.value_or(QList<JIN>());
    qCInfo(lcFaceSwap).noquote() << "grid refersh: ✅ " + category.name;
    // A failed request (its toast is up) leaves the cached pages as they were.
    if (page)
        storeJINPage(category.id, start, *page);
    co_return page.value_or(QList<JIN>());
}

void CreateTaskViewModel::storeJINPage(const QString &categoryID, qint64 start, const QList<JIN> &page)
{
    // Start 0 replaces the cached list; any other start appends, creating the list if the category
    // has none yet. With 30 cached, the next page starts at 30 and follows them.
    if (start != 0)
        m_jinsCache[categoryID] += page;
    else
        m_jinsCache[categoryID] = page;
    Q_EMIT jinsCacheChanged();
}

QCoro::Task<std::optional<QList<JIN>>> CreateTaskViewModel::fetchJINPage(JIN_Category category, qint64 offset,
                                                                         qint64 limit)
{
    QList<JIN> page;
    // An empty list is a valid answer that latestJINsNow() stores, while std::nullopt marks a
    // failed request and leaves the cache alone. These two cases count as valid and empty.
    if (category.id == kUploadBodyID || signedOut())
        co_return page;
    if (category.id == kMyBodysID) {
        auto call = NetworkAPIInteractor::shared().avatarBodylist(offset, limit, NetworkAPIUploadAvatarBodyType::Body,
                                                                 this);
        const auto reply = co_await call;
        if (!reply)
            co_return std::nullopt;
        if (reply->data) {
            for (const UserAvatarFace &picture : *reply->data)
                page << JIN::fromBody(picture);
        }
        co_return page;
    }
    // The service files templates under the category's display name.
    auto call = NetworkAPIInteractor::shared().getJINListByCategory(offset, limit, category.name, this);
    const auto reply = co_await call;
    if (!reply)
        co_return std::nullopt;
    if (reply->data) {
        for (const JIN_Model &model : *reply->data)
            page << JIN::fromTemplate(model);
    }
    // The order is reversed within each page, not across pages: replies a, b, c and then d, e, f
    // are cached as c, b, a, f, e, d. Own bodies keep the order of the reply.
    std::reverse(page.begin(), page.end());
    co_return page;
}

void CreateTaskViewModel::createSwapTask()
{
    qCInfo(lcFaceSwap).noquote() << "selectedJin: " + describeJIN(m_keys.selectedJin());
    qCInfo(lcFaceSwap).noquote() << "selectedMe: " + describeJIN(m_keys.selectedMe());
    // Copies, so the submission keeps this pair even if the selection changes while it runs.
    const std::optional<JIN> jin = m_keys.selectedJin();
    const std::optional<JIN> me = m_keys.selectedMe();
    if (!jin || !me) {
        m_keys.setUploadingFlag(false);
        return;
    }
    const MainUserPtr user = MainUser::stored();
    const std::optional<QString> userId = user ? user->userID() : std::nullopt;
    if (!userId || userId->isEmpty()) {
        toast(QStringLiteral("用户 id 为空"));
        m_keys.setUploadingFlag(false);
        return;
    }

    // The template first, then the portrait.
    const QList<AvatarDataModelRef> models{
        std::make_shared<AvatarDataModel>(jin->localUrl, AvatarDataModel::AvatarType::Target, std::nullopt, jin->imageUrl),
        std::make_shared<AvatarDataModel>(me->localUrl, AvatarDataModel::AvatarType::Source, std::nullopt, me->imageUrl),
    };
    // Raised before any picture is read, so the upload state covers the checks too. The failure
    // paths after this point have to lower it again.
    m_keys.setUploadingFlag(true);
    clearProgress(); // nothing of an earlier submission shows in this one's bars

    // Only pictures with a local file are read and checked; one known just by its remote address
    // goes on as it is.
    QList<AvatarDataModelRef> localModels;
    for (const AvatarDataModelRef &model : models) {
        if (model->localURL)
            localModels << model;
    }
    if (localModels.isEmpty()) {
        submitSwapModels(*userId, models, false);
        return;
    }
    auto pending = std::make_shared<PendingChecks>();
    // Set before the first check starts. A coroutine runs at once up to its first real wait, so a
    // check that is already finished would otherwise compare its count with a total of 0 and never
    // submit.
    pending->total = int(localModels.size());
    for (const AvatarDataModelRef &model : std::as_const(localModels))
        uploadImageWithFaceCheck(pending, model, *userId, models); // runs on by itself
}

QCoro::Task<> CreateTaskViewModel::uploadImageWithFaceCheck(std::shared_ptr<PendingChecks> pending,
                                                            AvatarDataModelRef model, QString userId,
                                                            QList<AvatarDataModelRef> models)
{
    const QPointer<CreateTaskViewModel> self(this);
    const QString path = model->localURL->toLocalFile();
    QFuture<CheckedPicture> check = m_pictureCheck(path);
    const CheckedPicture picture = co_await check;
    if (!self)
        co_return;
    // Of two local pictures, the first to return makes this 1 of 2 and only stores its data; the
    // second makes it 2 of 2 and submits for both. No lock is needed, as the count changes on one
    // thread.
    ++pending->done;
    if (pending->stopped)
        co_return; // another picture of this submission failed: nothing is uploaded
    if (!picture.loaded()) {
        // Nothing could be uploaded in its place, so the other picture is not sent either.
        qCInfo(lcFaceSwap).noquote() << "图片读取失败: " + picture.loadError;
        toast(localized(QStringLiteral("图片无法读取")) + QStringLiteral("：") + QFileInfo(path).fileName());
        // Makes the other check return early, so one submission gives one message and one
        // submissionEnded.
        pending->stopped = true;
        m_keys.setUploadingFlag(false);
        Q_EMIT submissionEnded(false);
        co_return;
    }
    if (!picture.hasFace) {
        toast(QStringLiteral("❌ 图片未检测到人脸"));
        pending->stopped = true;
        m_keys.setUploadingFlag(false);
        Q_EMIT submissionEnded(false);
        co_return;
    }
    // The model is shared with the list being submitted, so data stored here goes out with it. An
    // empty result leaves the model's avatar unchanged.
    if (!picture.jpeg.isEmpty())
        model->avatar = picture.jpeg;
    if (pending->done == pending->total)
        submitSwapModels(userId, models, true);
}

void CreateTaskViewModel::submitSwapModels(QString userId, QList<AvatarDataModelRef> models, bool picturesChecked)
{
    runSubmission(std::move(userId), std::move(models), picturesChecked); // runs on by itself
}

QCoro::Task<> CreateTaskViewModel::runSubmission(QString userId, QList<AvatarDataModelRef> models,
                                                 bool picturesChecked)
{
    // The three callbacks hold this guarded pointer instead of a bare this, since they can arrive
    // after the view model is gone.
    const QPointer<CreateTaskViewModel> self(this);
    auto submission = NetworkAPIInteractor::shared().submitFaceSwapTask(
        std::move(userId), std::move(models),
        [self](const UploadProgressMap &progress) {
            if (self)
                self->mergeProgress(progress);
        },
        [self](bool) {
            if (self)
                self->clearProgress();
        },
        [self, picturesChecked](bool success) {
            if (self)
                self->onSubmitted(success, picturesChecked);
        });
    // A returned error ends the submission here. The selection is left in place, so the same pair
    // can be sent again.
    const std::optional<TextError> error = co_await submission;
    if (!self || !error)
        co_return;
    toast(error->localizedDescription());
    m_keys.setUploadingFlag(false);
    Q_EMIT submissionEnded(false);
    auto refresh = MainUserSession::refresh();
    co_await refresh;
}

void CreateTaskViewModel::onSubmitted(bool success, bool picturesChecked)
{
    // After local checks the bar is released at once. A pair of purely remote pictures waits for
    // remoteSelectionClearDelay first, while the refresh below starts without that wait.
    if (picturesChecked) {
        finishSubmission(success);
    } else {
        const QPointer<CreateTaskViewModel> self(this);
        delay(remoteSelectionClearDelay, [self, success] {
            if (self)
                self->finishSubmission(success);
        });
    }
    if (success)
        refreshAfterSubmission(); // runs on by itself
}

QCoro::Task<> CreateTaskViewModel::refreshAfterSubmission()
{
    const QPointer<CreateTaskViewModel> self(this);
    auto refresh = MainUserSession::refresh();
    co_await refresh;
    if (!self)
        co_return;
    // A counter rather than a flag, so each successful submission gives listeners a new value. It
    // moves only after the session has been refreshed.
    ++m_myBodysTrigger;
    Q_EMIT myBodysTriggerChanged(m_myBodysTrigger);
    setMyTasksTrigger(true);
}

void CreateTaskViewModel::finishSubmission(bool success)
{
    m_keys.setUploadingFlag(false);
    // Only a success clears the pair; after a failure both slots keep their pictures. Listeners of
    // submissionEnded find the flag and the selection already settled.
    if (success) {
        m_keys.setSelectedMe(std::nullopt);
        m_keys.setSelectedJin(std::nullopt);
    }
    Q_EMIT submissionEnded(success);
}

void CreateTaskViewModel::mergeProgress(const UploadProgressMap &progress)
{
    // Merged address by address, so a report about one picture keeps the other's value: a at 0.5
    // followed by b at 0.2 holds both, and a later a at 0.7 replaces only the first.
    for (auto it = progress.begin(); it != progress.end(); ++it)
        m_multipleProgress.insert(it.key(), it.value());
    qCInfo(lcFaceSwap).noquote() << "上传图片 Map:" + describeProgress(m_multipleProgress);
    Q_EMIT multipleProgressChanged();
}

void CreateTaskViewModel::clearProgress()
{
    m_multipleProgress.clear();
    Q_EMIT multipleProgressChanged();
}
