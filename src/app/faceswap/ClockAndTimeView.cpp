/*
 * Turns one task record into a line of text beside a drawn clock: the elapsed time while the task
 * is processing, its duration otherwise. A new task and the show and hide events all end in
 * followClock(), which joins or leaves the shared clock so that ticks arrive only for a processing
 * task on screen. Each tick rebuilds the elapsed text and stores it, and the label is filled from
 * that stored text or from the duration.
 */
#include "app/faceswap/ClockAndTimeView.h"

#include "AppBasic/DateUtilities.h"
#include "UIKit/Color.h"
#include "UIKit/GradientText.h"
#include "UIKit/SharedClock.h"
#include "app/faceswap/TaskArtwork.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>

class ClockAndTimeView::Face : public QWidget
{
public:
    explicit Face(QWidget *parent) : QWidget(parent) { setFixedSize(iconSide, iconSide); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(QPointF(0, 0), TaskArtwork::wallClock(size(), devicePixelRatioF()));
    }
};

namespace {

QFont clockFont(int size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(size);
    font.setBold(true);
    return font;
}

} // namespace

ClockAndTimeView::ClockAndTimeView(QWidget *parent)
    : QWidget(parent), m_face(new Face(this)), m_text(new GradientText(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_face, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_text->setGradient(LinearGradient::appRedPinkGold());
    m_text->setFont(clockFont(fontSize));
    // Keeps its width beside the flexible space; the pictures give way first.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The stored elapsed text is in the language it was built in, so it has to be built again. A
    // duration is formatted afresh by text(), so showing it once more is enough.
    retranslateOnLanguageChange(this, [this] {
        if (m_task.isProcessing() && !m_elapsedTime.isEmpty())
            updateElapsedTime();
        else
            showText();
    });
}

void ClockAndTimeView::setTask(const FaceTask &task)
{
    const bool sameRun = task.ID == m_task.ID && task.isProcessing() && m_task.isProcessing();
    // Stored before setVisible(), whose show or hide event can run followClock() at once and reads
    // the task from here.
    m_task = task;
    if (!sameRun)
        m_elapsedTime.clear();
    setVisible(task.TaskStatus != FaceTaskStatus::fail);
    showText();
    followClock();
}

void ClockAndTimeView::setTaskCompleted(bool completed)
{
    if (completed == m_completed)
        return;
    m_completed = completed;
    m_text->setFont(clockFont(completed ? completedFontSize : fontSize));
    Q_EMIT taskCompletedChanged(completed);
}

QString ClockAndTimeView::durationText(const std::optional<double> &seconds)
{
    // A missing duration reads as 0.00. The number is formatted with a dot whatever the language,
    // so 12.5 gives "12.50" before the seconds word.
    return QString::asprintf("%.2f", seconds.value_or(0)) + localized(QStringLiteral("秒"));
}

QString ClockAndTimeView::elapsedText(const QDateTime &created, const QDateTime &now)
{
    // A creation time ahead of this machine's clock counts from now, never backwards.
    return kit::largestUnitText(std::min(created, now), now, LanguageSettings::shared().locale());
}

QList<PrimedText> ClockAndTimeView::textsAhead()
{
    // As a clock resolves its font against the application's, and draws into a picture.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Ages of 75 and 8 seconds bring in the words of two different units, and the ten digits cover
    // the other counts a running clock can show.
    const QString shown = elapsedText(now.addSecs(-75), now) + elapsedText(now.addSecs(-8), now) + durationText(12.5)
        + QStringLiteral("0123456789");
    const QFont app = QApplication::font();
    return {{clockFont(fontSize).resolve(app), shown, true}, {clockFont(completedFontSize).resolve(app), shown, true}};
}

QString ClockAndTimeView::text() const { return m_task.isProcessing() ? m_elapsedTime : durationText(m_task.Duration); }

void ClockAndTimeView::showText() { m_text->setText(text()); }

void ClockAndTimeView::updateElapsedTime()
{
    if (!m_task.CreatedTime)
        return;
    const QString elapsed = elapsedText(*m_task.CreatedTime, QDateTime::currentDateTimeUtc());
    if (elapsed.isEmpty())
        return;
    m_elapsedTime = elapsed;
    if (m_task.TaskStatus == FaceTaskStatus::success)
        setTaskCompleted(true);
    showText();
}

void ClockAndTimeView::followClock()
{
    // Both conditions are read anew on each call and compared with m_ticking, so repeated calls do
    // nothing and subscribing and unsubscribing strictly alternate.
    const bool tick = m_task.isProcessing() && m_onScreen;
    if (tick == m_ticking)
        return;
    m_ticking = tick;
    SharedClock &clock = SharedClock::every(tickMs);
    if (tick) {
        updateElapsedTime(); // the text is right from its first frame
        clock.subscribe(this, [this] { updateElapsedTime(); });
    } else {
        clock.unsubscribe(this);
    }
}

void ClockAndTimeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_onScreen = true;
    followClock();
}

void ClockAndTimeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Also when the window is minimised (a spontaneous hide leaves the widget "visible").
    m_onScreen = false;
    followClock();
}
