/*
 * Draws the user's sticker tasks as a scrolling column of rows and keeps it in step with two
 * shared objects, the task model and the store of the open page. Loading only asks the model; the
 * rows follow when tasksChanged reaches showTasks, which also picks between list, spinner and
 * empty picture. A click puts the row's task in the store, and detailIDChanged then leads back to
 * showSelection, which marks the row.
 */
#include "app/emoji/EmojiListView.h"

#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/EmojiStateViews.h"
#include "app/shell/AppPage.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/ThreeStore.h"
#include "AppBasic/DateUtilities.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/LayoutHelpers.h"
#include "UIKit/LoadMoreView.h"
#include "UIKit/RemoteImageView.h"
#include "UIKit/SmallViews.h"
#include "language/LanguageSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>

namespace {

// The page gets its own copy of the task, so it keeps its record when the row is later given
// another one.
std::optional<AppPage> pageOf(const EmojiTask &task)
{
    return AppPage::emojiDetail(std::make_shared<const EmojiTask>(task));
}

} // namespace

EmojiTaskRow::EmojiTaskRow(QWidget *parent)
    : QWidget(parent), m_thumbnail(new RemoteImageView(this)), m_prompt(new QLabel(this)), m_age(new QLabel(this)),
      m_tag(new EmojiStateTag(EmojiTaskStatus::processing, 15, this))
{
    setObjectName(QStringLiteral("emojiTaskRow"));
    setCursor(Qt::PointingHandCursor);
    m_thumbnail->setFixedSize(40, 40);
    m_thumbnail->setPlaceholderSymbol(QStringLiteral("hourglass"));
    m_thumbnail->setContentMode(RemoteImageView::ContentMode::Fill);
    m_prompt->setWordWrap(true);
    QFont small = m_age->font();
    small.setPointSize(12);
    m_age->setFont(small);
    m_age->setForegroundRole(QPalette::PlaceholderText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_prompt);
    texts->addWidget(m_age);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(m_thumbnail);
    layout->addLayout(texts, 1);
    layout->addWidget(m_tag, 0, Qt::AlignVCenter);
}

// Runs again on the same row whenever the list changes, so each part is set anew. Without a
// picture address the thumbnail is hidden and the texts take its room.
void EmojiTaskRow::setTask(const EmojiTask &task)
{
    m_task = task;
    const std::optional<QUrl> thumbnail = EmojiListView::thumbnailURL(task);
    m_thumbnail->setVisible(thumbnail.has_value());
    // An address already set is left alone, since tasksChanged brings every row through here.
    if (thumbnail && m_thumbnail->url() != *thumbnail)
        m_thumbnail->setUrl(*thumbnail);
    m_prompt->setText(task.RawPrompt);
    // Measured against the clock at this moment; the age then stands still until the next setTask.
    m_age->setText(kit::relativeAgeText(task.CreatedTime, QDateTime::currentDateTime(),
                                   LanguageSettings::shared().locale()).text);
    m_tag->setStatus(task.TaskStatus);
}

void EmojiTaskRow::setSelected(bool selected)
{
    // showSelection calls this on each row, so only a row whose state changes is repainted.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void EmojiTaskRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void EmojiTaskRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_selected) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().highlight());
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 8, 8);
    }
    p.setPen(QPen(palette().mid().color(), 0.5));
    // In a row 56 high the line runs at y = 55.5, the middle of the last pixel row, and lies over
    // the highlight.
    p.drawLine(QPointF(12, height() - 0.5), QPointF(width() - 12, height() - 0.5));
}

EmojiListView::EmojiListView(QWidget *parent)
    : EmojiListView(CreateEmojiTaskViewModel::shared(), AppPageManager::shared().threeStore(), parent)
{
}

// Model and store are held by reference and must outlive the view. showTasks comes last because it
// needs the footer and all three pages of the stack.
EmojiListView::EmojiListView(CreateEmojiTaskViewModel &model, ThreeStore &store, QWidget *parent)
    : QWidget(parent), m_model(model), m_store(store), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("EmojiListView"));
    setFocusPolicy(Qt::StrongFocus); // so F5 reaches it from the keyboard
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(0, 4, 0, 4);
    m_rowsLayout->setSpacing(0);
    auto *airplane = new ActivityIndicator(32);
    m_footer = new LoadMoreView([this] { loadNextPage(); }, airplane, content);
    // Stays at noMore until loadFirstPage has its answer and sets waitingMore.
    m_footer->setLoadingState(LoadingMoreStatus::noMore);
    m_rowsLayout->addWidget(m_footer);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(content);
    m_footer->attachTo(m_scroll);

    m_loading = centredIn(new ActivityIndicator(48), m_stack);
    m_empty = centredIn(new OutOfBoxEmptyView(80), m_stack);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // No pull gesture on a desktop: F5 refreshes the list while it shows rows.
    addRefreshShortcuts(this, [this] {
        if (!m_model.tasks().isEmpty())
            loadFirstPage();
    });

    connect(&m_model, &CreateEmojiTaskViewModel::tasksChanged, this, &EmojiListView::showTasks);
    connect(&m_store, &ThreeStore::detailIDChanged, this, &EmojiListView::showSelection);
    showTasks();
}

