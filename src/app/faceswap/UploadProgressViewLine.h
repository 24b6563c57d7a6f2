#pragma once

#include <QString>
#include <QWidget>

// One upload bar: a rounded bar in the red-pink-gold gradient, as wide as the picture's upload
// fraction of the space offered, with its title in white at the leading end. Nothing is drawn
// behind the part not yet filled.
class UploadProgressViewLine : public QWidget
{
    Q_OBJECT
public:
    UploadProgressViewLine(double progress, const QString &title, QWidget *parent = nullptr);

    static constexpr int barHeight = 34;
    static constexpr qreal barRadius = 17;
    static constexpr int titlePadding = 10;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The filled part, in this widget's coordinates.
    QRectF barRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    QString m_title;
};
