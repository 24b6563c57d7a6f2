#pragma once

// The vocabulary of the overlay containers: how a container lays out and queues what it shows, and
// how each shown view is decorated and dismissed. Every requirement has a default; a configuration
// sets only what differs.

#include <QColor>
#include <QEasingCurve>
#include <QPointF>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QObject;
class QWidget;

enum class ContainerViewDisplayType { horizontal, vertical, stacking };

enum class ContainerViewQueueType { oneByOne, oneByOneWaitFinish, multiple };

// Which safe-area insets a container extends into. A desktop window has none, so this is only kept.
struct ContainerIgnoresSafeArea
{
    enum class Kind { custom, disable, all };
    Kind kind = Kind::disable;
    int regions = 0;   // custom: the regions, as flags of the caller's choosing
    Qt::Edges edges;   // custom: the edges

    static ContainerIgnoresSafeArea disable() { return {}; }
    static ContainerIgnoresSafeArea all() { return {Kind::all, 0, {}}; }
    static ContainerIgnoresSafeArea custom(int regions, Qt::Edges edges) { return {Kind::custom, regions, edges}; }
};

enum class ContainerDisplayOrder { ascending, descending };
QString rawValue(ContainerDisplayOrder order);
std::optional<ContainerDisplayOrder> containerDisplayOrderFromRawValue(const QString &text);
inline constexpr ContainerDisplayOrder allContainerDisplayOrders[] = {ContainerDisplayOrder::ascending,
                                                                     ContainerDisplayOrder::descending};

// Whether and when a shown view dismisses itself.
struct ContainerViewAutoDismiss
{
    enum class Kind { seconds, disable };
    Kind kind = Kind::disable;
    double value = 0;

    static ContainerViewAutoDismiss seconds(double s) { return {Kind::seconds, s}; }
    static ContainerViewAutoDismiss disable() { return {}; }
    bool operator==(const ContainerViewAutoDismiss &o) const
    {
        return kind == o.kind && (kind == Kind::disable || value == o.value);
    }

    // The wait behind an automatic dismissal: after `seconds`, unless `owner` is gone by then, runs
    // `action` on the GUI thread. Callable from any thread. Negative or NaN waits count as 0; waits too
    // long for a timer (infinite, or beyond about 24 days) never end.
    static void sleepThenDismiss(double seconds, QObject *owner, std::function<void()> action);
    // The timer interval the wait uses, or nothing for a wait that never ends.
    static std::optional<int> waitMilliseconds(double seconds);
};

enum class OverlayContainerBlurMaterial { regular, thick, thin, ultraThin, ultraThick };

// What lies behind the shown views. Materials become translucent fills of the window colour.
struct ContainerBackgroundStyle
{
    enum class Kind { color, blur, view, disable };
    Kind kind = Kind::disable;
    QColor color;
    OverlayContainerBlurMaterial material = OverlayContainerBlurMaterial::regular;
    std::function<QWidget *(QWidget *parent)> view;

    static ContainerBackgroundStyle fromColor(const QColor &c) { return {Kind::color, c, {}, {}}; }
    static ContainerBackgroundStyle blur(OverlayContainerBlurMaterial m) { return {Kind::blur, {}, m, {}}; }
    static ContainerBackgroundStyle fromView(std::function<QWidget *(QWidget *)> v) { return {Kind::view, {}, {}, std::move(v)}; }
    static ContainerBackgroundStyle disable() { return {}; }

    // The fill a colour or material style paints (transparent for `disable` and `view`).
    QColor fillColor(const QWidget *context) const;
    // Whether the background takes clicks: a clear background lets them through.
    bool isOpaqueToInput() const { return kind != Kind::disable; }
    // The style's background as a widget filling its parent.
    QWidget *backgroundView(QWidget *parent) const;
};

enum class ContainerBackgroundTransitionStyle { identity, opacity };

struct SwipeGesture
{
    enum class Direction { left, right, up, down };
    double minimumDistance = 10;

    // The direction of a drag's whole translation (x right, y down); a tie counts as vertical.
    static Direction direction(QPointF translation);
    static QString rawValue(Direction d);
    static std::optional<Direction> directionFromRawValue(const QString &text);
};

struct ContainerViewDismissGesture
{
    enum class Kind { tap, doubleTap, swipeLeft, swipeRight, swipeUp, swipeDown, longPress, customGesture, disable };
    Kind kind = Kind::disable;
    double minimumPressSeconds = 0; // longPress
    // customGesture: attach a recogniser to `target` that calls `ended` when the gesture ends; the
    // returned object is owned by the caller (destroy it to detach), nullptr when nothing was attached.
    std::function<QObject *(QWidget *target, std::function<void()> ended)> custom;

