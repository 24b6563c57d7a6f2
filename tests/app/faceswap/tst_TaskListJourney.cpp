#include "UIKit/SharedClock.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/SaveImageBar.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/faceswap/TaskPictures.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/PageHost.h"
#include "app/shell/ThreeStore.h"
#include "language/LanguageSettings.h"
#include "platform/ImageSaver.h"
#include "UIKit/SmallViews.h"
#include "UIKit/ActivityIndicator.h"

#include "TaskTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The task list beside a detail column that builds a detail page for each task chosen, as the
// window's columns do.
class Columns : public QWidget
{
public:
    Columns(CreateTaskViewModel &model, ThreeStore &store) : detail(PageHost::Identity::ByEquality, this)
    {
        list = new TaskListView(model, store, this);
        detail.setViewBuilder([this, &model](const AppPage &page, QWidget *parent) -> QWidget * {
            if (!page.faceTask())
                return nullptr;
            ++built;
            return new TaskDetailView(*page.faceTask(), model, parent);
        });
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(list, 1);
        row->addWidget(&detail, 1);
        QObject::connect(&store, &ThreeStore::detailIDChanged, this,
                         [this](const std::optional<AppPage> &page) { detail.showPage(page); });
        resize(1000, 860);
    }
    TaskDetailView *detailPage() const { return qobject_cast<TaskDetailView *>(detail.view()); }

    PageHost detail;
    TaskListView *list;
    int built = 0;
};

void clickCard(TaskListView *list, int row)
{
    QTest::mouseClick(list->cardAt(row), Qt::LeftButton, {}, list->cardAt(row)->stackRect().center());
}

} // namespace

