#include "AppBasic/AppNotifications.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/FaceSwapPages.h"
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageHost.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "app/shell/ThreeStore.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"

#include "TaskTestSupport.h"

#include <QLabel>
#include <QListView>
#include <QTemporaryDir>

// The task pages in the real window, registered as main() registers them, against the local
// service: the sidebar row, a card opening its page, and a "tasks" link opening a task.
class tst_TaskWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    SignedInService m_service{{QStringLiteral("--quiet"), QStringLiteral("--task-delay"), QStringLiteral("0")}};
    std::vector<FaceTask> m_tasks;

    static TaskListView *listOf(MainWindow &window)
    {
        return qobject_cast<TaskListView *>(window.splitView()->contentHost()->view());
    }
    static TaskDetailView *detailOf(MainWindow &window)
    {
        return qobject_cast<TaskDetailView *>(window.splitView()->detailHost()->view());
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.process().originText().toUtf8());
        m_tasks = seedTasks(4);
        QCOMPARE(int(m_tasks.size()), 4);

        // What main() does before it builds the window.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        AccountHooks::shared().setLoginPageBuilder(
            [](QWidget *parent) { return new QLabel(QStringLiteral("login page"), parent); });
        registerFaceSwapPages(PageRegistry::shared());
    }

    // The sidebar row shows the list; a click on a card opens the task's page, titled, which asks
    // the service once.
    void sidebarListAndCard()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListView *sidebar = window.splitView()->sidebarList();
        QModelIndex tasksRow;
        for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
            if (SidebarItemView::page(sidebar->model()->index(r, 0)) == AppPage(AppPage::Kind::tasklist))
                tasksRow = sidebar->model()->index(r, 0);
        }
        QVERIFY(tasksRow.isValid());
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(tasksRow).center());
        TaskListView *list = listOf(window);
        QVERIFY(list);
        QCOMPARE(window.splitView()->contentHost()->titleLabel()->text(), QStringLiteral("我的换脸任务"));
        QTRY_VERIFY_WITH_TIMEOUT(list->showsList() && !list->isLoadData(), 10000);
        QCOMPARE(list->list()->rowCount(), 4);
        QTRY_COMPARE(window.sidebarModel()->count(AppPage::Kind::tasklist), 4);

        const qsizetype infos = m_service.probe().requests(QStringLiteral("/getTaskInfo")).size();
        TaskCard *card = list->cardAt(1);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->stackRect().center());
        TaskDetailView *detail = detailOf(window);
        QVERIFY(detail);
        QCOMPARE(detail->task().ID, m_tasks.at(1).ID);
        QCOMPARE(window.splitView()->detailHost()->titleLabel()->text(), QStringLiteral("换脸任务详情"));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.probe().requests(QStringLiteral("/getTaskInfo")).size(), infos + 1, 10000);
        QTest::qWait(300);
        QCOMPARE(detailOf(window), detail); // the same page: nothing rebuilt it
        QCOMPARE(m_service.probe().requests(QStringLiteral("/getTaskInfo")).size(), infos + 1);
    }

    // "drovane://tasks?id=…" (the link handler posts "go_to_tasks" with the id): the window shows
    // the list and, once the tasks are in, that task's page.
    void taskLinkOpensTheTask()
    {
        CreateTaskViewModel::shared().fetchTasks(0, 0); // as after a fresh start: nothing loaded yet
        QTRY_VERIFY(CreateTaskViewModel::shared().tasks().isEmpty());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const FaceTask wanted = m_tasks.at(2);
        Q_EMIT AppNotifications::shared().go_to_tasks(wanted.ID);
        QTRY_VERIFY(listOf(window));
        QTRY_VERIFY_WITH_TIMEOUT(detailOf(window), MainWindowEvents::linkWait.count() + 5000);
        QCOMPARE(detailOf(window)->task().ID, wanted.ID);
        QTRY_VERIFY(listOf(window)->cardAt(2) && listOf(window)->cardAt(2)->isSelected());

        // A link to a task the list does not hold opens nothing new.
        TaskDetailView *shown = detailOf(window);
        Q_EMIT AppNotifications::shared().go_to_tasks(QStringLiteral("no-such-task"));
        QTest::qWait(300);
        QCOMPARE(detailOf(window), shown);
    }
};

QTEST_MAIN(tst_TaskWindow)
#include "tst_TaskWindow.moc"
