#include "app/faceswap/FaceSwapPages.h"

#include "app/faceswap/CreateNewTaskView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/PreviewNewTaskView.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/faceswap/UploadProgressView.h"
#include "app/shell/PageRegistry.h"

void registerFaceSwapPages(PageRegistry &pages)
{
    CreateTaskViewModel &model = CreateTaskViewModel::shared();
    pages.setPageBuilder(AppPage::Kind::createNew,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new CreateNewTaskView(parent); });
    pages.setPageBuilder(AppPage::Kind::previewNewTask,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new PreviewNewTaskView(parent); });
    pages.setPageBuilder(AppPage::Kind::tasklist,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new TaskListView(parent); });
    pages.setPageBuilder(AppPage::Kind::taskDetail, [](const AppPage &page, QWidget *parent) -> QWidget * {
        return page.faceTask() ? new TaskDetailView(*page.faceTask(), parent) : nullptr;
    });
    pages.setRefreshAction([&model] { model.fetchAll(); }); // runs on by itself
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