// An address without "/public" comes back unchanged. If the replaced text doesn't parse strictly,
// the full picture's address is used instead, so the result is empty only when the task has
// neither address.
std::optional<QUrl> EmojiListView::thumbnailURL(const EmojiTask &task)
{
    const std::optional<QUrl> &source = task.OutputNoBkgURL ? task.OutputNoBkgURL : task.OutputURL;
    if (!source)
        return std::nullopt;
    QString text = source->toString(QUrl::FullyEncoded);
    text.replace(QStringLiteral("/public"), QStringLiteral("/thumbnail"));
    const QUrl thumbnail(text, QUrl::StrictMode);
    return thumbnail.isValid() ? thumbnail : *source;
}

// True for the spinner as well as for the empty picture.
bool EmojiListView::isShowingEmptyState() const
{
    return m_stack->currentWidget() != m_scroll;
}

void EmojiListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restored window, and don't count as
    // the first one.
    if (event->spontaneous() || m_shownOnce)
        return;
    m_shownOnce = true;
    loadFirstPage();
}

QCoro::Task<> EmojiListView::loadFirstPage()
{
    // The view may be destroyed while the fetch is pending; the guard turns null then, and no
    // member may be touched after the co_await without checking it.
    QPointer<EmojiListView> self(this);
    m_isLoadData = true;
    // Brings up the spinner if there are no rows yet; rows already there stay visible during a
    // refresh.
    showTasks();
    auto call = m_model.fetchTasks(0, false, CreateEmojiTaskViewModel::pageSize);
    co_await call;
    if (!self)
        co_return;
    // Must be cleared before showTasks, or an empty answer would leave the spinner up.
    m_isLoadData = false;
    showTasks();
    m_footer->setLoadingState(LoadingMoreStatus::waitingMore);
}

QCoro::Task<> EmojiListView::loadNextPage()
{
    QPointer<EmojiListView> self(this);
    auto call = m_model.fetchTasks(0, true, CreateEmojiTaskViewModel::pageSize);
    const QList<EmojiTask> page = co_await call;
    if (!self)
        co_return;
    // A short page ends the paging: with 25 a page, 25 tasks keep the footer waiting for more,
    // while 24 or none set noMore.
    m_footer->setLoadingState(page.size() >= CreateEmojiTaskViewModel::pageSize ? LoadingMoreStatus::waitingMore
                                                                                : LoadingMoreStatus::noMore);
}

// Matches the number of rows to the tasks and refills them all, reusing the widgets instead of
// rebuilding the list.
void EmojiListView::showTasks()
{
    const QList<EmojiTask> &tasks = m_model.tasks();
    // Rows by position: row 0 shows whatever task is first now.
    while (m_rows.size() > tasks.size())
        delete m_rows.takeLast();
    while (m_rows.size() < tasks.size()) {
        auto *row = new EmojiTaskRow(m_scroll->widget());
        // The footer and the stretch follow the rows in the layout, so the index keeps them last:
        // with two rows, the third goes in at 2 and the footer moves to 3.
        m_rowsLayout->insertWidget(int(m_rows.size()), row);
        // The task is read at the click, not at connection, because a reused row may hold another
        // one by then.
        connect(row, &EmojiTaskRow::clicked, this, [this, row] { m_store.setDetailID(pageOf(row->task())); });
        m_rows << row;
    }
    for (qsizetype i = 0; i < tasks.size(); ++i)
        m_rows.at(i)->setTask(tasks.at(i));
    showSelection();
    if (!tasks.isEmpty())
        m_stack->setCurrentWidget(m_scroll);
    else
        m_stack->setCurrentWidget(m_isLoadData ? m_loading : m_empty);
    if (!tasks.isEmpty())
        m_footer->checkNow();
}

void EmojiListView::showSelection()
{
    const std::optional<AppPage> &detail = m_store.detailID();
    // Tasks are compared by value, as the open page holds a copy. The kind and the pointer are
    // checked first, so another page or one without a task selects nothing.
    for (EmojiTaskRow *row : std::as_const(m_rows))
        row->setSelected(detail && detail->kind() == AppPage::Kind::emojiDetail && detail->emojiTask()
                         && *detail->emojiTask() == row->task());
}
