/*
 * Keeps a recycling list of cards in step with two sources: the view model's tasks and the store's
 * detail selection. Changes in the tasks enter through followTasks(), changes in the selection
 * through followSelection(), and both read the sources anew instead of keeping a copy. A user's
 * choice goes the other way, from userChose() into the store, and the ring follows from the
 * store's signal. The loading coroutines leave the rows to the view model's signal and handle just
 * the loading flag and the footer's state.
 */
#include "app/faceswap/TaskListView.h"

#include "UIKit/ActivityIndicator.h"
#include "UIKit/LayoutHelpers.h"
#include "UIKit/RecyclingListView.h"
#include "UIKit/SmallViews.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/TaskCard.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/ThreeStore.h"

#include <QPointer>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kFooterMargins = 16;
constexpr int kFooterSpinner = 40;
constexpr int kEmptySpinner = 48;

} // namespace

TaskListView::TaskListView(QWidget *parent)
    : TaskListView(CreateTaskViewModel::shared(), AppPageManager::shared().threeStore(), parent)
{
}

TaskListView::TaskListView(CreateTaskViewModel &model, ThreeStore &store, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(store)
{
    setObjectName(QStringLiteral("TaskListView"));
    // A click on the empty page gives it the focus, so the refresh keys reach it.
    setFocusPolicy(Qt::ClickFocus);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // The first function makes a card, the second fills it for a row. A reused card still has the
    // ring of its former task, so the selection is set along with the task. The index goes
    // straight into the model's list, which is why the row count must follow every change there.
    m_list = new RecyclingListView(
        [](QWidget *parent) -> QWidget * { return new TaskCard(parent); },
        [this](QWidget *row, int index) {
            auto *card = static_cast<TaskCard *>(row);
            const FaceTask &task = m_model.tasks().at(index);
            card->setTask(task);
            card->setSelected(isShownInDetail(task));
        },
        this);
    m_list->setRowHeight(rowHeight);
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    m_list->viewport()->setAutoFillBackground(true);

    auto *loadingMore = new QWidget;
    loadingMore->setFixedHeight(footerLoadingHeight);
    auto *loadingColumn = new QVBoxLayout(loadingMore);
    loadingColumn->setContentsMargins(0, 0, 0, 0);
    loadingColumn->addWidget(new ActivityIndicator(kFooterSpinner, loadingMore), 0, Qt::AlignCenter);
    m_footer = new LoadMoreView([this] { loadNextPage(); }, loadingMore);
    m_footer->setFixedHeight(footerLoadingHeight + kFooterMargins);
    // Not waiting for more until firstShowing() has the first page; otherwise the footer, in view
    // under an empty list, could ask for the next page before the first.
    m_footer->setLoadingState(LoadingMoreStatus::noMore);
    m_list->setFooter(m_footer);
    m_footer->attachTo(m_list);

    m_empty = new QWidget(this);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *frame = new QWidget(m_empty);
    frame->setMaximumSize(emptyFrame, emptyFrame);
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(0, 0, 0, 0);
    m_emptyLoading = new ActivityIndicator(kEmptySpinner, frame);
    m_emptyImage = new OutOfBoxEmptyView(emptyHeight, frame);
    frameColumn->addWidget(m_emptyLoading, 0, Qt::AlignCenter);
    frameColumn->addWidget(m_emptyImage, 0, Qt::AlignCenter);
    emptyColumn->addWidget(frame, 0, Qt::AlignCenter);

    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);

    // The keys reload the first page without touching the footer's state.
    m_refresh = addRefreshShortcuts(this, [this] { loadFirstPage(); });

    connect(m_list, &RecyclingListView::rowActivated, this, &TaskListView::userChose);
    connect(&m_model, &CreateTaskViewModel::tasksChanged, this, &TaskListView::followTasks);
    connect(&m_store, &ThreeStore::detailIDChanged, this, &TaskListView::followSelection);
    // The model may already hold tasks before this page exists, and no signal will announce those.
    followTasks();
}

LoadingMoreStatus TaskListView::loadingS() const { return m_footer->loadingState(); }

bool TaskListView::showsList() const { return m_stack->currentWidget() == m_list; }

