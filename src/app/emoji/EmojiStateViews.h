#pragma once

#include "app/faceswap/FluidStatusBar.h"
#include "records/EmojiTaskStatus.h"

#include <QColor>
#include <QWidget>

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

// The state of an emoji task in the shared state pill: "Done" hugs its content, any other state
// fills its row, only "processing" moves its colours.
class EmojiStatusFluidGradientBar : public FluidStatusBar
{
    Q_OBJECT
public:
    explicit EmojiStatusFluidGradientBar(EmojiTaskStatus status, QWidget *parent = nullptr);
    void setStatus(EmojiTaskStatus status);
    EmojiTaskStatus status() const { return m_status; }

    static qreal speedFor(EmojiTaskStatus status) { return status == EmojiTaskStatus::processing ? runningSpeed : 0; }

private:
    EmojiTaskStatus m_status;
};
