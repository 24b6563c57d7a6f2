#pragma once

#include <QWidget>

#include <functional>

// Insertion and removal effects, drawn with a snapshot of the widget so that the widget itself
// keeps its one graphics effect free. `blurFadeIn`: from blurred by 50 and transparent to clear
// and opaque; `blurFadeOut` the other way, then `done` (the widget is hidden at the end).
// `fadeIn`/`fadeOut` change only the opacity. `blurScaleIn`/`Out` also scale from/to 1.4.
namespace KitTransition {

constexpr int defaultDurationMs = 350;

void blurFadeIn(QWidget *widget, int milliseconds = defaultDurationMs);
void blurFadeOut(QWidget *widget, std::function<void()> done = {}, int milliseconds = defaultDurationMs);
void fadeIn(QWidget *widget, int milliseconds = defaultDurationMs);
void fadeOut(QWidget *widget, std::function<void()> done = {}, int milliseconds = defaultDurationMs);
void blurScaleIn(QWidget *widget, qreal intensity = 50, qreal scale = 1.4, int milliseconds = 800);
void blurScaleOut(QWidget *widget, std::function<void()> done = {}, qreal intensity = 50, qreal scale = 1.4,
                  int milliseconds = 800);

// Whether an effect is running over the widget.
bool isAnimating(const QWidget *widget);

} // namespace KitTransition

// Blurs the widget by 20 while `blurred`, animating the change over 0.25 s (uses the widget's
// graphics effect).
void setBlurred(QWidget *widget, bool blurred);

// The step count of a progressive edge blur: a quarter of its length, between 1 and 10.
int magicEdgeSteps(double progressiveBlurLength);

// Lies over the top of a scrolling area's viewport and blurs what scrolls under it: a fully
// blurred band of `fullBlurLength`, then `progressiveBlurLength` whose blur falls off in steps.
class MagicEdge : public QWidget
{
    Q_OBJECT
public:
    MagicEdge(QWidget *viewport, qreal blurRadius, qreal fullBlurLength, qreal progressiveBlurLength);
    int steps() const { return m_steps; }
    // The blur radius of band i (0 = next to the sharp content).
    qreal stepRadius(int i) const { return m_radius * i / m_steps; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_viewport;
    qreal m_radius, m_full, m_progressive;
    int m_steps;
    bool m_grabbing = false;
};

// A box blur of an image (three passes), used for the snapshots.
QImage blurredImage(const QImage &image, qreal radius);
