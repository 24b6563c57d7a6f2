/*
 * Drives a paged list's footer as a small state machine. Scrolling, range changes, resizes, moves
 * and showing lead to scheduleCheck, which merges them into one checkNow on a later turn of the
 * event loop. That measures the hint and passes the numbers to checkTrigger, which switches to
 * loading and starts the load action. The owner closes the circle with setLoadingState.
 */
#include "UIKit/LoadMoreView.h"

#include "AppBasic/ThrottleTimer.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/KitStyles.h"
#include "UIKit/KitText.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>

// Accepts 0, 1 and 2; -1 or 3 gives nullopt instead of a value outside the enum.
std::optional<LoadingMoreStatus> loadingMoreStatusFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return LoadingMoreStatus(raw);
}

LoadMoreView::LoadMoreView(std::function<void()> runLoadingAction, QWidget *customLoadingMoreView, QWidget *parent)
    : QWidget(parent),
      m_runLoadingAction(std::move(runLoadingAction)),
      m_custom(customLoadingMoreView),
      m_uid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // Tall enough that the hint, centred, comes 30 points inside the list's bottom edge when the
    // list is scrolled to its end.
    setMinimumHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->addStretch(1);
    const auto makeLabel = [this] {
        auto *label = new QLabel(this);
        label->setFont(roundedSystemFont(13));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Color::appGray183());
        label->setPalette(p);
        return label;
    };
    m_hint = makeLabel();
    m_end = makeLabel();
    m_spinner = new ActivityIndicator(20, this);
    row->addWidget(m_hint);
    row->addWidget(m_end);
    row->addWidget(m_spinner);
    // Reparenting hands the custom view to this footer, which destroys it with its other children.
    if (m_custom) {
        m_custom->setParent(this);
        row->addWidget(m_custom);
    }
    row->addStretch(1);
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
    showState();
}

QString LoadMoreView::throttleIdentifier() const { return QStringLiteral("queue_list_more.") + m_uid; }

void LoadMoreView::retranslateUi()
{
    m_hint->setText(kitLocalized(QStringLiteral("上拉加载更多")));
    m_end->setText(kitLocalized(QStringLiteral("已加载全部")));
}

void LoadMoreView::attachTo(QAbstractScrollArea *list)
{
    if (m_list)
        m_list->viewport()->removeEventFilter(this);
    m_list = list;
    if (!list)
        return;
    // The viewport is what changes size when the visible area does, so it is watched and not the
    // list itself.
    list->viewport()->installEventFilter(this);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleCheck(); });
    // Added or removed rows change the range and can bring the footer into view without any
    // scrolling.
    connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scheduleCheck(); });
    scheduleCheck();
}

void LoadMoreView::setLoadingState(LoadingMoreStatus state)
{
    if (state == m_state)
        return;
    m_state = state;
    showState();
    Q_EMIT loadingStateChanged(state);
    // Back to waiting: a list still shorter than its view must load again without scrolling.
    if (state == LoadingMoreStatus::waitingMore)
        scheduleCheck();
}

void LoadMoreView::showState()
{
    const bool loading = m_state == LoadingMoreStatus::loading;
    m_hint->setVisible(m_state == LoadingMoreStatus::waitingMore);
    m_end->setVisible(m_state == LoadingMoreStatus::noMore);
    m_spinner->setVisible(loading && !m_custom);
    if (m_custom)
        m_custom->setVisible(loading);
}

bool LoadMoreView::checkTrigger(qreal hintTop, qreal visibleHeight)
{
    if (m_state != LoadingMoreStatus::waitingMore)
        return false;
    // With a visible height of 600 the limit is 570: a hint top of 571 does nothing, 570 starts
    // loading.
    if (hintTop > visibleHeight - triggerDistance)
        return false;
    // The state changes before the action is handed over, so further checks stop at the first test
    // until the owner sets waitingMore again.
    setLoadingState(LoadingMoreStatus::loading);
    // The guarded pointer turns null if the footer is destroyed before the closure runs, and the
    // action is then skipped.
    QPointer<LoadMoreView> self(this);
    ThrottleTimer::throttle(DispatchTimeInterval::milliseconds(throttleMs), throttleIdentifier(), nullptr, [self] {
        if (self && self->m_runLoadingAction)
            self->m_runLoadingAction();
    });
    return true;
}

void LoadMoreView::checkNow()
{
    // Cleared first, so that a check asked for while this one runs is queued and not lost.
    m_checkQueued = false;
    if (!m_list || m_state != LoadingMoreStatus::waitingMore || !m_hint->isVisible())
        return;
    QWidget *viewport = m_list->viewport();
    // Global positions work whether the footer sits inside the scrolled content or below the list.
    // The difference is the hint's top within the viewport, negative once it has passed the upper
    // edge.
    const qreal top = m_hint->mapToGlobal(QPoint(0, 0)).y() - viewport->mapToGlobal(QPoint(0, 0)).y();
    checkTrigger(top, viewport->height());
}

void LoadMoreView::scheduleCheck()
{
    // Geometry settles after the event that moved it; measure once the loop has turned.
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] { checkNow(); });
}

bool LoadMoreView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        scheduleCheck();
    return QWidget::eventFilter(watched, event);
}

void LoadMoreView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleCheck();
}

void LoadMoreView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleCheck();
}
