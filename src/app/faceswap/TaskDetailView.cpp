/*
 * Builds the widgets of the page once and afterwards refills them for whichever task is shown. The
 * constructor, setTask() and the reply of loadTaskInfo() all pass through showTask(), which hands
 * the record to the parts, picks stamp or state bar and ends in sizeResult(). The result card gets
 * its size from three sides: a new task, a new page width, and the picture's proportions, which
 * arrive later by signal. The refresh starts at the first real show event and runs as a coroutine
 * that the page may not outlive.
 */
#include "app/faceswap/TaskDetailView.h"

#include "UIKit/CachedShadow.h"
#include "UIKit/Color.h"
#include "UIKit/GradientSymbol.h"
#include "UIKit/KitStyles.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/FluidGradientView.h"
#include "app/faceswap/SaveImageBar.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskArtwork.h"
#include "app/faceswap/TaskPictures.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kPadding = 16;
constexpr int kPairSpacing = 8;
constexpr qreal kCardShadowBlur = 20;
constexpr qreal kCardShadowDrop = 6;

// The stamp of a finished task, enlarged about its centre.
class StampView : public QWidget
{
public:
    StampView(qreal scale, QWidget *parent) : QWidget(parent), m_scale(scale)
    {
        // The side is fixed here and the stamp is painted to fill it, so a layout cannot stretch
        // or squeeze it.
        const int side = qRound(TaskArtwork::stampSide * scale);
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(QRectF(rect()), TaskArtwork::successStamp(size(), devicePixelRatioF()));
    }

private:
    qreal m_scale;
};

} // namespace

// The result picture in a white-ringed card with a shadow, the save bar over its lower edge.
class TaskDetailView::ResultCard : public QWidget
{
public:
    // The shadow, the ring and the picture are given the same cardRadius; change one alone and
    // their corners no longer coincide.
    explicit ResultCard(QWidget *parent)
        : QWidget(parent),
          picture(new BigRoundedImage(this)),
          bar(new SaveImageBar(this)),
          m_shadow(QColor(0, 0, 0, int(255 * 0.3)), kCardShadowBlur, QPointF(0, kCardShadowDrop), cardRadius),
          m_outline(new Outline(this))
    {
        picture->setCornerRadius(cardRadius);
        picture->setFollowsPictureAspect(true);
        bar->setBottomCornerRadius(cardRadius);
    }

    // The room the shadow needs on each side, rounded up to whole pixels so that its soft edge is
    // not cut off. pictureRect() takes this room away and setPictureSize() adds it, so the two
    // must keep using the same margins.
    QMargins shadowRoom() const
    {
        const QMarginsF reach = m_shadow.reach();
        return QMargins(qCeil(reach.left()), qCeil(reach.top()), qCeil(reach.right()), qCeil(reach.bottom()));
    }
    QRect pictureRect() const { return rect() - shadowRoom(); }
    void setPictureSize(QSize size) { setFixedSize(size.grownBy(shadowRoom())); }

    BigRoundedImage *picture;
    SaveImageBar *bar;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QRect inner = pictureRect();
        picture->setGeometry(inner);
        // QRect::bottom() is top + height - 1, hence the + 1. With a top of 10 and a height of
        // 100, bottom() is 109 and the bar ends flush with the picture's edge at 110.
        bar->setGeometry(inner.left(), inner.bottom() + 1 - SaveImageBar::barHeight, inner.width(), SaveImageBar::barHeight);
        m_outline->setGeometry(inner);
        // The ring has to lie over both picture and bar. It covers them fully, which is why it
        // lets mouse events through to the bar's buttons.
        m_outline->raise();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_shadow.paint(p, pictureRect(), devicePixelRatioF());
    }

private:
    class Outline : public QWidget
    {
    public:
        explicit Outline(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            paintCardOutline(p, rect(), Qt::white, cardRadius, cardLineWidth);
        }
    };

    CachedShadow m_shadow;
    Outline *m_outline;
};

TaskDetailView::TaskDetailView(const FaceTask &task, QWidget *parent)
    : TaskDetailView(task, CreateTaskViewModel::shared(), parent)
{
}