    static ContainerViewDismissGesture tap() { return {Kind::tap, 0, {}}; }
    static ContainerViewDismissGesture doubleTap() { return {Kind::doubleTap, 0, {}}; }
    static ContainerViewDismissGesture swipeLeft() { return {Kind::swipeLeft, 0, {}}; }
    static ContainerViewDismissGesture swipeRight() { return {Kind::swipeRight, 0, {}}; }
    static ContainerViewDismissGesture swipeUp() { return {Kind::swipeUp, 0, {}}; }
    static ContainerViewDismissGesture swipeDown() { return {Kind::swipeDown, 0, {}}; }
    static ContainerViewDismissGesture longPress(double seconds) { return {Kind::longPress, seconds, {}}; }
    static ContainerViewDismissGesture customGesture(decltype(custom) g) { return {Kind::customGesture, 0, std::move(g)}; }
    static ContainerViewDismissGesture disable() { return {}; }

    // Attaches the gesture to `target` (and everything inside it): it runs the action when it ends.
    // Destroying the returned object detaches it; nothing for `disable`.
    std::unique_ptr<QObject> makeGesture(QWidget *target, std::function<void()> dismissAction) const;
};

struct ContainerViewShadowStyle
{
    enum class Kind { radius, custom, disable };
    Kind kind = Kind::disable;
    QColor color;
    double radius = 0;
    double x = 0;
    double y = 0;

    // Black at 33 % opacity, not offset.
    static ContainerViewShadowStyle fromRadius(double r) { return {Kind::radius, QColor(0, 0, 0, 84), r, 0, 0}; }
    static ContainerViewShadowStyle custom(const QColor &c, double r, double x, double y) { return {Kind::custom, c, r, x, y}; }
    static ContainerViewShadowStyle disable() { return {}; }
};

// Insertion and removal of a shown view. Identity: everything off.
struct ContainerTransition
{
    bool opacity = false;              // fades
    std::optional<double> scale;       // scales from this factor
    std::optional<Qt::Edge> moveEdge;  // moves in from (and out to) this edge, by its own size

    static ContainerTransition identity() { return {}; }
    static ContainerTransition fade() { return {true, {}, {}}; }
    static ContainerTransition scaled(double from = 0) { return {false, from, {}}; }
    static ContainerTransition move(Qt::Edge edge) { return {false, {}, edge}; }
    ContainerTransition combined(const ContainerTransition &other) const;
    bool isIdentity() const { return !opacity && !scale && !moveEdge; }
};

// How a change is animated. The default is the toolkit's usual ease; tests scale durations to 0.
struct ContainerAnimation
{
    int durationMs = 350;
    QEasingCurve::Type easing = QEasingCurve::InOutQuad;

    static ContainerAnimation defaultAnimation() { return {}; }
    static ContainerAnimation easeInZero() { return {0, QEasingCurve::InQuad}; }
    int scaledDuration() const;
    bool operator==(const ContainerAnimation &o) const { return durationMs == o.durationMs && easing == o.easing; }

    // Process-wide factor for every overlay animation (1 by default; 0 makes every change instant).
    static double durationScale();
    static void setDurationScale(double factor);
};

struct ContainerEdgeInsets
{
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    bool operator==(const ContainerEdgeInsets &) const = default;
};

// How one shown view is presented; also the container-wide values of the same settings.
struct ContainerViewConfiguration
{
    std::optional<Qt::Alignment> alignment;
    std::optional<bool> tapToDismiss;
    std::optional<ContainerBackgroundStyle> backgroundStyle;
    ContainerBackgroundTransitionStyle backgroundTransitionStyle = ContainerBackgroundTransitionStyle::opacity;
    std::optional<ContainerViewShadowStyle> shadowStyle;
    std::optional<ContainerViewDismissGesture> dismissGesture;
    std::optional<ContainerTransition> transition;
    std::optional<ContainerViewAutoDismiss> autoDismiss;
    std::function<void()> disappearAction;
    std::function<void()> appearAction;
    std::optional<ContainerAnimation> animation = ContainerAnimation::defaultAnimation();
};

// The container's arrangement and queue discipline.
struct ContainerTypeConfiguration
{
    ContainerTypeConfiguration(ContainerViewDisplayType d, ContainerViewQueueType q) : displayType(d), queueType(q) {}
    ContainerViewDisplayType displayType;
    ContainerViewQueueType queueType;
    double delayForShowingNext = 0.5;
    quint64 maximumNumberOfViewsInMultiple = std::numeric_limits<quint64>::max();
};

// The container's geometry.
struct ContainerCompositionConfiguration
{
    double spacing = 10;
    ContainerEdgeInsets insets;
    bool clipped = false;
    ContainerIgnoresSafeArea ignoresSafeArea;
    ContainerDisplayOrder displayOrder = ContainerDisplayOrder::ascending;
};

// One container's whole configuration: geometry, discipline and the container-wide view settings.
struct ContainerConfiguration : ContainerCompositionConfiguration, ContainerTypeConfiguration, ContainerViewConfiguration
{
    ContainerConfiguration(ContainerViewDisplayType d, ContainerViewQueueType q) : ContainerTypeConfiguration(d, q) {}
    const ContainerViewConfiguration &viewPart() const { return *this; }
};
