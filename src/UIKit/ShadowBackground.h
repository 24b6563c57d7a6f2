#pragma once

#include <QWidget>

// The app background colour with a shadow falling upward (radius 15, 10 up) at a chosen opacity;
// put content on it as on any container.
class ShadowBackground : public QWidget
{
    Q_OBJECT
public:
    explicit ShadowBackground(qreal shadowOpacity = 0.1, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
