#pragma once

#include <QColor>
#include <QWidget>

// Lies over its target and fades the target's leading and trailing edges into a colour.
class EdgeFadeOverlay : public QWidget
{
    Q_OBJECT
public:
    EdgeFadeOverlay(QWidget *target, const QColor &color, qreal width);

    void setFade(const QColor &color, qreal width);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
    QColor m_color;
    qreal m_width;
};
