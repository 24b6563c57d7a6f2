/*
 * Shows one task as a stack: a shadow painted by the card, the result picture, a frosted panel of
 * details along its lower edge, and an overlay for stamp and selection ring. One rectangle,
 * stackRect, places them all. setTask hands the task to the parts, picks which of them are visible
 * and then lays them out again, since the panel's height follows its content. The clock reports
 * when its task completes, which tightens the panel's spacing and triggers the same layout.
 */
#include "app/faceswap/TaskCard.h"

#include "UIKit/Color.h"
#include "UIKit/GradientSymbol.h"
#include "UIKit/KitStyles.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskArtwork.h"
#include "app/faceswap/TaskPictures.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Room around the picture for the card's shadow (black 36 %, blur 15, 5 down).
constexpr int kSideInset = 14;
constexpr int kTopInset = 6;
// Below the picture there is room for the part of the stamp that hangs over its edge.
constexpr int kBottomInset = 26;
constexpr int kPanelPadding = 12;
constexpr int kPanelSpacing = 10;
constexpr int kCompletedPanelSpacing = 1;
constexpr int kPairSpacing = 8;
constexpr int kArrowPadding = 10;
constexpr qreal kSelectionRing = 3;
// The frosted panel's soft upper edge stands for the blur that spreads it beyond its content.
constexpr qreal kPanelFeather = 22;

} // namespace

// The frosted band over the picture's lower part, drawn once per size and palette: the moving
// state bar on it repaints it many times a second.
class TaskCard::Panel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        const bool dark = Color::isDarkAppearance();
        QColor fill = palette().color(QPalette::Window);
        fill = dark ? fill.lighter(115) : fill.darker(104);
        fill.setAlphaF(0.78f);
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        // The band is rebuilt when the pixel size, the fill colour or the screen's ratio changes.
        // The fill is derived from the palette on each paint, so a switch between light and dark
        // is noticed here without a separate signal.
        if (m_band.size() != pixels || m_bandColor != fill || m_band.devicePixelRatio() != ratio) {
            m_bandColor = fill;
            m_band = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_band.setDevicePixelRatio(ratio);
            m_band.fill(Qt::transparent);
            QPainter p(&m_band);
            p.setRenderHint(QPainter::Antialiasing);
            // The picture's lower corners are the panel's.
            p.setClipPath(roundedRectPath(QRectF(0, -cornerRadius, width(), height() + cornerRadius), cornerRadius));
            QColor clear = fill;
            clear.setAlpha(0);
            // The fade takes the top 22 points, or the whole height of a lower panel; beneath it
            // the gradient continues in its last colour, the full fill.
            QLinearGradient band(QPointF(0, 0), QPointF(0, std::min<qreal>(kPanelFeather, height())));
            band.setColorAt(0, clear);
            band.setColorAt(1, fill);
            p.fillRect(rect(), band);
        }
        QPainter p(this);
        p.drawImage(QPointF(0, 0), m_band);
    }

private:
    QImage m_band;
    QColor m_bandColor;
};

// Above everything: the stamp and the selection ring.
class TaskCard::Overlay : public QWidget
{
public:
    explicit Overlay(TaskCard *card) : QWidget(card), m_card(card)
    {
        // The overlay covers the whole card, so without this it would take the clicks meant for
        // the card and its parts.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF stack = m_card->stackRect();
        if (m_card->showsStamp()) {
            const QSize side(TaskArtwork::stampSide, TaskArtwork::stampSide);
            // The unscaled frame begins 56 - 18 = 38 above the stack's lower edge and hangs 18
            // below it. The stamp is drawn here and not in the picture because a child widget
            // would clip that part.
            const QRectF frame(QPointF(stack.left() + 1, stack.bottom() - side.height() + 18), QSizeF(side));
            p.save();
            // The origin moves to the stamp's centre first, so that rotation and scale turn and
            // grow it in place.
            p.translate(frame.center());
            p.rotate(stampRotation);
            p.scale(stampScale, stampScale);
            // The artwork is requested at the screen's ratio times the stamp's scale, so enlarging
            // it does not blur it.
            p.drawImage(QRectF(QPointF(-side.width() / 2.0, -side.height() / 2.0), QSizeF(side)),
                        TaskArtwork::successStamp(side, devicePixelRatioF() * stampScale));
            p.restore();
        }
        if (m_card->isSelected()) {
            // Inset and corner radius shrink by the same half pen width, which keeps the ring's
            // outer edge on the picture's rounded outline.
            const qreal half = kSelectionRing / 2;
            p.setPen(QPen(Color::appThemeColor(), kSelectionRing));
            p.setBrush(Qt::NoBrush);
            p.drawPath(roundedRectPath(stack.adjusted(half, half, -half, -half), cornerRadius - half));
        }
    }

private:
    TaskCard *m_card;
};

