/*
 * Scrolls a row of pages by one number, the offset, from which each page's place is worked out
 * anew. Dragging, sideways scrolling and the glide animation all change it through setOffset(),
 * which lays the pages out again. When a drag or scroll ends, settle() picks a page and starts a
 * glide to it; the page is announced as the glide starts, so the offset may still be moving when
 * listeners run. Pages are made on first need and then kept, hidden while far away, until the
 * count shrinks or the sizes change.
 */
#include "UIKit/PagingStrip.h"

#include <QGraphicsBlurEffect>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kDragStart = 4;       // points a press moves before it is a drag
constexpr int kScrollSettleMs = 150;  // a sideways scroll at rest this long settles on a page
constexpr qreal kWheelNotch = 120;
} // namespace

PagingStrip::PagingStrip(PageMaker maker, QWidget *parent)
    : QWidget(parent), m_maker(std::move(maker)), m_glide(new QVariantAnimation(this))
{
    m_glide->setDuration(glideMs);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toReal()); });
    m_scrollSettle.setSingleShot(true);
    m_scrollSettle.setInterval(kScrollSettleMs);
    connect(&m_scrollSettle, &QTimer::timeout, this, [this] { settle(0); });
}

// Deletes the frames past the new end, and their content with them. Added positions start as null
// pointers, which frame() fills once they come near.
void PagingStrip::setCount(int count)
{
    count = std::max(0, count);
    for (int i = count; i < int(m_frames.size()); ++i)
        delete m_frames.at(i).data();
    m_frames.resize(count);
    m_blurs.resize(count);
    m_count = count;
    // A stopped animation has state 0. During a drag or a glide the offset is left alone so the
    // strip does not jump; the next drag move clamps to the new count anyway.
    if (!m_dragging && !m_glide->state())
        m_offset = m_snap.clampedOffset(m_offset, count);
    placePages();
}

// Relies on the page being the frame's first direct child widget, as frame() arranges it.
QWidget *PagingStrip::content(int index) const
{
    if (index < 0 || index >= int(m_frames.size()) || !m_frames.at(index))
        return nullptr;
    const QList<QWidget *> children = m_frames.at(index)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.first();
}

// Frames get a fixed size from the page length when they are made, so new sizes mean discarding
// them all and calling the maker again for the pages nearby.
void PagingStrip::setSnap(const PagerSnap &snap)
{
    m_snap = snap;
    for (const QPointer<QWidget> &f : std::as_const(m_frames))
        delete f.data();
    m_frames = QList<QPointer<QWidget>>(m_count);
    m_blurs = QList<QPointer<QGraphicsBlurEffect>>(m_count);
    placePages();
}

// In a strip 400 wide with the default sizes, page 1 at offset 0 has its centre at 300 and spans
// 260 to 340.
QRect PagingStrip::pageRect(int index) const
{
    const qreal centre = m_snap.pageCentre(index, m_offset, width());
    const qreal side = m_snap.pageLength;
    return QRectF(centre - side / 2, (height() - side) / 2, side, side).toAlignedRect();
}

int PagingStrip::pageAt(const QPoint &pos) const
{
    if (std::abs(pos.y() - height() / 2.0) > m_snap.pageLength / 2)
        return -1;
    return m_snap.pageAt(pos.x(), m_offset, width(), m_count);
}

void PagingStrip::moveTo(int index, bool animated)
{
    // An empty list is handled apart because std::clamp needs its upper bound, here -1, not to be
    // below the lower.
    const int target = m_count > 0 ? std::clamp(index, 0, m_count - 1) : 0;
    glideTo(m_snap.restingOffset(target), animated);
    Q_EMIT pageSettled(index);
}

// The index is kept even if that page is not made yet: frame() reads it when it creates the blur.
void PagingStrip::setSharpIndex(int index)
{
    m_sharp = index;
    for (int i = 0; i < int(m_blurs.size()); ++i) {
        if (m_blurs.at(i))
            m_blurs.at(i)->setEnabled(i != m_sharp);
    }
}

bool PagingStrip::isPageBlurred(int index) const
{
    return index != m_sharp;
}

// Does not clamp; callers pass an offset already held in range where that matters.
void PagingStrip::setOffset(qreal offset)
{
    m_offset = offset;
    placePages();
}

void PagingStrip::glideTo(qreal offset, bool animated)
{
    // Ends both the running glide and a pending scroll settle, so neither can pull the strip away
    // from the new target.
    m_glide->stop();
    m_scrollSettle.stop();
    // qFuzzyCompare is relative and unfit for values at zero, hence the 1 added to both sides. A
    // hidden strip jumps, as nobody would see the glide.
    if (!animated || !isVisible() || qFuzzyCompare(offset + 1, m_offset + 1)) {
        setOffset(offset);
        return;
    }
    m_glide->setStartValue(m_offset);
    m_glide->setEndValue(offset);
    m_glide->start();
}