// The view model is kept by reference, so it has to outlive the page. Connections are made before
// showTask() at the end, so signals sent while the first task is filled in are not missed.
TaskDetailView::TaskDetailView(const FaceTask &task, CreateTaskViewModel &model, QWidget *parent)
    : QWidget(parent), m_task(task), m_model(model)
{
    setObjectName(QStringLiteral("TaskDetailView"));
    // Created before the scroll area and therefore stacked beneath it; both are given the whole
    // page in resizeEvent().
    m_background = new FluidGradientView({Color::appForestGreen(), Color::appThemeColor(), Color::appSlate()}, 1.0, this);
    m_background->setScale(backgroundScale);
    m_background->setFrameInterval(FluidGradientView::backgroundFrameMs);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport, scroll area and content must all stay unfilled, since a single filled layer would
    // hide the moving colours.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(stackSpacing);

    m_card = new ResultCard(content);
    m_picture = m_card->picture;
    m_saveBar = m_card->bar;
    stack->addWidget(m_card, 0, Qt::AlignHCenter);
    // The proportions become known some time after the address is set; until then the card is
    // square.
    connect(m_picture, &BigRoundedImage::pictureAspectChanged, this, &TaskDetailView::sizeResult);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(0);
    m_source = new SmallRoundImage(thumbnailLength, LinearGradient::appOrangeGlow(), 2.5, content);
    m_target = new SmallRoundImage(thumbnailLength, LinearGradient::appRedPinkGold(), 2.5, content);
    // A thumbnail carries shadowMargin of empty room around its disc. Taking that off leaves 8 +
    // 40 = 48 pixels between the visible disc and the chevron.
    const int gap = kPairSpacing + chevronPadding - SmallRoundImage::shadowMargin;
    pair->addStretch(1);
    pair->addWidget(m_source);
    pair->addSpacing(gap);
    pair->addWidget(new GradientSymbol(QStringLiteral("chevron.right.2"), chevronSide, LinearGradient::appRedPinkGold(), content));
    pair->addSpacing(gap);
    pair->addWidget(m_target);
    pair->addStretch(1);
    stack->addLayout(pair);

    m_clock = new ClockAndTimeView(content);
    stack->addWidget(m_clock, 0, Qt::AlignHCenter);
    connect(m_clock, &ClockAndTimeView::taskCompletedChanged, this, [this](bool done) { m_isSuccess = done; });

    m_stamp = new StampView(stampScale, content);
    stack->addWidget(m_stamp, 0, Qt::AlignHCenter);
    // The bar sits in a row of its own so that its side margins are hidden together with it.
    m_statusRow = new QWidget(content);
    auto *statusLine = new QHBoxLayout(m_statusRow);
    statusLine->setContentsMargins(kPadding, 0, kPadding, 0);
    m_statusBar = new StatusFluidGradientBar(FaceTaskStatus::processing, m_statusRow);
    statusLine->addWidget(m_statusBar);
    stack->addWidget(m_statusRow);

    m_created = new CreateTimeLabel(content);
    stack->addWidget(m_created, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turned it on; the colours lie behind

    showTask(task);
}

// A page 1000 wide gives 700, cut to 400; one of 500 gives 350; one of 100 gives 70, raised to 80.
qreal TaskDetailView::resultWidth(qreal pageWidth) { return std::max(std::min(pageWidth * 0.7, 400.0), 80.0); }

// Fills every part from the record, including those hidden for this task, so nothing of the
// previous task is left when the page is reused.
void TaskDetailView::showTask(const FaceTask &task)
{
    m_task = task;
    m_picture->setImageURL(task.OutputURL);
    m_saveBar->setTarget(task.OutputURL, task.ID);
    m_source->setImageURL(task.Source);
    m_target->setImageURL(task.TargetURL);
    m_clock->setTask(task);
    const std::optional<FaceTaskStatus> status = task.TaskStatus;
    // Stamp and state row exclude each other, and a task without a state shows neither. The bar is
    // left alone for such tasks, as it has no state to be given.
    m_stamp->setVisible(status == FaceTaskStatus::success);
    m_statusRow->setVisible(status && *status != FaceTaskStatus::success);
    if (status && *status != FaceTaskStatus::success)
        m_statusBar->setStatus(*status);
    m_created->setVisible(!task.isProcessing());
    m_created->setDate(task.CreatedTime);
    sizeResult();
}

// Without a result address the card is 400 high at any width. With one, the height follows the
// picture once its proportions are known and equals the width before that: on a page 1000 wide, a
// picture half as high again as wide goes from 400 x 400 to 400 x 600.
void TaskDetailView::sizeResult()
{
    const int width = qRound(resultWidth(this->width()));
    int height = missingResultHeight;
    if (m_task.OutputURL)
        height = m_picture->hasHeightForWidth() ? m_picture->heightForWidth(width) : width;
    m_card->setPictureSize(QSize(width, height));
}

void TaskDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_scroll->setGeometry(rect());
    sizeResult();
}

void TaskDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Once per page: a window coming back from the taskbar is no new showing.
    if (event->spontaneous() || m_loadStarted)
        return;
    // Set before the call, so a second show event during the wait starts no second request.
    m_loadStarted = true;
    loadTaskInfo();
}

// The page can be deleted while the reply is awaited, so after co_await no member may be touched
// until the guarded pointer has been checked. Without a fresh record the page keeps showing the
// one it has.
QCoro::Task<> TaskDetailView::loadTaskInfo()
{
    const QPointer<TaskDetailView> self(this);
    auto call = m_model.fetchTaskInfo(m_task.ID);
    const std::optional<FaceTask> fresh = co_await call;
    if (!self || !fresh)
        co_return;
    showTask(*fresh);
}
