#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

// Soft colour blobs drifting over each other. At speed 0 it paints once and holds still; otherwise
// it animates at 30 frames a second, only while it is visible.
class FluidGradientView : public QWidget
{
    Q_OBJECT
public:
    FluidGradientView(QList<QColor> colorPool, qreal speed, QWidget *parent = nullptr);

    void setSpeed(qreal speed);
    qreal speed() const { return m_speed; }
    bool isAnimating() const { return m_timer.isActive(); }
    // Rounds the corners and draws an outline over the blobs (no outline when width is 0).
    void setShape(qreal cornerRadius, const QColor &outline = {}, qreal outlineWidth = 0);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followVisibility();

    QList<QColor> m_colors;
    qreal m_speed;
    qreal m_phase = 0;
    qreal m_radius = 0;
    QColor m_outline;
    qreal m_outlineWidth = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
