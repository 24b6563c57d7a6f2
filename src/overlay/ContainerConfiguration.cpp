/*
 * Puts the overlay settings to work: dismissal waits become timers, background styles become
 * painted widgets, and gesture settings become event filters. The widget and the filter keep their
 * own copy of the setting, so later changes to the original do not reach them. Long presses share
 * their interval conversion with automatic dismissal, and swipes are told apart by
 * SwipeGesture::direction. The animation duration factor is the one piece of process-wide state.
 */
#include "overlay/ContainerConfiguration.h"

#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <cmath>

QString rawValue(ContainerDisplayOrder order)
{
    return order == ContainerDisplayOrder::ascending ? QStringLiteral("ascending") : QStringLiteral("descending");
}

// Searches through rawValue, so the two conversions cannot drift apart. The match is exact, case
// included; other text gives nothing.
std::optional<ContainerDisplayOrder> containerDisplayOrderFromRawValue(const QString &text)
{
    for (auto order : allContainerDisplayOrders)
        if (rawValue(order) == text)
            return order;
    return std::nullopt;
}

// ---- automatic dismissal ----

std::optional<int> ContainerViewAutoDismiss::waitMilliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0)
        return 0;
    // Rounds up so a wait is not cut short: 0.0004 s becomes 1 ms, not 0.
    const double ms = std::ceil(seconds * 1000.0);
    // Must come before the cast: converting a double outside int's range is undefined behaviour.
    if (!std::isfinite(ms) || ms > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(ms);
}

void ContainerViewAutoDismiss::sleepThenDismiss(double seconds, QObject *owner, std::function<void()> action)
{
    const auto ms = waitMilliseconds(seconds);
    if (!ms || !owner || !action)
        return;
    // The guard is made here but only read on the GUI thread, where the owner lives and dies.
    QPointer<QObject> guard(owner);
    // The owner is checked once the call reaches the GUI thread; from then on it is the timer's
    // context object, so its destruction during the wait cancels the action.
    runOnMain([ms = *ms, guard, action = std::move(action)]() mutable {
        if (!guard)
            return;
        QTimer::singleShot(ms, Qt::PreciseTimer, guard.data(), std::move(action));
    });
}

// ---- background ----

namespace {

double materialAlpha(OverlayContainerBlurMaterial m)
{
    switch (m) {
    case OverlayContainerBlurMaterial::ultraThin: return 0.45;
    case OverlayContainerBlurMaterial::thin: return 0.6;
    case OverlayContainerBlurMaterial::regular: return 0.75;
    case OverlayContainerBlurMaterial::thick: return 0.85;
    case OverlayContainerBlurMaterial::ultraThick: return 0.93;
    }
    // Reached only by a value outside the enum, which is treated as regular.
    return 0.75;
}

class BackgroundFill : public QWidget
{
public:
    BackgroundFill(ContainerBackgroundStyle style, QWidget *parent) : QWidget(parent), m_style(std::move(style))
    {
        // Qt must not fill the background itself, or a translucent fill would not let what lies
        // beneath show through.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        if (m_style.kind == ContainerBackgroundStyle::Kind::view && m_style.view) {
            auto *layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            // The factory gets this widget as parent; a null result leaves the background empty.
            if (QWidget *content = m_style.view(this))
                layout->addWidget(content);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Worked out at each paint, so a blur fill follows the current palette.
        const QColor fill = m_style.fillColor(this);
        if (fill.alpha() == 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), fill);
    }

private:
    ContainerBackgroundStyle m_style;
};

} // namespace

QColor ContainerBackgroundStyle::fillColor(const QWidget *context) const
{
    switch (kind) {
    case Kind::color:
        return color;
    case Kind::blur: {
        QColor base = context ? context->palette().color(QPalette::Window) : QColor(Qt::white);
        base.setAlphaF(float(materialAlpha(material)));
        return base;
    }
    case Kind::view:
    case Kind::disable:
        break;
    }
    return Qt::transparent;
}

// The parent owns the new widget; with a null parent the caller does.
QWidget *ContainerBackgroundStyle::backgroundView(QWidget *parent) const
{
    return new BackgroundFill(*this, parent);
}

// ---- swipe directions ----

SwipeGesture::Direction SwipeGesture::direction(QPointF t)
{
    // Only the longer axis counts: (-30, 12) is left, and (20, 20) is down because a tie fails
    // this strict test.
    if (std::abs(t.y()) < std::abs(t.x()))
        return t.x() < 0 ? Direction::left : Direction::right;
    return t.y() < 0 ? Direction::up : Direction::down;
}

QString SwipeGesture::rawValue(Direction d)
{
    switch (d) {
    case Direction::left: return QStringLiteral("left");
    case Direction::right: return QStringLiteral("right");
    case Direction::up: return QStringLiteral("up");
    case Direction::down: return QStringLiteral("down");
    }
    return {};
}

std::optional<SwipeGesture::Direction> SwipeGesture::directionFromRawValue(const QString &text)
{
    for (auto d : {Direction::left, Direction::right, Direction::up, Direction::down})
        if (rawValue(d) == text)
            return d;
    return std::nullopt;
}

// ---- dismiss gestures ----

namespace {

// Watches the target and everything inside it without taking events from them, so the content's own
// gestures keep working alongside.
class DismissGestureFilter : public QObject
{
public:
    DismissGestureFilter(ContainerViewDismissGesture gesture, QWidget *target, std::function<void()> action)
        : m_gesture(std::move(gesture)), m_target(target), m_action(std::move(action))
    {
        m_pressTimer.setSingleShot(true);
        m_pressTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_pressTimer, &QTimer::timeout, this, [this] {
            // Ends the press before acting, so the moves and release that follow are ignored.
            m_pressed = false;
            fire();
        });
        watch(target);
    }

