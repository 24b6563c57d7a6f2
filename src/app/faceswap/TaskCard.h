#pragma once

#include "UIKit/CachedShadow.h"
#include "records/FaceTask.h"

#include <QWidget>

class BigRoundedImage;
class ClockAndTimeView;
class CreateTimeLabel;
class QBoxLayout;
class QLabel;
class QSpacerItem;
class SmallRoundImage;
class StatusFluidGradientBar;

// One face-swap task as the list shows it: the result picture with rounded corners, and over its
// lower part a frosted panel with the portrait → template pair and the clock, then the state bar
// (or, for a finished task, room for the stamp) and the creation time (not while it runs). A
// finished task carries the "success_stamp" at the bottom leading corner.
//
// A card can be given another task at any time (the list reuses cards as it scrolls).
class TaskCard : public QWidget
{
    Q_OBJECT
public:
    explicit TaskCard(QWidget *parent = nullptr);

    void setTask(const FaceTask &task);
    const FaceTask &task() const { return m_task; }

    // Drawn with a ring in the theme colour.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The card's completion flag (see ClockAndTimeView); a card given another task starts afresh.
    bool isTaskCompleted() const { return m_completed; }

    bool showsStamp() const;
    // The rounded picture area inside the room kept for the shadow.
    QRect stackRect() const;

    BigRoundedImage *picture() const { return m_picture; }
    SmallRoundImage *sourceImage() const { return m_source; }
    SmallRoundImage *targetImage() const { return m_target; }
    ClockAndTimeView *clock() const { return m_clock; }
    // Present while the task has a state other than "success".
    StatusFluidGradientBar *statusBar() const { return m_statusBar; }
    CreateTimeLabel *createdLabel() const { return m_created; }
    QWidget *panel() const;

    static constexpr int maxHeight = 450;
    static constexpr int pictureMaxHeight = 400;
    static constexpr qreal cornerRadius = 20;
    static constexpr qreal thumbnailLength = 38;
    static constexpr int arrowSide = 12;
    static constexpr int clearBarHeight = 30;
    static constexpr qreal stampScale = 1.2;
    static constexpr qreal stampRotation = 5;

    QSize sizeHint() const override { return QSize(420, pictureMaxHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Panel;
    class Overlay;
    void layoutParts();
    void applyCompletion();
    void resetTaskCompleted();

    FaceTask m_task;
    bool m_selected = false;
    bool m_completed = false;
    CachedShadow m_shadow;
    BigRoundedImage *m_picture;
    Panel *m_panel;
    QBoxLayout *m_panelColumn;
    SmallRoundImage *m_source;
    SmallRoundImage *m_target;
    ClockAndTimeView *m_clock;
    StatusFluidGradientBar *m_statusBar;
    QWidget *m_clearBar;
    QSpacerItem *m_gap;
    CreateTimeLabel *m_created;
    Overlay *m_overlay;
};
