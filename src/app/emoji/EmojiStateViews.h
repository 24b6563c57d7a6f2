#pragma once

#include "records/EmojiTaskStatus.h"

#include <QColor>
#include <QWidget>

class FluidGradientView;
class QLabel;

// The colour a state is shown in.
QColor emojiStateColor(EmojiTaskStatus status);
// The state's title in the chosen language.
QString emojiStateTitle(EmojiTaskStatus status);

// The state's symbol and title in white on a rounded tag of its colour.
class EmojiStateTag : public QWidget
{
    Q_OBJECT
public:
    EmojiStateTag(EmojiTaskStatus status, int pointSize, QWidget *parent = nullptr);
    void setStatus(EmojiTaskStatus status);
    EmojiTaskStatus status() const { return m_status; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    EmojiTaskStatus m_status;
    QLabel *m_icon;
    QLabel *m_title;
    int m_pointSize;
};

// The state of a task still under way, over a moving gradient of the status colours, with a white
// outline; it fills its row unless the task is done, and only "processing" animates.
class EmojiStatusFluidGradientBar : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiStatusFluidGradientBar(EmojiTaskStatus status, QWidget *parent = nullptr);
    void setStatus(EmojiTaskStatus status);
    EmojiTaskStatus status() const { return m_status; }
    QString text() const;
    FluidGradientView *gradient() const { return m_gradient; }

    static qreal speedFor(EmojiTaskStatus status) { return status == EmojiTaskStatus::processing ? 1.5 : 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    EmojiTaskStatus m_status;
    FluidGradientView *m_gradient;
    QLabel *m_icon;
    QLabel *m_title;
};
