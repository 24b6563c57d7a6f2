/*
 * Lays out tab labels in a row and paints a bar under the active one. A left-button release on a
 * label reaches eventFilter, which calls setActiveIdx; that picks the new target and either slides
 * the bar through the animated underline property or sets it at once. Resizing queues a pass that
 * records the tab frames and moves the bar to the new geometry. Positions are taken in the
 * header's own coordinates.
 */
#include "UIKit/GridViewHeader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

QHash<QString, QRectF> &recordedFrames()
{
    static QHash<QString, QRectF> frames;
    return frames;
}

void recordFrame(const QString &id, const QRectF &frame) { recordedFrames().insert(id, frame); }

GridViewHeader::GridViewHeader(QStringList titles, int activeIdx, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    for (int i = 0; i < titles.size(); ++i) {
        if (i > 0)
            row->addStretch(1);
        auto *label = new QLabel(titles.at(i), this);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_tabs.append(label);
        row->addWidget(label);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Setting the row layout on this host makes it the labels' parent, which is why tab positions
    // are mapped with mapTo(this) and not read from the labels' own geometry.
    auto *rowHost = new QWidget(this);
    rowHost->setFixedHeight(50);
    rowHost->setLayout(row);
    column->addWidget(rowHost);
    column->addSpacing(2);
    // An index of 7 with four tabs becomes 3. The empty case is kept apart because clamping needs
    // an upper bound that is not below the lower one.
    m_active = m_tabs.isEmpty() ? 0 : std::clamp(activeIdx, 0, int(m_tabs.size()) - 1);
    m_animation = new QPropertyAnimation(this, "underline", this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
}

QLabel *GridViewHeader::tab(int index) const { return m_tabs.value(index); }

QList<QRectF> GridViewHeader::bindedWidths() const
{
    QList<QRectF> frames;
    for (QLabel *t : m_tabs)
        frames.append(QRectF(t->mapTo(this, QPoint(0, 0)), QSizeF(t->size())));
    return frames;
}

QRect GridViewHeader::underlineTarget() const
{
    if (m_tabs.isEmpty())
        return {};
    QLabel *t = m_tabs.at(m_active);
    const QPoint origin = t->mapTo(this, QPoint(0, 0));
    // The bar takes the 2 pixels left free below the row: a tab at x 120, 60 wide, in a header 52
    // high gives a bar at (120, 50), 60 by 2.
    return QRect(origin.x(), height() - 2, t->width(), 2);
}

void GridViewHeader::setUnderline(const QRect &rect)
{
    m_underline = rect;
    update();
}

void GridViewHeader::setActiveIdx(int index)
{
    if (m_tabs.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_tabs.size()) - 1);
    if (index == m_active)
        return;
    m_active = index;
    // Stopping leaves m_underline where the slide had got to, so a tap in mid-slide carries on
    // from there and does not jump.
    m_animation->stop();
    if (isVisible() && !m_underline.isEmpty()) {
        m_animation->setStartValue(m_underline);
        m_animation->setEndValue(underlineTarget());
        m_animation->start();
    } else {
        setUnderline(underlineTarget()); // not laid out yet: nothing to slide from
    }
    Q_EMIT activeIdxChanged(index);
}

void GridViewHeader::reportFrames()
{
    const QList<QRectF> frames = bindedWidths();
    // Frames are filed under the tab's title, so two tabs with the same title share one entry and
    // the later tab's frame stays.
    for (int i = 0; i < m_tabs.size(); ++i)
        recordFrame(m_tabs.at(i)->text(), frames.at(i));
}

void GridViewHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Tab widths change with the layout: follow them without animating.
    QTimer::singleShot(0, this, [this] {
        reportFrames();
        // A running slide keeps its progress and gets a new end; setting the bar directly would be
        // overwritten by the next animation step.
        if (m_animation->state() == QAbstractAnimation::Running)
            m_animation->setEndValue(underlineTarget());
        else
            setUnderline(underlineTarget());
    });
}

bool GridViewHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // An object that is not a label casts to null, which is not in the list and gives -1. The
        // event is not consumed here; the base class decides.
        const int index = m_tabs.indexOf(qobject_cast<QLabel *>(watched));
        if (index >= 0 && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            setActiveIdx(index);
    }
    return QWidget::eventFilter(watched, event);
}

void GridViewHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(m_underline, palette().color(QPalette::WindowText));
}
