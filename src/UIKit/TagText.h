#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>

// Tells a tap from a long press on any widget: a press released before one second is a tap; a
// press held one second without moving more than 10 points is a long press (its action runs at
// that moment, and the release is then not a tap); moving further cancels both. `pressing`
// reports the start and end of every press, for pressed feedback.
class TapAndLongPress : public QObject
{
    Q_OBJECT
public:
    TapAndLongPress(QWidget *target, std::function<void()> tapAction, std::function<void()> longPressAction);

    bool isLongPressing() const { return m_pressed; }
    static constexpr int minimumDurationMs = 1000;
    static constexpr qreal maximumDistance = 10;

Q_SIGNALS:
    void pressing(bool pressed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setPressed(bool pressed);

    std::function<void()> m_tap;
    std::function<void()> m_longPress;
    QTimer m_timer;
    QPoint m_start;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_longFired = false;
};

// A small white tag on a rounded coloured fill (padding 4 × 9, 14-point medium text, radius 15)
// that answers a tap and a long press, and shrinks to 95 % while pressed.
class TagText : public QWidget
{
    Q_OBJECT
public:
    TagText(const QString &text, const QColor &bkgcolor, std::function<void()> tapAction,
            std::function<void()> longPressAction, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    qreal pressScale() const { return m_scale; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    qreal m_scale = 1.0;
    TapAndLongPress *m_gesture;
};
