#include "app/faceswap/FaceSwapPages.h"

#include "AppBasic/AfterFirstPaint.h"
#include "AppBasic/DateUtilities.h"
#include "AppBasic/Dispatch.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateNewTaskView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/PreviewNewTaskView.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/faceswap/UploadProgressView.h"
#include "app/shell/PageRegistry.h"
#include "language/LanguageSettings.h"
#include "platform/PictureFaceCheck.h"

#include <QPointer>
#include <QThreadPool>
#include <QWindow>

namespace {

// A detail page made at idle once a task list is up, so that opening a task only fills it in.
// It has no parent until it is used, and goes with the list that asked for it.
struct SpareDetail
{
    QPointer<TaskDetailView> page;
    QMetaObject::Connection withList;
};

SpareDetail &spareDetail()
{
    static SpareDetail spare;
    return spare;
}

void prepareSpareDetail(QWidget *list)
{
    QWidget *window = list->window();
    QObject *watched = window->windowHandle() ? static_cast<QObject *>(window->windowHandle()) : window;
    afterFirstPaint(watched, [list = QPointer<QWidget>(list)] {
        SpareDetail &spare = spareDetail();
        if (!list || spare.page)
            return;
        auto *page = new TaskDetailView(FaceTask());
        page->ensurePolished();
        spare.page = page;
        spare.withList = QObject::connect(list, &QObject::destroyed, [page = QPointer<TaskDetailView>(page)] { delete page; });
    });
}

QWidget *taskDetailPage(const FaceTask &task, QWidget *parent)
{
    SpareDetail &spare = spareDetail();
    TaskDetailView *page = spare.page;
    if (!page)
        return new TaskDetailView(task, parent);
    QObject::disconnect(spare.withList);
    spare.page = nullptr;
    page->setParent(parent);
    page->setTask(task);
    return page;
}

} // namespace

void registerFaceSwapPages(PageRegistry &pages)
{
    CreateTaskViewModel &model = CreateTaskViewModel::shared();
    pages.setPageBuilder(AppPage::Kind::createNew,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new CreateNewTaskView(parent); });
    pages.setPageBuilder(AppPage::Kind::previewNewTask,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new PreviewNewTaskView(parent); });
    pages.setPageBuilder(AppPage::Kind::tasklist,
                         [](const AppPage &, QWidget *parent) -> QWidget * {
                             auto *list = new TaskListView(parent);
                             prepareSpareDetail(list);
                             return list;
                         });
    pages.setPageBuilder(AppPage::Kind::taskDetail, [](const AppPage &page, QWidget *parent) -> QWidget * {
        return page.faceTask() ? taskDetailPage(*page.faceTask(), parent) : nullptr;
    });
    pages.setRefreshAction([&model] { model.fetchAll(); }); // runs on by itself
    // A first list of tasks would make ICU's formats and load its clocks' fonts in its first frame.
    // A worker loads the locale's data for the process; the GUI thread then makes its own formats
    // from it, and draws the clocks' texts one a turn.
    afterFirstPaint(qApp, [] {
        const QLocale locale = LanguageSettings::shared().locale();
        workPool().start([locale] {
            kit::prepareDateTexts(locale);
            runOnMain([locale] {
                kit::prepareDateTexts(locale);
                primeGlyphs(ClockAndTimeView::textsAhead() + CreateTimeLabel::textsAhead());
            });
        });
    });
    afterFirstPaint(qApp, [] { PictureFaceCheck::prepareThreads(); });
    pages.setUploadPanelBuilder([](QWidget *parent) -> QWidget * { return new UploadProgressView(parent); });
    pages.addSignOutAction([&model] { model.forgetUser(); });
    QObject::connect(&model, &CreateTaskViewModel::myAvatarsChanged, &pages,
                     [&pages, &model] { pages.setCount(AppPage::Kind::createNew, int(model.myAvatars().size())); });
    QObject::connect(&model, &CreateTaskViewModel::tasksChanged, &pages,
                     [&pages, &model] { pages.setCount(AppPage::Kind::tasklist, int(model.tasks().size())); });
    pages.setFaceTaskSource([&model] {
        QList<std::shared_ptr<const FaceTask>> tasks;
        tasks.reserve(model.tasks().size());
        for (const FaceTask &task : model.tasks())
            tasks << std::make_shared<const FaceTask>(task);
        return tasks;
    });
}