void PagingStrip::settle(qreal velocity)
{
    if (m_count == 0) {
        glideTo(0, true);
        return;
    }
    const int target = m_snap.snapTarget(m_offset, velocity, m_count);
    glideTo(m_snap.restingOffset(target), true);
    Q_EMIT pageSettled(target);
}

// Returns the page's frame, making it on first use; the index must be within the lists. If the
// maker is empty or returns null, the frame stays without content and content() gives null.
QWidget *PagingStrip::frame(int index)
{
    if (m_frames.at(index))
        return m_frames.at(index);
    const int side = qRound(m_snap.pageLength);
    auto *frame = new QWidget(this);
    // Lets presses through to the strip, so a drag can start on top of a page.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A page of 80 gets a frame of 100, with 10 on each side for what it draws past its edge.
    frame->setFixedSize(side + 2 * pageMargin, side + 2 * pageMargin);
    auto *blur = new QGraphicsBlurEffect(frame);
    blur->setBlurRadius(blurRadius);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    blur->setEnabled(index != m_sharp);
    frame->setGraphicsEffect(blur);
    if (QWidget *page = m_maker ? m_maker(index, frame) : nullptr) {
        page->setParent(frame);
        page->setGeometry(pageMargin, pageMargin, side, side);
    }
    m_frames[index] = frame;
    m_blurs[index] = blur;
    return frame;
}

// Runs on each change of offset, size or count.
void PagingStrip::placePages()
{
    // Widened by one pitch on both sides, so a neighbour is made before it scrolls into sight.
    const QRect near = rect().adjusted(-qRound(m_snap.pitch()), 0, qRound(m_snap.pitch()), 0);
    for (int i = 0; i < m_count; ++i) {
        const QRect page = pageRect(i).adjusted(-pageMargin, -pageMargin, pageMargin, pageMargin);
        if (page.intersects(near)) {
            QWidget *f = frame(i);
            f->move(page.topLeft());
            f->show();
        } else if (m_frames.at(i)) {
            m_frames.at(i)->hide();
        }
    }
}

void PagingStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePages();
}

void PagingStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press catches a gliding strip where it is, and the drag starts from that offset.
    m_glide->stop();
    m_pressed = true;
    m_dragging = false;
    m_pressX = m_lastX = event->position().x();
    m_pressOffset = m_offset;
    m_velocity = 0;
    m_moveClock.start();
    event->accept();
}

void PagingStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const qreal x = event->position().x();
    if (!m_dragging && std::abs(x - m_pressX) < kDragStart)
        return;
    m_dragging = true;
    // At least 1 ms, since two moves within the same millisecond would otherwise divide by zero.
    const qreal dt = std::max<qint64>(1, m_moveClock.restart()) / 1000.0;
    // The offset grows as the pointer goes left, hence the sign: from 100 to 90 in 10 ms is 1000
    // points per second.
    m_velocity = -(x - m_lastX) / dt;
    m_lastX = x;
    // Measured from the press rather than added up move by move, so clamping at an end leaves no
    // accumulated error.
    setOffset(m_snap.clampedOffset(m_pressOffset - (x - m_pressX), m_count));
    event->accept();
}

void PagingStrip::mouseReleaseEvent(QMouseEvent *event)
{
    const bool dragged = m_dragging;
    m_pressed = m_dragging = false;
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!dragged)
        return;
    // A pointer held still before letting go has no speed left.
    if (m_moveClock.elapsed() > 80)
        m_velocity = 0;
    settle(m_velocity);
}

void PagingStrip::wheelEvent(QWheelEvent *event)
{
    if (m_count == 0) {
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas win where the device gives them; the angle is used only without them.
    const bool sideways = !pixels.isNull() ? std::abs(pixels.x()) > std::abs(pixels.y())
                                           : std::abs(angle.x()) > std::abs(angle.y());
    if (sideways) {
        // Follows the fingers, then settles once the scrolling stops.
        m_glide->stop();
        // Without pixels, an angle of 60 is half a notch and moves half a pitch: 50 points with
        // the default sizes.
        const qreal delta = !pixels.isNull() ? pixels.x() : angle.x() / kWheelNotch * m_snap.pitch();
        setOffset(m_snap.clampedOffset(m_offset - delta, m_count));
        // Each event restarts the timer, so the strip settles only after the last one.
        m_scrollSettle.start();
    } else if (pixels.isNull() && angle.y() != 0) {
        // A mouse wheel turns one page a notch.
        const int resting = int(std::lround(m_offset / m_snap.pitch()));
        const int target = std::clamp(resting + (angle.y() < 0 ? 1 : -1), 0, m_count - 1);
        glideTo(m_snap.restingOffset(target), true);
        Q_EMIT pageSettled(target);
    } else {
        // Left unaccepted, so a scrolling parent can take a vertical pixel scroll.
        event->ignore();
        return;
    }
    event->accept();
}
