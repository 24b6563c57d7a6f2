/*
 * Drives the submission of a face swap, from two pictures chosen to a task listed by the service,
 * and checks each outcome by the requests recorded, the toasts shown and the state left in the
 * model and keys. Most tests follow one path: choose a pair, set m_base to the number of requests
 * recorded so far, start the submission, wait for its end, then compare what came after m_base.
 * Helpers that talk to the service themselves add to that record, so they run before m_base is set
 * or after the paths have been read. The data-driven tests reuse this path for refused pictures,
 * missing input and service faults.
 */
#include "AppBasic/AppNotifications.h"
#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/StatuBarIcon.h"
#include "app/faceswap/StatuBarIconImageView.h"
#include "app/shell/GlobalKeys.h"
#include "language/Localized.h"
#include "platform/FaceDetectionManager.h"
#include "platform/PictureFaceCheck.h"

#include "FaceSwapPageSuite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QThread>

#include <algorithm>

namespace {

// The picture at a service address, as the service sends it.
QImage download(const QString &url)
{
    // The spy can be made after get() because finished is delivered by the event loop, which first
    // runs inside wait(). If nothing usable arrives within 10 seconds the image is null, and a
    // caller comparing its size fails there.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(10000);
    // fromData does not apply an orientation tag, so the size is that of the stored pixels. A
    // picture stored sideways would show its width and height swapped.
    const QImage image = QImage::fromData(reply->readAll());
    reply->deleteLater();
    return image;
}

} // namespace

// A face-swap task submitted the way a person does it, against the real local service.
class tst_FaceSwapJourney : public FaceSwapPageSuite
{
    Q_OBJECT
    QTemporaryDir m_files;

    // The first request to `path` from m_base on; empty when there was none.
    QJsonObject firstSince(const QString &path) { return since(path).value(0); }
    QString rotatedFace()
    {
        // Written on first use and kept as long as m_files, so every call gives the same path. The
        // progress check relies on that when it compares file addresses.
        const QString path = m_files.filePath(QStringLiteral("phone-photo.jpg"));
        if (!QFile::exists(path))
            PictureFixtures::write(path, PictureFixtures::rotatedFaceJpeg());
        return path;
    }
    int taskCount()
    {
        // Gives -1 when the request fails or carries no data, so a failure is not mistaken for an
        // empty list. One page of 100 is read, so a count that must grow by one needs a user with
        // fewer than 100 tasks.
        const auto tasks = awaitTask(NetworkAPIInteractor::shared().faceSwapTasks(0, 100));
        return tasks && *tasks && (*tasks)->data ? int((*tasks)->data->size()) : -1;
    }
    // Waits until the submission has ended; for a task that was created, until the user is refreshed.
    bool waitForEnd(bool created)
    {
        // Each spy sees what is emitted from its creation on. Call this after starting the
        // submission and before its end can have been delivered, or the wait runs its full 30
        // seconds and gives false.
        if (created) {
            QSignalSpy triggered(m_model.get(), &CreateTaskViewModel::myBodysTriggerChanged);
            return triggered.wait(30000);
        }
        QSignalSpy ended(m_model.get(), &CreateTaskViewModel::submissionEnded);
        return ended.wait(30000);
    }
    // The first template of a seeded category, as the grid would hold it.
    JIN serviceTemplate()
    {
        // The page goes through the model's own fetch, so it is subject to the limit of one
        // request per category per 500 ms. A failed or empty page gives a default JIN without an
        // imageUrl, which callers can test before they submit.
        const auto page = awaitTask(m_model->fetchLatesJINs(0, CreateTaskViewModel::templatesLimit,
                                                            JIN_Category{QStringLiteral("cat_beach"), QStringLiteral("海滩"), {}}));
        return page && !page->isEmpty() ? page->first() : JIN{};
    }

private Q_SLOTS:
    // What the later screens show: portraits, the categories with the own bodies last, and the
    // grids told to reload.
    void fetchAllFillsTheLists()
    {
        QList<RefreshJINRequest> refreshes;
        connect(&AppNotifications::shared(), &AppNotifications::RefreshJINNotificationName, m_model.get(),
                [&](const QVariant &object) { refreshes << object.value<RefreshJINRequest>(); });
        QVERIFY(awaitVoid(m_model->fetchAll()));
        QCOMPARE(m_service.pathsSince(m_base), QStringList({"/avatarBodylist", "/getAllCategories"}));
        QCOMPARE(firstSince("/avatarBodylist").value("queryItems").toObject().value("type").toString(),
                 QStringLiteral("Avatar"));
        QCOMPARE(m_model->myAvatars().size(), 1);
        QCOMPARE(m_model->myAvatars().first().categoryName, QStringLiteral("我的头像"));
        QStringList names;
        for (const JIN_Category &c : m_model->allJinCategotys())
            names << c.name;
        // The service's categories keep their order and the user's own bodies are appended. The
        // first of them is the one selected.
        QCOMPARE(names, QStringList({"海滩", "城市夜景", "Sci-Fi & Space+", "我的垫图"}));
        QCOMPARE(m_model->selectedJinCat().name, QStringLiteral("海滩"));
        // The own bodies are told to reload first, then the selected category. Both are forced.
        QCOMPARE(refreshes.size(), 2);
        QCOMPARE(refreshes.at(0).category, JIN_Category::myBodys());
        QCOMPARE(refreshes.at(1).category.name, QStringLiteral("海滩"));
        QVERIFY(refreshes.at(0).force && refreshes.at(1).force);
    }

