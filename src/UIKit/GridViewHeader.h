#pragma once

#include <QHash>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QPropertyAnimation;
class QLabel;

// Frames reported by id, kit-wide; a later report under the same id replaces the earlier one.
QHash<QString, QRectF> &recordedFrames();
void recordFrame(const QString &id, const QRectF &frame);

// A row of tab titles with a 2-point bar under the active one; tapping a tab slides the bar under
// it and gives it that tab's width, linearly. The index is kept within the tabs.
class GridViewHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QRect underline READ underline WRITE setUnderline)
public:
    explicit GridViewHeader(QStringList titles = {QStringLiteral("Tweets"), QStringLiteral("Tweets & Replies"),
                                                  QStringLiteral("Media"), QStringLiteral("Likes")},
                            int activeIdx = 0, QWidget *parent = nullptr);

    int activeIdx() const { return m_active; }
    void setActiveIdx(int index);
    // The frame of each tab in the header.
    QList<QRectF> bindedWidths() const;
    QRect underline() const { return m_underline; }
    void setUnderline(const QRect &rect);
    QRect underlineTarget() const;
    QLabel *tab(int index) const;

    static constexpr int animationMs = 250;

Q_SIGNALS:
    void activeIdxChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reportFrames();

    QList<QLabel *> m_tabs;
    int m_active = 0;
    QRect m_underline;
    QPropertyAnimation *m_animation;
};
