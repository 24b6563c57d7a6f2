#pragma once

#include "UIKit/PagerSnap.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QGraphicsBlurEffect;
class QVariantAnimation;

// A sideways strip of equal pages, one of which rests in the middle. Dragging or a sideways scroll
// moves it, and on letting go it settles on a page (PagerSnap) and announces it; moveTo() glides to
// a page and announces it at once, whatever the index. Every page but the sharp one is blurred.
// The owner makes each page's content when it first comes near the screen, and keeps it up to date
// by position; pages far off the screen are hidden (so what they load stops).
class PagingStrip : public QWidget
{
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget *(int index, QWidget *parent)>;

    explicit PagingStrip(PageMaker maker, QWidget *parent = nullptr);

    // Pages 0 … count − 1; those already made are kept by position.
    void setCount(int count);
    int count() const { return m_count; }
    // A page's content, or null while it has not been made.
    QWidget *content(int index) const;

    void setSnap(const PagerSnap &snap);
    const PagerSnap &snap() const { return m_snap; }
    qreal offset() const { return m_offset; }
    // The page under a point of the strip, or -1.
    int pageAt(const QPoint &pos) const;
    // Where page `index` is drawn now, in the strip's coordinates.
    QRect pageRect(int index) const;

    // Glides to the page (held within the list) and announces `index` as it was asked.
    void moveTo(int index, bool animated = true);
    // The page drawn sharp; -1 blurs them all.
    void setSharpIndex(int index);
    int sharpIndex() const { return m_sharp; }
    bool isPageBlurred(int index) const;

    static constexpr qreal blurRadius = 10;
    static constexpr int glideMs = 300;
    // The room around a page for what it draws beyond its edge (a shadow).
    static constexpr int pageMargin = 10;

Q_SIGNALS:
    // The strip came to rest on this page (after a drag or a scroll), or was asked to move there.
    void pageSettled(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setOffset(qreal offset);
    void glideTo(qreal offset, bool animated);
    void settle(qreal velocity);
    void placePages();
    QWidget *frame(int index);

    PageMaker m_maker;
    PagerSnap m_snap;
    int m_count = 0;
    QList<QPointer<QWidget>> m_frames;
    QList<QPointer<QGraphicsBlurEffect>> m_blurs;
    qreal m_offset = 0;
    int m_sharp = -1;
    QVariantAnimation *m_glide;
    QTimer m_scrollSettle;
    // Dragging
    bool m_dragging = false;
    bool m_pressed = false;
    qreal m_pressX = 0;
    qreal m_pressOffset = 0;
    qreal m_lastX = 0;
    qreal m_velocity = 0;
    QElapsedTimer m_moveClock;
};
