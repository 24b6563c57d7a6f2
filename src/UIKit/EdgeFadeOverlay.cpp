/*
 * Covers a target widget with a child that lets the mouse through and paints the edge fades. An
 * event filter on the target keeps it at the target's size.
 */
#include "UIKit/EdgeFadeOverlay.h"

#include "UIKit/KitStyles.h"

#include <QEvent>
#include <QPainter>

EdgeFadeOverlay::EdgeFadeOverlay(QWidget *target, const QColor &color, qreal width)
    : QWidget(target), m_target(target), m_color(color), m_width(width)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    target->installEventFilter(this);
    setGeometry(target->rect());
    raise();
}

void EdgeFadeOverlay::setFade(const QColor &color, qreal width)
{
    m_color = color;
    m_width = width;
    update();
}

void EdgeFadeOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintEdgeFades(p, rect(), m_color, m_width);
}

bool EdgeFadeOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A child added later would be stacked above the overlay and hide the fades, hence the raise.
    if (watched == m_target && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(m_target->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}