// The cast holds because the list's factory makes nothing but TaskCard; a null row stays null.
TaskCard *TaskListView::cardAt(int row) const { return static_cast<TaskCard *>(m_list->rowWidget(row)); }

// False while the detail column is empty, shows another kind of page, or has a page that carries
// no task. What counts as the same task is left to the comparison of FaceTask.
bool TaskListView::isShownInDetail(const FaceTask &task) const
{
    const std::optional<AppPage> &detail = m_store.detailID();
    return detail && detail->kind() == AppPage::Kind::taskDetail && detail->faceTask() && *detail->faceTask() == task;
}

// The row count goes first: the selection and scrolling that follow address rows by number and
// need them to exist.
void TaskListView::followTasks()
{
    // Rows are positions: the row at 0 shows whatever task is first now.
    m_list->setRowCount(int(m_model.tasks().size()));
    followSelection();
    showContent();
}

void TaskListView::followSelection()
{
    const QList<FaceTask> &tasks = m_model.tasks();
    int selected = -1;
    for (int i = 0; i < tasks.size() && selected < 0; ++i) {
        if (isShownInDetail(tasks.at(i)))
            selected = i;
    }
    // With no match, a current row that still exists is left alone, and one past the end is
    // cleared. With 3 tasks, current row 5 becomes -1 while row 1 stays.
    if (selected >= 0 || m_list->currentRow() >= tasks.size())
        m_list->setCurrentRow(selected);
    // A task opened from elsewhere (a link) comes into view; the list writes no selection here.
    if (selected >= 0 && selected != m_shownSelection)
        m_list->scrollToRow(selected);
    // Remembered so that a refresh with the same selection does not scroll the list back after the
    // user has moved away.
    m_shownSelection = selected;
    // Cards exist just for the rows on screen; the others get their ring when the list fills them.
    for (int row : m_list->rowsOnScreen())
        cardAt(row)->setSelected(isShownInDetail(tasks.at(row)));
}

// The list stays up during a refresh as long as it has tasks, so the large spinner appears just on
// an empty page.
void TaskListView::showContent()
{
    const bool hasTasks = !m_model.tasks().isEmpty();
    m_stack->setCurrentWidget(hasTasks ? static_cast<QWidget *>(m_list) : m_empty);
    m_emptyLoading->setVisible(m_isLoadData);
    m_emptyImage->setVisible(!m_isLoadData);
}

void TaskListView::userChose(int row)
{
    if (row < 0 || row >= m_model.tasks().size())
        return;
    m_store.setDetailID(AppPage::taskDetail(m_model.tasks().at(row)));
}

// The widgets are switched before the signal goes out, so a listener already finds the new state
// on the page.
void TaskListView::setIsLoadData(bool loading)
{
    if (loading == m_isLoadData)
        return;
    m_isLoadData = loading;
    showContent();
    Q_EMIT isLoadDataChanged(loading);
}

void TaskListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once per page; a window restored from the taskbar is no new showing.
    if (event->spontaneous() || m_once)
        return;
    m_once = true;
    firstShowing();
}

// The footer starts waiting even after a short or empty first page; the next load then finds out
// whether there is more.
QCoro::Task<> TaskListView::firstShowing()
{
    const QPointer<TaskListView> self(this);
    auto load = loadFirstPage();
    co_await load;
    if (!self)
        co_return;
    m_footer->setLoadingState(LoadingMoreStatus::waitingMore);
}

QCoro::Task<> TaskListView::loadFirstPage()
{
    const QPointer<TaskListView> self(this);
    m_model.setMyTasksTrigger(false);
    setIsLoadData(true);
    auto call = m_model.fetchTasks(0, pageSize);
    co_await call;
    if (!self)
        co_return;
    setIsLoadData(false);
}

// Passes no position of its own, where loadFirstPage() passes 0. A full page of 10 suggests more
// to come, so the footer waits again; 7 tasks, or none, end the loading.
QCoro::Task<> TaskListView::loadNextPage()
{
    const QPointer<TaskListView> self(this);
    auto call = m_model.fetchTasks(std::nullopt, pageSize);
    const QList<FaceTask> page = co_await call;
    if (!self)
        co_return;
    m_footer->setLoadingState(page.size() >= pageSize ? LoadingMoreStatus::waitingMore : LoadingMoreStatus::noMore);
}
