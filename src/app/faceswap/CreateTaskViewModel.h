#pragma once

#include "VelnoriaAPI/AvatarDataModel.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/shell/JIN.h"
#include "app/shell/JIN_Category.h"
#include "platform/PictureFaceCheck.h"
#include "records/FaceTask.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class GlobalKeys;

// What "RefreshJINNotificationName" carries: the category whose grid is to reload, and whether
// it must fetch its first page anew (else it shows its cache and fetches only when that is empty).
struct RefreshJINRequest
{
    JIN_Category category;
    bool force = false;
};
Q_DECLARE_METATYPE(RefreshJINRequest)

// The one state holder behind every face-swap screen: the user's portraits, the template
// categories with a cache of their pages, the user's tasks, and the submission of a new task with
// its per-picture upload progress. Every operation runs on the GUI thread; the service calls are
// the client's coroutines and end with the model (a page that goes away does not stop them).
class CreateTaskViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int myBodysTrigger READ myBodysTrigger NOTIFY myBodysTriggerChanged)
    Q_PROPERTY(bool myTasksTrigger READ myTasksTrigger WRITE setMyTasksTrigger NOTIFY myTasksTriggerChanged)
public:
    static CreateTaskViewModel &shared();
    explicit CreateTaskViewModel(GlobalKeys &keys, QObject *parent = nullptr);
    ~CreateTaskViewModel() override;

    // Page sizes the screens ask for, and the throttle of template pages per category.
    static constexpr qint64 myAvatarsLimit = 100;
    static constexpr qint64 myBodysLimit = 100;
    static constexpr qint64 templatesLimit = 10;
    static constexpr qint64 tasksLimit = 10;
    static constexpr int templatePageThrottleMs = 500;
    // After a pair of service pictures was accepted, the selection is cleared this much later.
    static constexpr double remoteSelectionClearDelay = 1.0;

    const QList<JIN> &myAvatars() const { return m_myAvatars; }
    // The service's categories, then the own-bodies placeholder "my_bodys".
    const QList<JIN_Category> &allJinCategotys() const { return m_allJinCategotys; }
    const QList<FaceTask> &tasks() const { return m_tasks; }
    // Upload fraction per picture of the running submission, keyed by its local file address.
    const UploadProgressMap &multipleProgress() const { return m_multipleProgress; }
    const JIN_Category &selectedJinCat() const { return m_selectedJinCat; }
    void setSelectedJinCat(const JIN_Category &category);
    const QHash<QString, QList<JIN>> &jinsCache() const { return m_jinsCache; }
    int myBodysTrigger() const { return m_myBodysTrigger; }
    bool myTasksTrigger() const { return m_myTasksTrigger; }
    void setMyTasksTrigger(bool value);

    // Portraits, then (with the own-bodies page dropped from the cache) the categories; then asks
    // the grids to reload "my_bodys" and the chosen category.
    QCoro::Task<> fetchAll();
    // A failed request (the client has shown its toast) keeps the lists held, so what the user
    // sees stays; categories failing with none held leave the own bodies alone.
    QCoro::Task<> fetchJinCategories(bool onlyIfEmpty);
    QCoro::Task<> fetchMyAvatars(bool onlyIfEmpty);
    // One page of tasks from `offset` (absent: after those held): offset 0 replaces the list, a
    // later page is appended. Gives the page just received.
    QCoro::Task<QList<FaceTask>> fetchTasks(std::optional<qint64> offset, std::optional<qint64> limit);
    // After a sign-out: the user's portraits, tasks and own bodies go; the service's templates and
    // categories stay.
    void forgetUser();
    // The task as the service has it now, put in place of the first held task with its ID (a
    // task not held leaves the list alone). Ends with the model, not with the page that asked, so
    // a late reply still updates the list. Nothing when the request failed.
    QCoro::Task<std::optional<FaceTask>> fetchTaskInfo(QString taskID);
    // Puts a fresh record in place of the first held task with the same ID; false when none.
    bool applyFreshTask(const FaceTask &task);
    // One page of a category's templates, throttled to one request per category per 500 ms (a
    // dropped call gives an empty page at once and leaves the cache alone; so does a failed one,
    // after its toast). Gives the page.
    QCoro::Task<QList<JIN>> fetchLatesJINs(std::optional<qint64> offset, qint64 limit, JIN_Category category);
    // Submits the chosen portrait and template. Returns at once; the pictures picked from disk are
    // read and checked for a face off the GUI thread, then uploaded, then the task is created.
    void createSwapTask();
    void postRefreshJIN(const JIN_Category &category, bool force);
    void removeCachedJIN(const QString &categoryID, const JIN &jin);

    // Reads one picked picture, looks for a face and encodes it; tests slow it or swap it.
    using PictureCheck = std::function<QFuture<CheckedPicture>(const QString &path)>;
    void setPictureCheck(PictureCheck check);

Q_SIGNALS:
    void myAvatarsChanged();
    void allJinCategotysChanged();
    void tasksChanged();
    void multipleProgressChanged();
    void selectedJinCatChanged();
    void jinsCacheChanged();
    void myBodysTriggerChanged(int value);
    void myTasksTriggerChanged(bool value);
    // A submission has ended, sent or not (the flag is down again).
    void submissionEnded(bool submitted);

private:
    struct PendingChecks;
    // The page, or none when the request failed.
    QCoro::Task<std::optional<QList<JIN>>> fetchJINPage(JIN_Category category, qint64 offset, qint64 limit);
    QCoro::Task<QList<JIN>> latestJINsNow(std::optional<qint64> offset, qint64 limit, JIN_Category category);
    QCoro::Task<> uploadImageWithFaceCheck(std::shared_ptr<PendingChecks> pending, AvatarDataModelRef model,
                                           QString userId, QList<AvatarDataModelRef> models);
    void submitSwapModels(QString userId, QList<AvatarDataModelRef> models, bool picturesChecked);
    QCoro::Task<> runSubmission(QString userId, QList<AvatarDataModelRef> models, bool picturesChecked);
    void onSubmitted(bool success, bool picturesChecked);
    QCoro::Task<> refreshAfterSubmission();
    void finishSubmission(bool success);
    void mergeProgress(const UploadProgressMap &progress);
    void clearProgress();
    void storeJINPage(const QString &categoryID, qint64 start, const QList<JIN> &page);

    GlobalKeys &m_keys;
    QList<JIN> m_myAvatars;
    QList<JIN_Category> m_allJinCategotys;
    QList<FaceTask> m_tasks;
    UploadProgressMap m_multipleProgress;
    JIN_Category m_selectedJinCat;
    QHash<QString, QList<JIN>> m_jinsCache;
    int m_myBodysTrigger = 0;
    bool m_myTasksTrigger = false;
    PictureCheck m_pictureCheck;
};

// The textual form of a picture record in the log ("nil" for none).
QString describeJIN(const std::optional<JIN> &jin);
// The textual form of a progress map in the log: "[file:///a.jpg: 0.5, …]".
QString describeProgress(const UploadProgressMap &progress);