    ~DismissGestureFilter() override
    {
        for (const auto &w : std::as_const(m_watched))
            if (w)
                w->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Children added later are watched too, along with whatever they already contain.
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(w);
            break;
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton)
                break;
            // A press that a child ignores travels on to its watched parent and arrives here
            // again; that merely restarts the record. Global positions keep the distances right
            // whichever widget reports them.
            m_pressed = true;
            m_moved = false;
            m_start = me->globalPosition();
            if (m_gesture.kind == ContainerViewDismissGesture::Kind::longPress) {
                const auto ms = ContainerViewAutoDismiss::waitMilliseconds(m_gesture.minimumPressSeconds);
                // With no interval the timer stays off, so the press never completes.
                if (ms)
                    m_pressTimer.start(*ms);
            }
            break;
        }
        case QEvent::MouseMove: {
            if (!m_pressed)
                break;
            const QPointF d = static_cast<QMouseEvent *>(event)->globalPosition() - m_start;
            // Strictly more than the limit: an offset of (6, 8) is exactly 10 and still a tap, (6,
            // 9) is a drag. Once set, m_moved lasts until the next press, so returning to the
            // start does not make it a tap again.
            if (std::hypot(d.x(), d.y()) > kMinimumDistance) {
                m_moved = true;
                m_pressTimer.stop();
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() != Qt::LeftButton || !m_pressed)
                break;
            // Cleared first, so the same release passed up to a parent is not acted on twice.
            m_pressed = false;
            m_pressTimer.stop();
            const QPointF d = me->globalPosition() - m_start;
            released(d, m_moved || std::hypot(d.x(), d.y()) > kMinimumDistance);
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The second press of a double click arrives as this event, not as a press, so the
            // release after it finds m_pressed false and does not count as another tap.
            if (m_gesture.kind == ContainerViewDismissGesture::Kind::doubleTap
                && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_pressed = false;
                fire();
            }
            break;
        default:
            break;
        }
        Q_UNUSED(watched);
        return false;
    }

private:
    static constexpr double kMinimumDistance = 10;

    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        m_watched << QPointer<QWidget>(w);
        for (auto *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            watch(child);
    }

    // Decides taps and swipes only; double taps and long presses fire from their own events and
    // end in the default case.
    void released(QPointF translation, bool dragged)
    {
        using K = ContainerViewDismissGesture::Kind;
        using D = SwipeGesture::Direction;
        switch (m_gesture.kind) {
        case K::tap:
            if (!dragged)
                fire();
            break;
        case K::swipeLeft:
        case K::swipeRight:
        case K::swipeUp:
        case K::swipeDown: {
            if (!dragged)
                break;
            const D dir = SwipeGesture::direction(translation);
            const bool match = (m_gesture.kind == K::swipeLeft && dir == D::left)
                || (m_gesture.kind == K::swipeRight && dir == D::right)
                || (m_gesture.kind == K::swipeUp && dir == D::up)
                || (m_gesture.kind == K::swipeDown && dir == D::down);
            if (match)
                fire();
            break;
        }
        default:
            break;
        }
    }

    void fire()
    {
        // The action may destroy the target and this filter with it.
        auto action = m_action;
        if (action)
            action();
    }

    ContainerViewDismissGesture m_gesture;
    QPointer<QWidget> m_target;
    std::function<void()> m_action;
    QList<QPointer<QWidget>> m_watched;
    QTimer m_pressTimer;
    QPointF m_start;
    bool m_pressed = false;
    bool m_moved = false;
};

} // namespace

// The caller must keep the result for as long as the gesture should work: the filter has no
// parent, so the target does not own it. A null target, or a custom kind without a function,
// attaches nothing.
std::unique_ptr<QObject> ContainerViewDismissGesture::makeGesture(QWidget *target,
                                                                  std::function<void()> dismissAction) const
{
    if (!target)
        return nullptr;
    switch (kind) {
    case Kind::disable:
        return nullptr;
    case Kind::customGesture:
        if (!custom)
            return nullptr;
        return std::unique_ptr<QObject>(custom(target, std::move(dismissAction)));
    default:
        return std::make_unique<DismissGestureFilter>(*this, target, std::move(dismissAction));
    }
}

// ---- transitions and animations ----

ContainerTransition ContainerTransition::combined(const ContainerTransition &other) const
{
    // Fading is on if either side fades; for scale and edge, `other` wins where it sets one. A
    // scale of 0.5 combined with 0.8 gives 0.8, and combined with a move keeps both.
    ContainerTransition t = *this;
    t.opacity = opacity || other.opacity;
    if (other.scale)
        t.scale = other.scale;
    if (other.moveEdge)
        t.moveEdge = other.moveEdge;
    return t;
}

namespace {
std::atomic<double> g_durationScale{1.0};
}

double ContainerAnimation::durationScale()
{
    return g_durationScale.load();
}

void ContainerAnimation::setDurationScale(double factor)
{
    // Zero, negative and non-finite factors are all stored as 0, which makes changes instant.
    g_durationScale.store(std::isfinite(factor) && factor > 0 ? factor : 0.0);
}

int ContainerAnimation::scaledDuration() const
{
    // The factor is read at each call, so changing it does not alter durations already handed out.
    // At a factor of 0.5, 350 ms gives 175.
    const double ms = durationMs * durationScale();
    return ms > 0 ? int(std::lround(ms)) : 0;
}
