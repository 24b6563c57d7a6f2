#pragma once

#include "records/FaceTask.h"

#include <QWidget>

#include <QCoroTask>

class BigRoundedImage;
class ClockAndTimeView;
class CreateTaskViewModel;
class CreateTimeLabel;
class FluidGradientView;
class QScrollArea;
class SaveImageBar;
class SmallRoundImage;
class StatusFluidGradientBar;

// The detail column for one face-swap task: the result large with its save and share buttons,
// the portrait → template pair, the clock, the stamp of a finished task or the state bar, and the
// creation time, over slowly moving colours. When first shown it asks the service for the task
// once more and shows the fresh record; the view model puts it into its list as well (also if
// this page has gone by the time the reply comes).
class TaskDetailView : public QWidget
{
    Q_OBJECT
public:
    TaskDetailView(const FaceTask &task, CreateTaskViewModel &model, QWidget *parent = nullptr);
    // With the shared view model.
    explicit TaskDetailView(const FaceTask &task, QWidget *parent = nullptr);

    const FaceTask &task() const { return m_task; }
    // Shows another task as a page built for it would, for a page made before its task was known.
    void setTask(const FaceTask &task) { showTask(task); }
    // The clock's completion flag of this page.
    bool isSuccess() const { return m_isSuccess; }
    // Whether the one refresh of this showing has been asked for.
    bool hasLoaded() const { return m_loadStarted; }

    BigRoundedImage *resultPicture() const { return m_picture; }
    SaveImageBar *saveBar() const { return m_saveBar; }
    SmallRoundImage *sourceImage() const { return m_source; }
    SmallRoundImage *targetImage() const { return m_target; }
    ClockAndTimeView *clock() const { return m_clock; }
    QWidget *stamp() const { return m_stamp; }
    StatusFluidGradientBar *statusBar() const { return m_statusBar; }
    CreateTimeLabel *createdLabel() const { return m_created; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The result's width for a page of the given width: 70 %, at most 400, at least 80.
    static qreal resultWidth(qreal pageWidth);

    static constexpr int stackSpacing = 25;
    static constexpr qreal cardRadius = 22;
    static constexpr qreal cardLineWidth = 4;
    static constexpr int missingResultHeight = 400;
    static constexpr qreal thumbnailLength = 80;
    static constexpr int chevronSide = 25;
    static constexpr int chevronPadding = 40;
    static constexpr qreal stampScale = 2.2;
    static constexpr qreal backgroundScale = 1.8;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class ResultCard;
    void showTask(const FaceTask &task);
    void sizeResult();
    QCoro::Task<> loadTaskInfo();

    FaceTask m_task;
    bool m_isSuccess = false;
    bool m_loadStarted = false;
    CreateTaskViewModel &m_model;
    FluidGradientView *m_background;
    QScrollArea *m_scroll;
    ResultCard *m_card;
    BigRoundedImage *m_picture;
    SaveImageBar *m_saveBar;
    SmallRoundImage *m_source;
    SmallRoundImage *m_target;
    ClockAndTimeView *m_clock;
    QWidget *m_stamp;
    QWidget *m_statusRow;
    StatusFluidGradientBar *m_statusBar;
    CreateTimeLabel *m_created;
};