    // After a sign-out nothing of the account stays: its portraits, tasks and own bodies go.
    void signOutForgetsTheUsersLists()
    {
        // All three lists are filled first, otherwise finding them empty after forgetUser() would
        // prove nothing. The spies come after the filling, so the single change each one counts
        // belongs to forgetUser().
        QVERIFY(awaitVoid(m_model->fetchAll()));
        QVERIFY(!awaitTask(m_model->fetchTasks(0, 20)).value_or(QList<FaceTask>()).isEmpty());
        QVERIFY(!awaitTask(m_model->fetchLatesJINs(0, 20, JIN_Category::myBodys())).value_or(QList<JIN>()).isEmpty());
        QSignalSpy avatars(m_model.get(), &CreateTaskViewModel::myAvatarsChanged);
        QSignalSpy tasks(m_model.get(), &CreateTaskViewModel::tasksChanged);
        m_model->forgetUser();
        QVERIFY(m_model->myAvatars().isEmpty());
        QVERIFY(m_model->tasks().isEmpty());
        QVERIFY(!m_model->jinsCache().contains(JIN_Category::myBodys().id));
        QCOMPARE(avatars.count(), 1);
        QCOMPARE(tasks.count(), 1);
        // The categories belong to the service and not to the account, so they outlive the
        // sign-out.
        QVERIFY(!m_model->allJinCategotys().isEmpty());
    }

    // One template request per category per 500 ms; pages come newest first.
    void templatePagesAreThrottled()
    {
        const JIN_Category city{QStringLiteral("cat_city"), QStringLiteral("城市夜景"), {}};
        const JIN_Category space{QStringLiteral("cat_space"), QStringLiteral("Sci-Fi & Space+"), {}};
        // The three calls are made without returning to the event loop, so they fall into one
        // interval. The second repeats the first one's category and is dropped, while the third
        // has a category of its own and goes through: two requests in all.
        auto first = m_model->fetchLatesJINs(0, 10, city);
        auto dropped = m_model->fetchLatesJINs(0, 10, city);
        auto other = m_model->fetchLatesJINs(0, 10, space);
        const auto none = awaitTask(std::move(dropped), 100); // at once, without waiting out the interval
        QVERIFY(none && none->isEmpty());
        const auto page = awaitTask(std::move(first));
        QVERIFY(page);
        QVERIFY(awaitTask(std::move(other)));
        QCOMPARE(since("/getJINListByCategory").size(), 2);
        // Asks the service directly, past the model's limit, to learn its own order. The request
        // count is compared before this line because this call adds another request to the same
        // path.
        const auto direct = awaitTask(NetworkAPIInteractor::shared().getJINListByCategory(0, 10, city.name));
        QVERIFY(direct && *direct && (*direct)->data);
        QStringList served, shown;
        // Prepending reverses the reply: a, b, c from the service becomes c, b, a, the order in
        // which the model must give its page.
        for (const JIN_Model &m : *(*direct)->data)
            served.prepend(m.ID.value_or(QString()));
        for (const JIN &j : *page)
            shown << j.uuid;
        QCOMPARE(shown, served);
        QCOMPARE(m_model->jinsCache().value(city.id), *page);
        // Without an offset the next page starts after what is cached, and is appended.
        const auto next = awaitTask(m_model->fetchLatesJINs(std::nullopt, 10, city));
        // The category has nothing beyond its first page, so the next page is empty and the cache
        // stays as it was. With 7 templates cached, the request must carry offset 7.
        QVERIFY(next && next->isEmpty());
        QCOMPARE(since("/getJINListByCategory").last().value("queryItems").toObject()
                     .value("offset").toString(), QString::number(page->size()));
        QCOMPARE(m_model->jinsCache().value(city.id), *page);
    }

