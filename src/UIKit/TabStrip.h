#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// A row of tab titles with a bar under the chosen one. When the titles are wider than the strip it
// scrolls sideways (wheel, or by bringing the chosen tab into view). A click, or the arrow keys,
// Home and End while it has focus, choose a tab: that is announced by tabActivated; a choice made
// in code (setCurrentIndex) is not announced.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return m_titles; }
    int count() const { return int(m_titles.size()); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    void setTitleColor(const QColor &color);    // invalid = the theme colour
    void setIndicatorColor(const QColor &color);

    // Where tab `index` is drawn, in the strip's coordinates (scrolling included).
    QRectF tabRect(int index) const;
    qreal scrollOffset() const { return m_offset; }
    // All tabs side by side, padding included.
    qreal contentWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int barHeight = 50;
    static constexpr qreal tabSpacing = 15;
    static constexpr qreal barPadding = 10;
    static constexpr qreal titlePadding = 10;
    static constexpr qreal indicatorHeight = 4;
    static constexpr qreal indicatorRadius = 5;

Q_SIGNALS:
    void tabActivated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    void setOffset(qreal offset);
    void bringIntoView(int index);
    void moveIndicator(bool animated);
    void choose(int index);
    QFont titleFont() const;

    QStringList m_titles;
    QList<QRectF> m_rects; // unscrolled
    int m_current = -1;
    qreal m_offset = 0;
    QColor m_titleColor;
    QColor m_indicatorColor;
    QRectF m_indicator;
    QRectF m_indicatorFrom;
    QRectF m_indicatorTo;
    QVariantAnimation *m_indicatorAnimation;
};
