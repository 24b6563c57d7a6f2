#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Sideways displacement: amount × sin(animatableData × π × shakesPerUnit).
double shakeOffset(double amount, int shakesPerUnit, double animatableData);

// Shakes a widget sideways: animatableData runs from 0 to `units` over `milliseconds`, and the
// widget returns to its place at the end.
void shake(QWidget *widget, double amount = 8, int shakesPerUnit = 3, int units = 1, int milliseconds = 400);

// An upward isosceles triangle: apex at the top centre, base along the bottom edge.
QPainterPath trianglePath(const QRectF &rect);

// A card that flips around its vertical axis between a front and a back, resizing from
// `fromFrame` (front) to `toFrame` (back) as it turns. Past halfway the back is on top. The
// corner radius is 14 while flipped, else `frontCornerRadius`. `endBlock` runs when a flip ends.
class ThreeDimensionalRotationEffect : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double number READ number WRITE setNumber)
public:
    ThreeDimensionalRotationEffect(QWidget *frontView, QWidget *backView, QSizeF fromFrame, QSizeF toFrame,
                                   qreal frontCornerRadius, std::function<void()> endBlock = {},
                                   QWidget *parent = nullptr);

    bool flipped() const { return m_flipped; }
    // Animated (0.5 s) unless `animated` is false.
    void setFlipped(bool flipped, bool animated = true);
    double number() const { return m_number; }
    void setNumber(double number);

    QSizeF cardSize() const;
    qreal cornerRadius() const { return m_flipped ? 14 : m_frontRadius; }
    bool backOnTop() const { return m_number > 0.5; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void flippedChanged(bool flipped);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutFaces();

    QWidget *m_front;
    QWidget *m_back;
    QSizeF m_from, m_to;
    qreal m_frontRadius;
    std::function<void()> m_endBlock;
    bool m_flipped = false;
    double m_number = 0;
    QVariantAnimation *m_animation;
    QPixmap m_snapshot; // of the face shown, while turning
};
