#pragma once

#include <QColor>
#include <QLabel>

// Text padded 3 above and below and 5 at the sides on a rounded fill: the tag style.
class TagStyleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TagStyleLabel(const QString &text = {}, const QColor &color = Qt::gray, qreal cornerRadius = 8,
                           QWidget *parent = nullptr);

    void setTagColor(const QColor &color);
    QColor tagColor() const { return m_color; }
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_radius;
};
