#pragma once

#include <QLinearGradient>
#include <QString>
#include <QWidget>

// One line of text filled with a gradient from its leading to its trailing end. The gradient is
// given in object-bounding coordinates (0..1) and laid over the text itself, not the widget, so
// short and long texts show the whole gradient. Elided at the end when the widget is too narrow.
class GradientText : public QWidget
{
    Q_OBJECT
public:
    explicit GradientText(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setGradient(const QLinearGradient &gradient);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QLinearGradient m_gradient;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
};
