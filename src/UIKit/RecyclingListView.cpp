/*
 * Shows a long list through a few row widgets that move between a map of bound rows and a pool of
 * hidden ones. layoutRows() does this work, reading the scroll bar's value to find which rows are
 * in view. Changes to sizes, count or footer therefore update the scroll bar first and lay out
 * afterwards. Scrolling comes back through scrollContentsBy(), and clicks and keys meet in
 * choose(), which makes the row current, scrolls to it and reports it.
 */
#include "UIKit/RecyclingListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int kWheelStep = 40;
} // namespace

// Both functions must be callable: layoutRows() calls them without a check.
RecyclingListView::RecyclingListView(RowFactory factory, RowBinder binder, QWidget *parent)
    : QAbstractScrollArea(parent), m_factory(std::move(factory)), m_binder(std::move(binder))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kWheelStep);
    updateScrollBar();
}

void RecyclingListView::setRowHeight(int height)
{
    // A height of at least 1, with a spacing never below 0, keeps the pitch above zero for the
    // divisions by it.
    m_rowHeight = std::max(1, height);
    updateScrollBar();
    layoutRows(false);
}

void RecyclingListView::setRowSpacing(int spacing)
{
    m_spacing = std::max(0, spacing);
    updateScrollBar();
    layoutRows(false);
}

void RecyclingListView::setFooter(QWidget *footer)
{
    if (m_footer)
        m_footer->deleteLater();
    m_footer = footer;
    if (footer) {
        footer->setParent(viewport());
        footer->show();
    }
    updateScrollBar();
    layoutRows(false);
}

void RecyclingListView::setRowCount(int count)
{
    // Set before the scroll bar is updated: a shorter range can move the bar and lay out rows at
    // once, and the binder must not get an index past the new end.
    m_count = std::max(0, count);
    // A current row past the end is dropped, not moved to the last row.
    if (m_current >= m_count)
        m_current = -1;
    updateScrollBar();
    layoutRows(true);
}

void RecyclingListView::rebindRows() { layoutRows(true); }

QList<int> RecyclingListView::rowsOnScreen() const
{
    // The hash gives its keys in no set order.
    QList<int> rows = m_bound.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int RecyclingListView::footerHeight() const
{
    if (!m_footer)
        return 0;
    return std::clamp(m_footer->sizeHint().height(), m_footer->minimumHeight(), m_footer->maximumHeight());
}

// The gap after the last row counts only when a footer follows. Three rows of 44 with spacing 6
// take 3 × 50 - 6 = 144; a footer of 30 makes it 144 + 6 + 30 = 180.
int RecyclingListView::contentHeight() const
{
    int height = m_count > 0 ? m_count * pitch() - m_spacing : 0;
    if (m_footer)
        height += (m_count > 0 ? m_spacing : 0) + footerHeight();
    return height;
}

// With rows of 44 and spacing 6, content position 97 falls in slot 1 at 47 from its top, which is
// in the gap: -1.
int RecyclingListView::rowAt(int viewportY) const
{
    const int y = viewportY + verticalScrollBar()->value();
    if (y < 0)
        return -1;
    const int index = y / pitch();
    if (index >= m_count || y - index * pitch() >= m_rowHeight)
        return -1; // past the end, or in the gap below a row
    return index;
}

QRect RecyclingListView::rowRect(int index) const
{
    return QRect(0, index * pitch() - verticalScrollBar()->value(), viewport()->width(), m_rowHeight);
}

// Moving the bar lays out the rows through scrollContentsBy(), so the row has its widget on return
// if the viewport has any height.
void RecyclingListView::scrollToRow(int index)
{
    if (index < 0 || index >= m_count)
        return;
    const int top = index * pitch();
    const int bottom = top + m_rowHeight;
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void RecyclingListView::setCurrentRow(int index) { m_current = index >= 0 && index < m_count ? index : -1; }

void RecyclingListView::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(std::max(1, page));
    // Content of 180 in a viewport of 100 scrolls from 0 to 80; content that fits gives the range
    // 0 to 0.
    bar->setRange(0, std::max(0, contentHeight() - page));
}

// Finds the rows in view, releases the others, then fills the gaps. Releasing comes first so that
// the second loop can reuse those widgets instead of making new ones. With no rows or no height,
// last stays -1: all bound rows go to the pool and the second loop does nothing.
void RecyclingListView::layoutRows(bool rebindAll)
{
    const int offset = verticalScrollBar()->value();
    const int width = viewport()->width();
    const int height = viewport()->height();
    int first = 0;
    int last = -1;
    if (m_count > 0 && height > 0) {
        first = std::clamp(offset / pitch(), 0, m_count - 1);
        // The 1 taken off keeps out a row that starts just at the bottom edge: offset 0, height
        // 100 and pitch 50 give 99 / 50 = 1, so rows 0 and 1.
        last = std::clamp((offset + height - 1) / pitch(), 0, m_count - 1);
    }
    // Rows that left the view go back to the pool, hidden, so they stop drawing and ticking.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it.key() < first || it.key() > last) {
            it.value()->hide();
            m_pool.append(it.value());
            it = m_bound.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        QWidget *row = m_bound.value(index);
        const bool fresh = row == nullptr;
        if (fresh) {
            row = m_pool.isEmpty() ? m_factory(viewport()) : m_pool.takeLast();
            m_bound.insert(index, row);
        }
        // A pooled widget still holds its former record, so the binder must set everything that
        // differs between rows. It runs before show(), so the old record is not seen.
        if (fresh || rebindAll)
            m_binder(row, index);
        row->setGeometry(0, index * pitch() - offset, width, m_rowHeight);
        if (fresh)
            row->show();
    }
    if (m_footer) {
        const int top = m_count > 0 ? m_count * pitch() - offset : -offset;
        m_footer->setGeometry(0, top, width, footerHeight());
    }
}

// QWidget::scroll() moves the child widgets too, so it comes before the layout, which then sets
// their exact places and binds only the rows that came in.
void RecyclingListView::scrollContentsBy(int, int dy)
{
    // Moves the rows and copies what stays on screen; only the strip that comes in is painted.
    viewport()->scroll(0, dy);
    layoutRows(false);
}

void RecyclingListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    layoutRows(false);
}

bool RecyclingListView::viewportEvent(QEvent *event)
{
    // A footer that changes its height moves nothing else; follow it.
    if (event->type() == QEvent::LayoutRequest) {
        updateScrollBar();
        layoutRows(false);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Only remembers the row; the choice is made on release, and only over the same row. A press in a
// gap stores -1 and chooses nothing.
void RecyclingListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressedRow = rowAt(event->position().toPoint().y());
    event->accept();
}

void RecyclingListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (pressed >= 0 && rowAt(event->position().toPoint().y()) == pressed)
        choose(pressed);
}

// With no current row, Down and Up both start at row 0. Stepping past either end gives -1 or the
// row count, which the range check at the end drops, though the key still counts as handled.
void RecyclingListView::keyPressEvent(QKeyEvent *event)
{
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Down:
        next = m_current < 0 ? 0 : m_current + 1;
        break;
    case Qt::Key_Up:
        next = m_current < 0 ? 0 : m_current - 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = m_count - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        next = m_current;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (next >= 0 && next < m_count)
        choose(next);
}

// The current row is set before the signal, so a slot can override it with setCurrentRow().
void RecyclingListView::choose(int index)
{
    m_current = index;
    scrollToRow(index);
    Q_EMIT rowActivated(index);
}