    // Two pictures picked from disk into the bar's slots, then "开始".
    void pairFromDiskCreatesATask()
    {
        // The answers are handed out in the order they are queued, so the portrait slot must be
        // clicked before the template slot.
        ScriptedPicker picker;
        picker.answerFile(PictureFixtures::facePath());
        picker.answerFile(rotatedFace());
        CreateNewStackStatusBarView bar(*m_model, *m_keys);
        bar.resize(600, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(!bar.submitButton()->isEnabled());

        clickSlot(bar.avatarSlot());
        clickSlot(bar.templateSlot());
        QCOMPARE(picker.requests.size(), 2);
        QCOMPARE(picker.requests.first().types, MediaTypeOptions::images());
        QVERIFY(!picker.requests.first().allowsMultipleSelection);
        QCOMPARE(m_keys->selectedMe()->uuid, QStringLiteral("my_new_upload_avatar"));
        QCOMPARE(m_keys->selectedJin()->uuid, QStringLiteral("my_new_upload_body"));
        // The selection is set as soon as the picker answers, but the picture is loaded
        // afterwards, hence the repeated check.
        QTRY_VERIFY(bar.avatarSlot()->imageView()->showsPicture());
        QTRY_VERIFY(bar.templateSlot()->imageView()->showsPicture());
        QVERIFY(bar.submitButton()->isEnabled());
        QVERIFY(bar.avatarSlot()->deleteButton()->isVisible());

        // Counting sends a request of its own, so it comes before m_base is taken. Otherwise it
        // would head the list of paths compared below.
        const int tasksBefore = taskCount();
        m_base = m_service.recorded();
        LogCapture::clear();
        QList<UploadProgressMap> progress;
        // Keeps a copy of the whole map at each change, since the map is empty again by the time
        // the submission has ended.
        connect(m_model.get(), &CreateTaskViewModel::multipleProgressChanged, this,
                [&] { progress << m_model->multipleProgress(); });
        QSignalSpy flag(m_keys.get(), &GlobalKeys::uploadingFlagChanged);
        QTest::mouseClick(bar.submitButton(), Qt::LeftButton);
        // The flag is up before the click returns, with no event loop in between. The slots give
        // way a little later, so that is polled.
        QVERIFY(m_keys->uploadingFlag());
        QTRY_VERIFY(!bar.slotsShown());
        QVERIFY(waitForEnd(true));

        // Both uploads, each then registered, then the task, then the user is refreshed.
        const QStringList paths = m_service.pathsSince(m_base);
        // The calls of the two pictures may interleave, for example upload, upload, register,
        // register or upload, register, upload, register. For the first four only the counts and
        // the opening upload are therefore fixed, while the three that follow have a strict order.
        QCOMPARE(paths.mid(4), QStringList({"/addTask", "/user", "/extraSettings"}));
        QStringList first = paths.mid(0, 4);
        QCOMPARE(first.count("/uploadAvtar"), 2);
        QCOMPARE(first.count("/uploadAvatarBody"), 2);
        QCOMPARE(first.first(), QStringLiteral("/uploadAvtar"));
        QCOMPARE(LogCapture::toasts(), QStringList{"提交换脸任务"});
        QCOMPARE(taskCount(), tasksBefore + 1);

        // The task pairs the two registered pictures; the template went up whole and upright.
        QSet<QString> kinds;
        // Collects the addresses sent for registration. The task must name two of these rather
        // than local files, and the set of kinds shows that one went as a portrait and one as a
        // template.
        QStringList registered;
        for (const QJsonObject &r : since("/uploadAvatarBody")) {
            kinds << r.value("json").toObject().value("type").toString();
            registered << r.value("json").toObject().value("url").toString();
        }
        QCOMPARE(kinds, QSet<QString>({"Avatar", "Body"}));
        const QJsonObject task = firstSince("/addTask").value("json").toObject();
        QVERIFY(registered.contains(task.value("source").toString()));
        QVERIFY(registered.contains(task.value("target").toString()));
        // Fetches the template back from the service, so its size is judged on what was stored
        // there and not on what the client meant to send.
        QCOMPARE(download(task.value("target").toString()).size(), PictureFixtures::rotatedFaceSize());
        for (const QJsonObject &upload : since("/uploadAvtar")) {
            const QJsonObject part = upload.value("parts").toArray().first().toObject();
            QCOMPARE(part.value("name").toString(), QStringLiteral("file"));
        }

        // Progress per picture, keyed by its file; emptied once both were up.
        QSet<QUrl> keys;
        for (const UploadProgressMap &m : std::as_const(progress))
            for (auto it = m.begin(); it != m.end(); ++it)
                keys << it.key();
        QCOMPARE(keys, QSet<QUrl>({QUrl::fromLocalFile(PictureFixtures::facePath()), QUrl::fromLocalFile(rotatedFace())}));
        QVERIFY(progress.first().isEmpty()); // cleared when the submission started
        QVERIFY(m_model->multipleProgress().isEmpty());

        // The pair is gone from the bar, which shows its slots again.
        QVERIFY(!m_keys->selectedMe() && !m_keys->selectedJin());
        QVERIFY(!m_keys->uploadingFlag());
        QCOMPARE(flag.first().first().toBool(), true);
        QTRY_VERIFY(bar.slotsShown() && bar.avatarSlot()->isVisible());
        QVERIFY(!bar.submitButton()->isEnabled());
        QVERIFY(!bar.avatarSlot()->deleteButton()->isVisible());
        QCOMPARE(m_model->myBodysTrigger(), 1);
        QVERIFY(m_model->myTasksTrigger());
    }

    // A phone's HEIC portrait with a template from the service: only the portrait goes up.
    void heicPortraitWithServiceTemplate()
    {
        // Fetched before m_base is taken, so the template request does not count among those of
        // the submission.
        const JIN templ = serviceTemplate();
        QVERIFY(templ.imageUrl);
        m_base = m_service.recorded();
        m_keys->setSelectedJin(templ);
        m_keys->setSelectedMe(JIN::pickedAvatar(QUrl::fromLocalFile(PictureFixtures::heicPath())));
        m_model->createSwapTask();
        QVERIFY(waitForEnd(true));
        QCOMPARE(m_service.pathsSince(m_base),
                 QStringList({"/uploadAvtar", "/uploadAvatarBody", "/addTask", "/user", "/extraSettings"}));
        QCOMPARE(firstSince("/uploadAvatarBody").value("json").toObject().value("type").toString(),
                 QStringLiteral("Avatar"));
        const QString target = firstSince("/addTask").value("json").toObject().value("target").toString();
        QVERIFY2(target.endsWith(QLatin1String("/public")), qPrintable(target));
        // Compares the paths without their last segment: /a/b/x and /a/b/public both give /a/b.
        // The task thus points at the same picture, whatever the final segment of the grid's
        // address was.
        QCOMPARE(QUrl(target).path().section('/', 0, -2), templ.imageUrl->path().section('/', 0, -2));
        QCOMPARE(LogCapture::toasts(), QStringList{"提交换脸任务"});
    }

    // Two pictures already on the service: nothing is read or uploaded, and the bar keeps the pair
    // a second longer.
    void servicePairIsClearedASecondLater()
    {
        QVERIFY(awaitVoid(m_model->fetchMyAvatars(false)));
        QVERIFY(!m_model->myAvatars().isEmpty());
        m_keys->setSelectedMe(m_model->myAvatars().first());
        m_keys->setSelectedJin(serviceTemplate());
        m_base = m_service.recorded();
        // Made before the submission because the wait for the toast below runs the event loop
        // first.
        QSignalSpy ended(m_model.get(), &CreateTaskViewModel::submissionEnded);
        QElapsedTimer clock;
        m_model->createSwapTask();
        clock.start();
        QVERIFY(waitForToasts(1) == QStringList{"提交换脸任务"});
        const qint64 submitted = clock.elapsed();
        QVERIFY(ended.wait(10000));
        // Both readings come from one clock, so its start does not matter. The toast is noticed
        // slightly after it is shown, which shortens the measured gap; 900 ms leaves room for that
        // within the second.
        QVERIFY2(clock.elapsed() - submitted >= 900, qPrintable(QString::number(clock.elapsed() - submitted)));
        QVERIFY(!m_keys->selectedMe() && !m_keys->selectedJin());
        // The user is refreshed after the submission has ended, so the trigger may still be on its
        // way here.
        QTRY_COMPARE(m_model->myBodysTrigger(), 1);
        QCOMPARE(m_service.pathsSince(m_base), QStringList({"/addTask", "/user", "/extraSettings"}));
    }

    // Pictures that cannot go: one toast, nothing at all uploaded, the pair kept for another try.
    void refusedPictures_data()
    {
        // An empty templ stands for a template from the service, which leaves the portrait as the
        // one picture from disk.
        QTest::addColumn<QString>("portrait");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("toast");
        const QString unreadable = m_files.filePath(QStringLiteral("notes.jpg"));
        PictureFixtures::write(unreadable, "not a picture");
        QTest::newRow("portrait without a face") << PictureFixtures::noFacePath() << QString() << "❌ 图片未检测到人脸";
        // The template is refused first; the portrait, checked later, must not go up on its own.
        QTest::newRow("template without a face, refused first")
            << PictureFixtures::facePath() << PictureFixtures::noFacePath() << "❌ 图片未检测到人脸";
        QTest::newRow("portrait without a face, refused last")
            << PictureFixtures::noFacePath() << PictureFixtures::facePath() << "❌ 图片未检测到人脸";
        QTest::newRow("unreadable portrait") << unreadable << PictureFixtures::facePath()
                                             << localized(QStringLiteral("图片无法读取")) + "：notes.jpg";
    }
    void refusedPictures()
    {
        QFETCH(QString, portrait);
        QFETCH(QString, templ);
        QFETCH(QString, toast);
        // The portrait's check ends a moment after the template's.
        m_model->setPictureCheck([portrait](const QString &path) {
            // The delay is on the portrait alone and sleeps in a pool thread, so the event loop
            // keeps running. When the template is refused, the portrait's check is still under
            // way, and its later success must not start an upload.
            const bool later = path == portrait;
            return QtConcurrent::run([path, later] {
                if (later)
                    QThread::msleep(300);
                return PictureFaceCheck::run(path, FaceDetectionManager::shared());
            });
        });
        const JIN me = JIN::pickedAvatar(QUrl::fromLocalFile(portrait));
        const JIN jin = templ.isEmpty() ? serviceTemplate() : JIN::pickedBody(QUrl::fromLocalFile(templ));
        m_keys->setSelectedMe(me);
        m_keys->setSelectedJin(jin);
        m_base = m_service.recorded();
        LogCapture::clear();
        m_model->createSwapTask();
        QVERIFY(m_keys->uploadingFlag());
        QVERIFY(waitForEnd(false));
        // Twice the 300 ms delay, so a late verdict that caused a second toast or an upload would
        // be seen by the checks below.
        QTest::qWait(600); // every check has ended
        QCOMPARE(LogCapture::toasts(), QStringList{toast});
        QCOMPARE(m_service.pathsSince(m_base), QStringList());
        QVERIFY(!m_keys->uploadingFlag());
        QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(me));
        QCOMPARE(m_keys->selectedJin(), std::optional<JIN>(jin));
    }

