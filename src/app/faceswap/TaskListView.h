#pragma once

#include "UIKit/LoadMoreView.h"
#include "records/FaceTask.h"

#include <QWidget>

#include <QCoroTask>

class ActivityIndicator;
class CreateTaskViewModel;
class OutOfBoxEmptyView;
class QAction;
class QStackedLayout;
class RecyclingListView;
class TaskCard;
class ThreeStore;

// "我的换脸任务": the user's face-swap tasks as cards, newest first, ten more each time the
// load-more footer at the end comes into view. The first page loads the first time the page is
// shown and again on the refresh keys (F5, Ctrl+R). Choosing a card (a click, or the arrow keys)
// opens the task in the detail column; the card of the task shown there is ringed. While there
// is no task: a spinner during the first load, else the empty-state picture.
//
// Only the cards on screen exist: scrolled-out cards are reused, so their clocks and gradients
// stop. The selection is written only when the user chooses, never when rows are refreshed, so a
// detail page that refreshes its task cannot open itself again.
class TaskListView : public QWidget
{
    Q_OBJECT
public:
    TaskListView(CreateTaskViewModel &model, ThreeStore &store, QWidget *parent = nullptr);
    // With the shared view model and the window's selection store.
    explicit TaskListView(QWidget *parent = nullptr);

    bool once() const { return m_once; }
    bool isLoadData() const { return m_isLoadData; }
    LoadingMoreStatus loadingS() const;
    // Whether the cards are shown (else the empty state is).
    bool showsList() const;

    RecyclingListView *list() const { return m_list; }
    LoadMoreView *footer() const { return m_footer; }
    QWidget *emptyState() const { return m_empty; }
    ActivityIndicator *emptyLoading() const { return m_emptyLoading; }
    OutOfBoxEmptyView *emptyImage() const { return m_emptyImage; }
    QAction *refreshAction() const { return m_refresh; }
    // The card showing a row, or null while the row is off screen.
    TaskCard *cardAt(int row) const;

    static constexpr int rowHeight = 400;
    static constexpr int pageSize = 10;
    static constexpr int footerLoadingHeight = 100;
    static constexpr int emptyHeight = 80;
    static constexpr int emptyFrame = 150;

Q_SIGNALS:
    void isLoadDataChanged(bool loading);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> firstShowing();
    QCoro::Task<> loadFirstPage();
    QCoro::Task<> loadNextPage();
    void setIsLoadData(bool loading);
    void followTasks();
    void followSelection();
    void userChose(int row);
    bool isShownInDetail(const FaceTask &task) const;
    void showContent();

    CreateTaskViewModel &m_model;
    ThreeStore &m_store;
    bool m_once = false;
    bool m_isLoadData = false;
    int m_shownSelection = -1;
    QStackedLayout *m_stack;
    RecyclingListView *m_list;
    LoadMoreView *m_footer;
    QWidget *m_empty;
    ActivityIndicator *m_emptyLoading;
    OutOfBoxEmptyView *m_emptyImage;
    QAction *m_refresh;
};