// The task list and a task's detail page as a person uses them, against the real local service:
// paging, a running task that finishes, the detail page's one refresh, saving and sharing.
class tst_TaskListJourney : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    QTemporaryDir m_files;
    std::unique_ptr<SignedInService> m_service;
    std::unique_ptr<GlobalKeys> m_keys;
    std::unique_ptr<CreateTaskViewModel> m_model;
    std::unique_ptr<ThreeStore> m_store;

    // A fresh service for the test (the tasks it holds are the test's own).
    void startService(QStringList arguments = {})
    {
        m_model.reset();
        m_service = std::make_unique<SignedInService>(QStringList{QStringLiteral("--quiet")} + arguments);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        m_model = std::make_unique<CreateTaskViewModel>(*m_keys);
        LogCapture::clear(); // a keychain-less run says so once, at the first sign-in
    }
    ServiceProbe &probe() { return m_service->probe(); }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }
    void init()
    {
        m_keys = std::make_unique<GlobalKeys>();
        m_store = std::make_unique<ThreeStore>();
        LogCapture::clear();
    }
    void cleanup()
    {
        ImageSaver::setSaveDialogHook({});
        m_model.reset();
        m_store.reset();
        m_keys.reset();
        QTest::qWait(20);
    }

    // Pages of 10 until one comes back short: the footer asks only once it is in view, once per
    // page, and says so when everything is loaded; an empty list shows the empty picture.
    void pagesLoadAndStop_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QList<int>>("offsets");
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("3") << 3 << QList<int>{0, 3};
        QTest::newRow("10") << 10 << QList<int>{0, 10};
        QTest::newRow("20") << 20 << QList<int>{0, 10, 20};
    }
    void pagesLoadAndStop()
    {
        QFETCH(int, tasks);
        QFETCH(QList<int>, offsets);
        startService({QStringLiteral("--task-delay"), QStringLiteral("600000")});
        std::vector<FaceTask> held;
        if (tasks == 0) {
            setTokenAndSettle(QStringLiteral("tovix-ann-token")); // a user with no task at all
        } else {
            held = seedTasks(tasks);
            QCOMPARE(int(held.size()), tasks);
        }
        QVERIFY(probe().setFaults({{"latencyMs", 150}})); // long enough to see the first load
        const qsizetype before = probe().requests(QStringLiteral("/tasks")).size();
        LogCapture::clear();

        TaskListView page(*m_model, *m_store);
        page.resize(480, 860);
        QCOMPARE(page.loadingS(), LoadingMoreStatus::noMore);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.once());
        QVERIFY(page.isLoadData());
        QVERIFY(!page.showsList());
        QVERIFY(page.emptyLoading()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page.isLoadData(), 10000);
        QCOMPARE(page.loadingS(), LoadingMoreStatus::waitingMore);

        if (tasks == 0) {
            QVERIFY(!page.showsList());
            QVERIFY(page.emptyImage()->isVisible());
            QVERIFY(!page.emptyLoading()->isVisible());
        } else {
            QVERIFY(page.showsList());
            QCOMPARE(page.cardAt(0)->task().ID, held.front().ID);
            QCOMPARE(footerText(page.footer()), QStringLiteral("上拉加载更多"));
            // Nothing more is asked while the footer is out of view.
            QTest::qWait(400);
            QCOMPARE(taskPageOffsets(probe(), before), QList<int>{0});
            for (int pages = 1; pages < offsets.size(); ++pages) {
                wheelToEnd(page.list());
                QTRY_COMPARE_WITH_TIMEOUT(taskPageOffsets(probe(), before).size(), pages + 1, 10000);
                QTRY_VERIFY_WITH_TIMEOUT(page.loadingS() != LoadingMoreStatus::loading, 10000);
            }
            QCOMPARE(page.list()->rowCount(), tasks);
            QCOMPARE(page.loadingS(), LoadingMoreStatus::noMore);
            QCOMPARE(footerText(page.footer()), QStringLiteral("已加载全部"));
            // Every card the list made is one of a screenful, however many tasks there are.
            QVERIFY(page.list()->rowWidgetCount() <= 4);
        }
        QTest::qWait(600);
        QCOMPARE(taskPageOffsets(probe(), before), offsets);
        for (const QJsonObject &request : probe().requests(QStringLiteral("/tasks")).mid(before))
            QCOMPARE(request.value("queryItems").toObject().value("limit").toString(), QStringLiteral("10"));
        QVERIFY2(LogCapture::toasts().isEmpty(), qPrintable(LogCapture::toasts().join(QLatin1Char('|'))));

        // Refreshing after the end reloads the first page and leaves the footer as it was.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QWidget *focus = page.showsList() ? static_cast<QWidget *>(page.list()) : &page;
        QTest::mouseClick(focus, Qt::LeftButton); // where the user's attention is
        QVERIFY(page.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &page);
        QTest::keyClick(focus, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(taskPageOffsets(probe(), before).size(), offsets.size() + 1, 10000);
        QTRY_VERIFY(!page.isLoadData());
        QCOMPARE(page.list()->rowCount(), std::min(tasks, 10));
        QCOMPARE(page.loadingS(), tasks == 0 ? LoadingMoreStatus::waitingMore : LoadingMoreStatus::noMore);
    }

    // A running task shows its age ticking and the moving bar; once the service has finished it,
    // the refresh keys bring the finished card: stamp, duration, creation time, no ticking.
    void runningTaskFinishesWhileShown()
    {
        // The task runs until the list has shown it running, however long that takes here; only
        // then does it get its 2.5 s, which are long over once the wait below ends.
        startService({QStringLiteral("--task-delay"), QStringLiteral("600000")});
        const std::vector<FaceTask> held = seedTasks(2);
        QCOMPARE(held.front().TaskStatus, FaceTaskStatus::processing);
        TaskListView page(*m_model, *m_store);
        page.resize(480, 860);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.showsList(), 10000);
        TaskCard *card = page.cardAt(0);
        QVERIFY(card->clock()->isTicking());
        QVERIFY2(card->clock()->text().contains(QStringLiteral("秒")), qPrintable(card->clock()->text()));
        QVERIFY(card->statusBar()->isVisible());
        QCOMPARE(card->statusBar()->text(), QStringLiteral("处理中"));
        QVERIFY(card->statusBar()->isAnimating());
        QVERIFY(!card->createdLabel()->isVisible());
        QVERIFY(!card->showsStamp());
        // The older task was made with the service and has long finished.
        QVERIFY(page.cardAt(1)->showsStamp());
        QVERIFY(!page.cardAt(1)->clock()->isTicking());

        QVERIFY(probe().setFaults({{"taskDelayMs", 2500}}));
        QTest::qWait(2700);
        QVERIFY(!card->showsStamp()); // the list does not poll
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.list()->setFocus();
        QTest::keyClick(page.list(), Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(page.cardAt(0)->showsStamp(), 10000);
        card = page.cardAt(0);
        QVERIFY(!card->clock()->isTicking());
        QCOMPARE(card->clock()->text(), QStringLiteral("2.50秒"));
        QVERIFY(!card->statusBar()->isVisible());
        QVERIFY(card->createdLabel()->isVisible());
        QVERIFY(card->createdLabel()->text().startsWith(QStringLiteral("创建于 ")));
        QVERIFY(card->picture()->imageURL().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(card->picture()->showsPicture(), 10000);
    }

    // Opening a task: its page asks the service once, shows the finished record and puts it into
    // the list. The refreshed row is no longer the one shown, and nothing reopens by itself;
    // choosing it again opens the fresh record, which asks once more and then rests.
    void detailRefreshesOnceAndNeverLoops()
    {
        // Running until the list has shown it so; then it has 1.5 s.
        startService({QStringLiteral("--task-delay"), QStringLiteral("600000")});
        const std::vector<FaceTask> held = seedTasks(3);
        Columns columns(*m_model, *m_store);
        columns.show();
        QTRY_VERIFY_WITH_TIMEOUT(columns.list->showsList(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!columns.list->isLoadData(), 10000);
        QCOMPARE(columns.list->cardAt(0)->task().TaskStatus, FaceTaskStatus::processing);
        QVERIFY(probe().setFaults({{"taskDelayMs", 1500}}));
        QTest::qWait(1700); // the service finishes the task meanwhile
        const qsizetype infos = probe().requests(QStringLiteral("/getTaskInfo")).size();

        clickCard(columns.list, 0);
        QCOMPARE(columns.built, 1);
        QVERIFY(columns.list->cardAt(0)->isSelected());
        TaskDetailView *detail = columns.detailPage();
        QVERIFY(detail);
        QTRY_VERIFY(detail->hasLoaded());
        QCOMPARE(detail->task().ID, held.front().ID);
        QTRY_VERIFY_WITH_TIMEOUT(detail->stamp()->isVisible(), 10000);
        QVERIFY(!detail->statusBar()->isVisible());
        QVERIFY(detail->createdLabel()->isVisible());
        QCOMPARE(detail->clock()->text(), QStringLiteral("1.50秒"));
        QTRY_VERIFY(columns.list->cardAt(0)->showsStamp());
        QCOMPARE(m_model->tasks().first().TaskStatus, FaceTaskStatus::success);
        QVERIFY(!columns.list->cardAt(0)->isSelected());
        QTest::qWait(500);
        QCOMPARE(columns.built, 1);
        QCOMPARE(probe().requests(QStringLiteral("/getTaskInfo")).size(), infos + 1);
        QCOMPARE(probe().last(QStringLiteral("/getTaskInfo")).value("queryItems").toObject().value("taskID").toString(),
                 held.front().ID);

        // Hidden and shown again, the page is the same page: no new request.
        columns.hide();
        columns.show();
        QTest::qWait(300);
        QCOMPARE(probe().requests(QStringLiteral("/getTaskInfo")).size(), infos + 1);

        clickCard(columns.list, 0);
        QCOMPARE(columns.built, 2);
        QVERIFY(columns.list->cardAt(0)->isSelected());
        QTRY_COMPARE_WITH_TIMEOUT(probe().requests(QStringLiteral("/getTaskInfo")).size(), infos + 2, 10000);
        QTest::qWait(500);
        QCOMPARE(columns.built, 2);
        QVERIFY(columns.list->cardAt(0)->isSelected()); // the same record came back

        // Keys move the choice: down opens the next task.
        QTest::keyClick(columns.list->list(), Qt::Key_Down);
        QCOMPARE(columns.built, 3);
        QCOMPARE(columns.detailPage()->task().ID, held.at(1).ID);
        QVERIFY(columns.list->cardAt(1)->isSelected());
        QVERIFY(!columns.list->cardAt(0)->isSelected());
    }

    // A task that is not in the list (the list was reloaded meanwhile) updates its page only.
    void detailOfATaskNotInTheList()
    {
        startService({QStringLiteral("--task-delay"), QStringLiteral("0")});
        const std::vector<FaceTask> held = seedTasks(1);
        QVERIFY(m_model->tasks().isEmpty());
        TaskDetailView page(held.front(), *m_model);
        page.resize(500, 800);
        QSignalSpy changed(m_model.get(), &CreateTaskViewModel::tasksChanged);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.resultPicture()->showsPicture(), 10000);
        QVERIFY(m_model->tasks().isEmpty());
        QCOMPARE(changed.size(), 0);
        // The card is 70 % of the page wide and as tall as the picture's proportions make it.
        QCOMPARE(page.resultPicture()->width(), 350);
        QTRY_VERIFY(page.resultPicture()->pictureAspect().has_value());
        QCOMPARE(page.resultPicture()->height(), qRound(350 * *page.resultPicture()->pictureAspect()));
    }

    // Save: the dialog proposes the task's ID and a real JPEG lands where the user chose. Share:
    // the app's menu for the picture and its link.
    void savesAndSharesTheResult()
    {
        startService({QStringLiteral("--task-delay"), QStringLiteral("0")});
        const std::vector<FaceTask> held = seedTasks(1);
        const FaceTask task = held.front();
        QVERIFY(task.OutputURL);
        QList<SaveDialogRequest> asked;
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &request) {
            asked << request;
            return m_files.filePath(request.proposedName + QStringLiteral(".jpg"));
        });
        TaskDetailView page(task, *m_model);
        page.resize(560, 900);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(page.resultPicture()->showsPicture(), 10000);
        QVERIFY(page.saveBar()->saveButton()->isVisible());

        QTest::mouseClick(page.saveBar()->saveButton(), Qt::LeftButton);
        const QString path = m_files.filePath(task.ID + QStringLiteral(".jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().proposedName, task.ID);
        QVERIFY(asked.first().suffixes.contains(QStringLiteral("jpg")));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage saved = reader.read();
        const QImage served = QImage::fromData(
            [&] {
                QNetworkAccessManager manager;
                QNetworkReply *reply = manager.get(QNetworkRequest(*task.OutputURL));
                QSignalSpy done(reply, &QNetworkReply::finished);
                done.wait(10000);
                reply->deleteLater();
                return reply->readAll();
            }());
        QCOMPARE(saved.size(), served.size());
        QVERIFY(LogCapture::toasts().isEmpty());

        QTest::mouseClick(page.saveBar()->shareButton(), Qt::LeftButton);
        QMenu *menu = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((menu = page.saveBar()->shareButton()->findChild<QMenu *>()) && menu->isVisible(), 10000);
        QStringList services;
        for (QAction *action : menu->actions())
            services << action->objectName();
        QCOMPARE(services, QStringList({"copyImage", "copyLink", "save", "openWithDefaultApplication"}));
        menu->actions().at(1)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), task.OutputURL->toString());
        menu->close();
    }

    // Every way a save can fail says so, and writes nothing; a name from the service cannot leave
    // the chosen folder or carry control characters.
    void saveFailuresSaySo_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("no picture") << "" << "t1" << "t1.jpg" << "❌ 不存在图片" << "";
        QTest::newRow("missing picture") << "/images/nosuchpicture/public" << "t1" << "t1.jpg" << "❌ 不存在图片：" << "";
        QTest::newRow("unwritable") << "output" << "t1" << "/nonexistent-folder/t1.jpg" << "❌ 图片保存失败" << "t1";
        QTest::newRow("unknown type") << "output" << "t1" << "t1.gif" << "❌ 图片保存失败" << "t1";
        QTest::newRow("cancelled") << "output" << "t1" << "" << "" << "t1";
        QTest::newRow("unsafe name") << "output" << "../../.config/evil\a\n" << "" << "" << "configevil";
    }
    void saveFailuresSaySo()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(QString, toast);
        QFETCH(QString, proposed);
        if (!m_service)
            startService({QStringLiteral("--task-delay"), QStringLiteral("0")});
        std::optional<QUrl> url;
        if (address == QLatin1String("output"))
            url = seedTasks(1).front().OutputURL;
        else if (!address.isEmpty())
            url = QUrl(m_service->process().originText() + address);
        QTemporaryDir folder;
        QStringList proposedNames;
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &request) {
            proposedNames << request.proposedName;
            return answer.isEmpty() || answer.startsWith(QLatin1Char('/')) ? answer : folder.filePath(answer);
        });
        QWidget context;
        saveRemoteImage(url, name, &context);
        if (!toast.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!LogCapture::toasts().isEmpty(), 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!proposedNames.isEmpty(), 10000);
        QTest::qWait(100);
        if (toast.isEmpty()) {
            QVERIFY(LogCapture::toasts().isEmpty());
        } else {
            QCOMPARE(LogCapture::toasts().size(), 1);
            QVERIFY2(LogCapture::toasts().first().startsWith(toast), qPrintable(LogCapture::toasts().first()));
            if (toast.endsWith(QStringLiteral("：")))
                QVERIFY(LogCapture::toasts().first().size() > toast.size()); // the reason follows
        }
        // Without a picture the dialog never opens.
        QCOMPARE(proposedNames, proposed.isEmpty() ? QStringList() : QStringList{proposed});
        QVERIFY(QDir(folder.path()).isEmpty());
    }
};

QTEST_MAIN(tst_TaskListJourney)
#include "tst_TaskListJourney.moc"
