/*
 * Renders the task list, a finished task's page and a running task's page off live widgets and
 * saves each as an image, once per data row. One local service is seeded before the rows run, and
 * each row reads the same three tasks back through its own model. The seeding order matters,
 * because the rows pick tasks by position: the newest, still running, comes at 0 and the oldest,
 * finished, at 2. Before each grab the code waits for loading and then for the fade-ins.
 */
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/faceswap/TaskPictures.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/ThreeStore.h"

#include "ScreenshotLooks.h"
#include "TaskTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QString outputDir()
{
    QDir dir = QDir::current();
    dir.mkpath(QStringLiteral("faceswap-screenshots"));
    return dir.filePath(QStringLiteral("faceswap-screenshots"));
}

// True once result, source and target have all loaded, so a task without a result never gets
// there.
bool picturesIn(const TaskCard *card)
{
    return card->picture()->showsPicture() && card->sourceImage()->showsPicture() && card->targetImage()->showsPicture();
}

} // namespace

// Pictures of the task list and a finished task's page, in both schemes and both languages, for
// a look by eye: a running, a failed and a finished task from the local service.
class tst_TaskScreenshots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    SignedInService m_service;
    std::vector<FaceTask> m_tasks;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the service starts and the look is applied, so settings go to the temporary
        // folder and not to the user's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        ScreenshotLooks::useAppLook();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // A task whose template the service cannot read fails at once; one made last runs on.
        QVERIFY(m_service.probe().setFaults({{"taskDelayMs", 0}}));
        // This finished task also lends its source address to the next one, which leaves the
        // template as the only unreadable input.
        const std::vector<FaceTask> seeded = seedTasks(1);
        QCOMPARE(int(seeded.size()), 1);
        awaitTask(NetworkAPIInteractor::shared().addTask(
            m_service.process().originText() + QStringLiteral("/images/gone/public"), seeded.front().Source->toString()));
        seedTasks(2); // lists them, which settles the failed one
        QVERIFY(m_service.probe().setFaults({{"taskDelayMs", 600000}}));
        // The argument is the total wanted: two tasks exist, so this adds one, and the 600000 ms
        // delay set just before keeps it running for ten minutes.
        m_tasks = seedTasks(3);
        QCOMPARE(int(m_tasks.size()), 3);
    }

    void shots_data()
    {
        ScreenshotLooks::addRows();
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        ScreenshotLooks::apply(dark, chinese);
        // Declared before the views, which hold references to them, so that they are destroyed
        // after the views.
        GlobalKeys keys;
        CreateTaskViewModel model(keys);
        ThreeStore store;

        TaskListView list(model, store);
        list.resize(460, 1240);
        list.show();
        QTRY_VERIFY_WITH_TIMEOUT(list.showsList() && !list.isLoadData(), 10000);
        QCOMPARE(list.list()->rowCount(), 3);
        store.setDetailID(AppPage::taskDetail(model.tasks().at(2))); // the finished one is open
        // Only rows with an output are waited for; on the others picturesIn would stay false until
        // the 10 s timeout failed the test.
        for (int row = 0; row < 3; ++row) {
            if (model.tasks().at(row).OutputURL)
                QTRY_VERIFY_WITH_TIMEOUT(picturesIn(list.cardAt(row)), 10000);
        }
        QTest::qWait(400); // the fade-ins
        QVERIFY(list.grab().save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("tasklist", dark, chinese))));

        const FaceTask finished = model.tasks().at(2);
        QCOMPARE(finished.TaskStatus, FaceTaskStatus::success);
        TaskDetailView detail(finished, model);
        detail.resize(560, 980);
        detail.show();
        QTRY_VERIFY_WITH_TIMEOUT(detail.resultPicture()->showsPicture() && detail.sourceImage()->showsPicture()
                                     && detail.targetImage()->showsPicture(), 10000);
        QTest::qWait(400);
        QVERIFY(detail.grab().save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("taskdetail", dark, chinese))));

        const FaceTask running = model.tasks().at(0);
        TaskDetailView runningDetail(running, model);
        runningDetail.resize(560, 980);
        runningDetail.show();
        // No result picture can be awaited here, so the page's own refresh is, and the status bar
        // check then shows the task is still running.
        QTRY_VERIFY_WITH_TIMEOUT(runningDetail.sourceImage()->showsPicture() && runningDetail.hasLoaded(), 10000);
        QVERIFY(runningDetail.statusBar()->isVisible());
        QTest::qWait(400);
        QVERIFY(runningDetail.grab().save(QDir(outputDir()).filePath(ScreenshotLooks::fileName("taskdetail-running", dark, chinese))));
    }
};

QTEST_MAIN(tst_TaskScreenshots)
#include "tst_TaskScreenshots.moc"
