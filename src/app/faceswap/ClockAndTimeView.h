#pragma once

#include "UIKit/GlyphPrimer.h"
#include "records/FaceTask.h"

#include <QWidget>

class GradientText;

// A task's time beside a little wall clock. While the task runs: the time since it was created in
// one spelled-out unit of the app's language ("1 minute", "2分钟"), whole units, renewed every
// second on the clock shared by all running tasks, and only while shown. Once it has ended: its
// duration, "12.50" and the localised seconds word. Nothing at all for a failed task.
class ClockAndTimeView : public QWidget
{
    Q_OBJECT
public:
    explicit ClockAndTimeView(QWidget *parent = nullptr);

    void setTask(const FaceTask &task);
    const FaceTask &task() const { return m_task; }

    // The owner's completion flag: set by a tick that sees the task succeed; enlarges the text.
    bool isTaskCompleted() const { return m_completed; }
    void setTaskCompleted(bool completed);

    // The running text, as the last tick left it (empty before the first one).
    QString elapsedTime() const { return m_elapsedTime; }
    // What the text shows now.
    QString text() const;
    // Whether this clock now listens to the shared one-second clock.
    bool isTicking() const { return m_ticking; }

    // One tick: the elapsed text from the creation time to now.
    void updateElapsedTime();

    // The text for a finished task: the duration with two decimals and the seconds word.
    static QString durationText(const std::optional<double> &seconds);
    // The running text between two instants, in the app's chosen language.
    static QString elapsedText(const QDateTime &created, const QDateTime &now);
    // Its fonts with texts of the kind it shows, to draw ahead of a first list of tasks.
    static QList<PrimedText> textsAhead();

    static constexpr int tickMs = 1000;
    static constexpr int iconSide = 26;
    static constexpr int fontSize = 17;
    static constexpr int completedFontSize = 25;

Q_SIGNALS:
    void taskCompletedChanged(bool completed);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Face;
    void followClock();
    void showText();

    FaceTask m_task;
    bool m_completed = false;
    bool m_ticking = false;
    bool m_onScreen = false;
    QString m_elapsedTime;
    Face *m_face;
    GradientText *m_text;
};
