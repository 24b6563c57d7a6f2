/*
 * Draws a coloured tag that answers taps and long presses. The gesture object filters its target's
 * events and picks between two callbacks, while its signal sets the scale the tag is painted with.
 * The filter and the timer share the press flags, so a left press resets them before the timer
 * starts. The left press and the release that ends it are consumed and do not reach the target's
 * own handlers.
 */
#include "UIKit/TagText.h"

#include "UIKit/KitStyles.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcTagText, "tovix.kit.tag")

TapAndLongPress::TapAndLongPress(QWidget *target, std::function<void()> tapAction, std::function<void()> longPressAction)
    : QObject(target), m_tap(std::move(tapAction)), m_longPress(std::move(longPressAction))
{
    target->installEventFilter(this);
    m_timer.setSingleShot(true);
    m_timer.setInterval(minimumDurationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!m_pressed || m_moved)
            return;
        m_longFired = true;
        if (m_longPress)
            m_longPress();
    });
}

void TapAndLongPress::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    qCDebug(lcTagText) << (pressed ? "true" : "false");
    Q_EMIT pressing(pressed);
}

bool TapAndLongPress::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        m_start = e->position().toPoint();
        m_moved = false;
        m_longFired = false;
        setPressed(true);
        m_timer.start();
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The distance is measured from the press point: from (20, 20) a move to (26, 28) is
        // exactly 10 and still counts, while (27, 28) is about 10.6 and cancels. Moving back does
        // not revive the press.
        if (m_pressed && (e->position().toPoint() - m_start).manhattanLength() > 0
            && QLineF(QPointF(m_start), e->position()).length() > maximumDistance) {
            m_moved = true;
            m_timer.stop();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton || !m_pressed)
            break;
        m_timer.stop();
        const bool tap = !m_longFired && !m_moved;
        // The pressed state ends before the action runs, so the action already sees
        // isLongPressing() as false.
        setPressed(false);
        if (tap && m_tap)
            m_tap();
        return true;
    }
    // Ends the press without any action; a release that follows finds m_pressed false and is
    // passed on.
    case QEvent::Leave:
    case QEvent::Hide:
        if (m_pressed) {
            m_timer.stop();
            setPressed(false);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TagText::TagText(const QString &text, const QColor &bkgcolor, std::function<void()> tapAction,
                 std::function<void()> longPressAction, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(bkgcolor)
{
    setFont(roundedSystemFont(14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_gesture = new TapAndLongPress(this, std::move(tapAction), std::move(longPressAction));
    connect(m_gesture, &TapAndLongPress::pressing, this, [this](bool pressed) {
        m_scale = pressed ? 0.95 : 1.0;
        update();
    });
}

QSize TagText::sizeHint() const
{
    // Adds 9 at each side and 4 above and below: text 40 wide and 17 high gives 58 by 25.
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_text) + 18, fm.height() + 8);
}

void TagText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling about the centre keeps the tag in place: at 0.95 a 100-wide tag spans 2.5 to 97.5.
    // Only the drawing shrinks, not the widget's geometry.
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(m_scale, m_scale);
    p.translate(-c);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawPath(roundedRectPath(rect(), 15));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