    void nothingToSubmit_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QStringList>("toasts");
        // A missing template ends the attempt silently, while a missing user gets a toast.
        QTest::newRow("no template") << false << true << QStringList();
        QTest::newRow("nobody signed in") << true << false << QStringList{"用户 id 为空"};
    }
    void nothingToSubmit()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, withUser);
        QFETCH(QStringList, toasts);
        if (!withUser)
            SettingsKeys::setMainUser({});
        LogCapture::clear();
        // Raised by hand so that createSwapTask() has to lower it itself. The check right after
        // the call shows that it does so before returning.
        m_keys->setUploadingFlag(true);
        m_keys->setSelectedMe(JIN::pickedAvatar(QUrl::fromLocalFile(PictureFixtures::facePath())));
        if (withTemplate)
            m_keys->setSelectedJin(JIN::pickedBody(QUrl::fromLocalFile(PictureFixtures::facePath())));
        m_model->createSwapTask();
        QVERIFY(!m_keys->uploadingFlag());
        // Leaves time for a request or toast that should not come, as nothing signals its absence.
        QTest::qWait(300);
        QCOMPARE(LogCapture::toasts(), toasts);
        QCOMPARE(m_service.pathsSince(m_base), QStringList());
    }

    // Each way the service side can fail: the toasts the client shows for it, in order (the upload's
    // two, then the submission's), and the pair stays unless a task was made.
    void failureClasses_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("created");
        QTest::addColumn<int>("expired");
        const QString failedUpload = localized(QStringLiteral("存在上传失败图片"));
        // A failed upload registers nothing and creates no task, but the user is still refreshed.
        const QStringList uploadThenRefresh{"/uploadAvtar", "/user", "/extraSettings"};
        QTest::newRow("upload")
            << QJsonObject{{"errorRate", 1}, {"faultPaths", QJsonArray{"/uploadAvtar"}}}
            << QStringList{"❌ Error！Internal Server Error", "Internal Server Error", failedUpload} << uploadThenRefresh
            << false << 0;
        QTest::newRow("network")
            << QJsonObject{{"dropRate", 1}, {"faultPaths", QJsonArray{"/uploadAvtar"}}}
            << QStringList{"❌ Error！Unable to connect to the server!", "Unable to connect to the server!", failedUpload}
            << uploadThenRefresh << false << 0;
        // No faultPaths here, so the refresh is hit as well as the upload. The 3 expected expiry
        // notices match the three requests of the row.
        QTest::newRow("expired token")
            << QJsonObject{{"expireTokens", true}, {"expiredStatus", 401}}
            << QStringList{"⚠️ 登录已过期，请重新登陆", "JWT is expired", failedUpload, "❌ 出错啦！⚠️ 登录已过期，请重新登陆",
                           "❌ 出错啦！⚠️ 登录已过期，请重新登陆"}
            << uploadThenRefresh << false << 3;
        // The submission toast appears although the creation fails, so it is no proof that a task
        // exists. No refresh follows in this case.
        QTest::newRow("task creation")
            << QJsonObject{{"errorRate", 1}, {"faultPaths", QJsonArray{"/addTask"}}}
            << QStringList{"提交换脸任务", "❌ 出错啦！Internal Server Error"}
            << QStringList{"/uploadAvtar", "/uploadAvatarBody", "/addTask"} << false << 0;
        // The service does not list the picture among the user's, yet the task is made.
        QTest::newRow("registration")
            << QJsonObject{{"errorRate", 1}, {"faultPaths", QJsonArray{"/uploadAvatarBody"}}}
            << QStringList{"❌ 出错啦！Internal Server Error", "提交换脸任务"}
            << QStringList{"/uploadAvtar", "/uploadAvatarBody", "/addTask", "/user", "/extraSettings"} << true << 0;
    }
    void failureClasses()
    {
        QFETCH(QJsonObject, faults);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, paths);
        QFETCH(bool, created);
        QFETCH(int, expired);
        const JIN me = JIN::pickedAvatar(QUrl::fromLocalFile(PictureFixtures::facePath()));
        const JIN jin = serviceTemplate();
        QVERIFY(jin.imageUrl);
        m_keys->setSelectedMe(me);
        m_keys->setSelectedJin(jin);
        // The template and this count are fetched while the service still answers properly. With
        // the faults already set, a row such as the expired token would spoil them too.
        const int tasksBefore = taskCount();
        QVERIFY(probe().setFaults(faults));
        QSignalSpy jwt(&AppNotifications::shared(), &AppNotifications::JWTExpired);
        m_base = m_service.recorded();
        LogCapture::clear();
        m_model->createSwapTask();
        QVERIFY(waitForEnd(created));
        // Qt's HTTP layer sends a request once more when the server closed without answering.
        auto sentPaths = [&] {
            // Drops repeats that stand next to each other, so upload, upload, user becomes upload,
            // user. The list is then cut to the expected length.
            QStringList sent = m_service.pathsSince(m_base);
            sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
            return sent.mid(0, paths.size());
        };
        // A refresh after a failed upload has its say too, however long it takes here.
        QTRY_COMPARE_WITH_TIMEOUT(sentPaths(), paths, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(LogCapture::toasts(), toasts, 15000);
        QTest::qWait(400); // and nothing more comes
        QCOMPARE(LogCapture::toasts(), toasts);
        QCOMPARE(jwt.count(), expired);
        // Must come before the count below, which needs a working service.
        QVERIFY(probe().clearFaults());
        QVERIFY(!m_keys->uploadingFlag());
        QCOMPARE(taskCount(), tasksBefore + (created ? 1 : 0));
        if (created) {
            QVERIFY(!m_keys->selectedMe());
        } else {
            QCOMPARE(m_keys->selectedMe(), std::optional<JIN>(me));
            QCOMPARE(m_keys->selectedJin(), std::optional<JIN>(jin));
            // A failed upload refreshes the user too, yet the trigger stays at 0: it moves only
            // when a task was made.
            QCOMPARE(m_model->myBodysTrigger(), 0);
        }
    }
};

// The class is declared in this source file, so its generated meta-object code has to be included
// after it.
QTEST_MAIN(tst_FaceSwapJourney)
#include "tst_FaceSwapJourney.moc"