TaskCard::TaskCard(QWidget *parent)
    : QWidget(parent),
      m_shadow(QColor(0, 0, 0, int(255 * 0.36)), 15, QPointF(0, 5), cornerRadius),
      m_picture(new BigRoundedImage(this)),
      m_panel(new Panel(this))
{
    m_picture->setCornerRadius(cornerRadius);

    m_source = new SmallRoundImage(thumbnailLength, LinearGradient::appCyanTealGreen(), 2.5, m_panel);
    m_target = new SmallRoundImage(thumbnailLength, LinearGradient::appCyanTealGreen(), 2.5, m_panel);
    auto *arrow = new GradientSymbol(QStringLiteral("chevron.right.2"), arrowSide, LinearGradient::appCyanTealGreen(), m_panel);
    m_clock = new ClockAndTimeView(m_panel);
    m_statusBar = new StatusFluidGradientBar(FaceTaskStatus::processing, m_panel);
    m_clearBar = new QWidget(m_panel);
    m_clearBar->setFixedHeight(clearBarHeight);
    m_clearBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_created = new CreateTimeLabel(m_panel);

    m_panelColumn = new QVBoxLayout(m_panel);
    m_panelColumn->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    m_panelColumn->setSpacing(kPanelSpacing);
    auto *first = new QHBoxLayout;
    auto *pair = new QHBoxLayout;
    // The thumbnails keep room for their shadows, which counts towards the gaps.
    const int gap = kPairSpacing + kArrowPadding - SmallRoundImage::shadowMargin;
    pair->setSpacing(0);
    pair->addWidget(m_source);
    pair->addSpacing(gap);
    pair->addWidget(arrow);
    pair->addSpacing(gap);
    pair->addWidget(m_target);
    first->addLayout(pair);
    first->addStretch(1);
    first->addWidget(m_clock);
    auto *second = new QHBoxLayout;
    second->addWidget(m_statusBar);
    second->addWidget(m_clearBar);
    // The flexible space between the state and the date, for a task that has no state.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    second->addItem(m_gap);
    second->addWidget(m_created);
    m_panelColumn->addLayout(first);
    m_panelColumn->addLayout(second);

    // Created before the first setTask, which already positions and repaints the overlay.
    m_overlay = new Overlay(this);
    connect(m_clock, &ClockAndTimeView::taskCompletedChanged, this, [this](bool completed) {
        m_completed = completed;
        applyCompletion();
    });
    // An empty task brings visibility, spacer and geometry into a consistent state; it comes last
    // because setTask touches all the parts made above.
    setTask(FaceTask{});
}

void TaskCard::setTask(const FaceTask &task)
{
    // A card given another task (the list reuses cards) starts with its own flag, as a new one.
    if (task.ID != m_task.ID && m_completed)
        resetTaskCompleted();
    // Stored after the comparison above, which needs the previous ID, and before the overlay is
    // repainted, since showsStamp reads it.
    m_task = task;
    m_picture->setImageURL(task.OutputURL);
    m_source->setImageURL(task.Source);
    m_target->setImageURL(task.TargetURL);
    m_clock->setTask(task);
    const std::optional<FaceTaskStatus> status = task.TaskStatus;
    // A task without a status shows neither bar, a successful one the clear bar, any other the
    // status bar.
    m_statusBar->setVisible(status && *status != FaceTaskStatus::success);
    if (status && *status != FaceTaskStatus::success)
        m_statusBar->setStatus(*status);
    m_clearBar->setVisible(status == FaceTaskStatus::success);
    // With a status the spacer is pinned to zero width and leaves the row to the bars. Without one
    // both bars are hidden, so it expands and pushes the date to the trailing end.
    m_gap->changeSize(0, 0, status ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A spacer does not tell its layout about changeSize; without this the old measurements could
    // still be used.
    m_panelColumn->invalidate();
    m_created->setVisible(!task.isProcessing());
    m_created->setDate(task.CreatedTime);
    // Runs after the visibility changes, because hidden widgets do not count in the column's size
    // hint.
    layoutParts();
    m_overlay->update();
}

void TaskCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_overlay->update();
}

void TaskCard::resetTaskCompleted()
{
    // The flag and spacing are also reset directly below, so the result does not depend on the
    // clock emitting its signal.
    m_clock->setTaskCompleted(false);
    m_completed = false;
    applyCompletion();
}

void TaskCard::applyCompletion()
{
    // The spacing is part of the column's size hint, so the panel has to be measured and placed
    // again.
    m_panelColumn->setSpacing(m_completed ? kCompletedPanelSpacing : kPanelSpacing);
    layoutParts();
}

bool TaskCard::showsStamp() const { return m_task.TaskStatus == FaceTaskStatus::success; }

QRect TaskCard::stackRect() const
{
    const QRect inner = rect().adjusted(kSideInset, kTopInset, -kSideInset, -kBottomInset);
    const int height = std::min(inner.height(), pictureMaxHeight);
    // Room beyond the maximum height is split evenly: with 40 to spare, the stack starts 20 below
    // the top inset.
    return QRect(inner.left(), inner.top() + (inner.height() - height) / 2, inner.width(), height);
}

void TaskCard::layoutParts()
{
    const QRect stack = stackRect();
    m_picture->setGeometry(stack);
    // The panel takes the height its content asks for, but no more than the picture has.
    const int panelHeight = std::min(stack.height(), m_panelColumn->sizeHint().height());
    // QRect::bottom is the last row inside, hence the + 1: a stack from 6 with height 200 has
    // bottom 205, and a panel of 80 starts at 206 - 80 = 126.
    m_panel->setGeometry(stack.left(), stack.bottom() + 1 - panelHeight, stack.width(), panelHeight);
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

void TaskCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void TaskCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painted by the card itself, so it lies under the child widgets and shows in the insets that
    // stackRect leaves free.
    m_shadow.paint(p, stackRect(), devicePixelRatioF());
}

QWidget *TaskCard::panel() const { return m_panel; }
