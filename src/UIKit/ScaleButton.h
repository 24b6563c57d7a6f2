#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// A bare button (its text and icon, no bezel) that shrinks to 80 % while pressed and grows back,
// each over 0.2 s.
class ScaleButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ScaleButton(const QString &text = {}, QWidget *parent = nullptr);

    qreal currentScale() const { return m_scale; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_scale = 1.0;
    QVariantAnimation *m_animation;
};
