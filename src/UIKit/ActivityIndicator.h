#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An indeterminate circular spinner; it turns only while shown.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityIndicator(int diameter = 20, QWidget *parent = nullptr);

    void setColor(const QColor &color); // invalid = the palette's text colour
    bool isSpinning() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QColor m_color;
    QTimer m_timer;
};
