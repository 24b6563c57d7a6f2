/*
 * Shows the community's stickers as a grid of clickable pictures, placed by hand instead of by a
 * layout. The first show or F5 asks the model for the tasks; publicTasksChanged then leads to
 * showTasks, which rebuilds the cells if the tasks differ and picks between grid, spinner and
 * empty picture. An event filter on the viewport and the cells handles both resizing and clicks,
 * and a click puts the cell's task in the store as the open page.
 */
#include "app/emoji/PublicEmojiGridView.h"

#include "app/emoji/CoerImage.h"
#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/shell/AppPage.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/ThreeStore.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/LayoutHelpers.h"
#include "UIKit/SmallViews.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Dynamic property that holds a cell's task; having it is also how eventFilter tells a cell from
// the viewport.
const char *const kRow = "emojiRow";

} // namespace

PublicEmojiGridView::PublicEmojiGridView(QWidget *parent)
    : PublicEmojiGridView(CreateEmojiTaskViewModel::shared(), AppPageManager::shared().threeStore(), parent)
{
}

// Model and store are kept by reference and must outlive the view.
PublicEmojiGridView::PublicEmojiGridView(CreateEmojiTaskViewModel &model, ThreeStore &store, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(store), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("PublicEmojiGridView"));
    setFocusPolicy(Qt::StrongFocus); // so F5 reaches it from the keyboard
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget;
    // The scroll area isn't told to resize its widget, so the grid has just the size placeCells
    // gives it.
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->installEventFilter(this);
    m_loading = centredIn(new ActivityIndicator(48), m_stack);
    m_empty = centredIn(new OutOfBoxEmptyView(80), m_stack);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    addRefreshShortcuts(this, [this] {
        // An empty grid ignores the refresh key.
        if (!m_model.publicTasks().isEmpty())
            loadPublicTasks();
    });

    connect(&m_model, &CreateEmojiTaskViewModel::publicTasksChanged, this, &PublicEmojiGridView::showTasks);
    showTasks();
}

// Counts how many columns of minimum width fit, with one spacing added because n columns have only
// n - 1 gaps. For width 500, minimum 100 and spacing 10 that is 510 / 110 = 4: four take 430, a
// fifth would need 540. The result is at least 1, even for a negative width, so placeCells can
// divide by it.
int PublicEmojiGridView::adaptiveColumns(int width, int minimum, int maximum, int spacing)
{
    Q_UNUSED(maximum); // columns only widen up to it; the count is set by the minimum
    if (width < minimum)
        return 1;
    return std::max(1, (width + spacing) / (minimum + spacing));
}

// The spinner counts as empty here too.
bool PublicEmojiGridView::isShowingEmptyState() const
{
    return m_stack->currentWidget() != m_scroll;
}

void PublicEmojiGridView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show made by the program loads; window system shows, such as a restore, are
    // passed over.
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    loadPublicTasks();
}

QCoro::Task<> PublicEmojiGridView::loadPublicTasks()
{
    // Guards against the view being destroyed during the fetch; members may be used after the
    // co_await only once this is checked.
    QPointer<PublicEmojiGridView> self(this);
    m_isLoadData = true;
    showTasks();
    auto call = m_model.fetchPublicTasks(CreateEmojiTaskViewModel::publicLimit);
    co_await call;
    if (!self)
        co_return;
    // Cleared before showTasks, which would otherwise keep the spinner up for an empty answer.
    m_isLoadData = false;
    showTasks();
}

void PublicEmojiGridView::showTasks()
{
    const QList<EmojiTask> &tasks = m_model.publicTasks();
    // Compares the tasks in order with those stored on the cells. If nothing changed, the cells
    // and their pictures are kept; one difference rebuilds them all.
    bool same = m_cells.size() == tasks.size();
    for (qsizetype i = 0; same && i < tasks.size(); ++i)
        same = m_cells.at(i)->property(kRow).value<EmojiTask>() == tasks.at(i);
    if (!same) {
        qDeleteAll(m_cells);
        m_cells.clear();
        for (const EmojiTask &task : tasks) {
            const std::optional<QUrl> url = task.OutputNoBkgURL ? task.OutputNoBkgURL : task.OutputURL;
            auto *cell = new CoerImage(url, cellSide, m_grid);
            cell->setCornerRadius(10);
            cell->setCursor(Qt::PointingHandCursor);
            cell->setToolTip(task.RawPrompt);
            cell->setProperty(kRow, QVariant::fromValue(task));
            cell->installEventFilter(this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            cell->show();
            m_cells << cell;
        }
        placeCells();
    }
    if (!tasks.isEmpty())
        m_stack->setCurrentWidget(m_scroll);
    else
        m_stack->setCurrentWidget(m_isLoadData ? m_loading : m_empty);
}

// Runs after a rebuild and on each resize of the viewport, since both can change the number of
// columns or rows.
void PublicEmojiGridView::placeCells()
{
    const int width = m_scroll->viewport()->width() - 2 * columnSpacing;
    m_columns = adaptiveColumns(width, minimumColumn, maximumColumn, columnSpacing);
    // Shares out what the gaps leave: four columns in 500 with spacing 10 get 470 / 4 = 117 each,
    // or the maximum if that is smaller.
    const int column = std::min(maximumColumn, (width - (m_columns - 1) * columnSpacing) / m_columns);
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const int row = int(i) / m_columns, col = int(i) % m_columns;
        // Each cell sits on the leading edge of its column.
        m_cells.at(i)->move(columnSpacing + col * (column + columnSpacing), columnSpacing + row * (cellHeight + rowSpacing));
    }
    // Rounds up, so a part-filled row counts: 9 cells in 4 columns give 12 / 4 = 3 rows, and no
    // cells give 0.
    const int rows = (int(m_cells.size()) + m_columns - 1) / m_columns;
    m_grid->resize(m_scroll->viewport()->width(), 2 * columnSpacing + rows * (cellHeight + rowSpacing));
}

bool PublicEmojiGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeCells();
    if (event->type() == QEvent::MouseButtonPress && watched->property(kRow).isValid())
        return true; // the cell takes the click
    if (event->type() == QEvent::MouseButtonRelease && watched->property(kRow).isValid()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *cell = static_cast<QWidget *>(watched);
        // The click counts only if the left button is released inside the cell; the page gets its
        // own copy of the task, independent of the cell.
        if (mouse->button() == Qt::LeftButton && cell->rect().contains(mouse->position().toPoint()))
            m_store.setDetailID(AppPage::emojiDetail(std::make_shared<const EmojiTask>(
                watched->property(kRow).value<EmojiTask>())));
    }
    return QWidget::eventFilter(watched, event);
}
