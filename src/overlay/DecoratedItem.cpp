/*
 * Holds one shown view's content widget inside a larger item, and moves, fades, scales and removes
 * it, with an optional background layer beside it. place() sets m_layoutRect and the transitions
 * set m_progress; applyGeometry() turns the two into the item's geometry, so a move and a
 * transition can run together. Animations go through startAnimation(), which keeps one per slot.
 * enter() starts the way in and leave() the way out, which ends in the left signal. Gesture,
 * background tap, timer and presentation flag lead to m_dismiss; nothing here calls leave()
 * itself.
 */
#include "overlay/DecoratedItem.h"

#include "AppBasic/RasterBands.h"
#include "overlay/HUDView.h"
#include "overlay/PresentationFlag.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Replaces the animation in `slot` with one from `from` to `to`. The slot is captured by reference
// until the animation finishes, so it must be a member of `owner`, whose destruction also ends the
// connections.
void startAnimation(QVariantAnimation *&slot, QObject *owner, const QVariant &from, const QVariant &to,
                    const ContainerAnimation &animation, std::function<void(const QVariant &)> step,
                    std::function<void()> done)
{
    if (slot) {
        // Stopping an animation midway does not emit finished, so the replaced animation's `done`
        // is dropped and only the new one's will run.
        slot->stop();
        slot->deleteLater();
        slot = nullptr;
    }
    const int ms = animation.scaledDuration();
    // With no time or no distance, step and done run before this function returns, so callers must
    // be ready for `done` during their own call.
    if (ms <= 0 || from == to) {
        step(to);
        if (done)
            done();
        return;
    }
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setDuration(ms);
    a->setEasingCurve(animation.easing);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, [step](const QVariant &v) { step(v); });
    // The slot is cleared before `done` runs, so `done` may start another animation in it. The
    // comparison keeps a newer animation that step(to) may have put there.
    QObject::connect(a, &QVariantAnimation::finished, owner, [a, &slot, step, to, done] {
        step(to);
        if (slot == a)
            slot = nullptr;
        a->deleteLater();
        if (done)
            done();
    });
    slot = a;
    a->start();
}

} // namespace

// ---- background layer ----

ContainerBackgroundLayer::ContainerBackgroundLayer(const ContainerBackgroundStyle &style,
                                                   ContainerBackgroundTransitionStyle transition,
                                                   std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_style(style), m_transition(transition), m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (m_style.kind == ContainerBackgroundStyle::Kind::view) {
        m_view = m_style.backgroundView(this);
        // applyOpacity() casts the view's graphics effect without a check, so this effect has to
        // be in place before the call below and must stay the view's effect.
        m_view->setGraphicsEffect(new QGraphicsOpacityEffect(m_view));
    }
    applyOpacity(0);
}

void ContainerBackgroundLayer::setPresent(bool present, const ContainerAnimation &animation)
{
    // Nothing to do when the layer is already at the wanted end or fading towards it; a second
    // call would restart the fade. A change of direction passes and starts from the current
    // opacity, say from 0.4 back to 0.
    if (present == m_present && (m_fade || m_opacity == (present ? 1.0 : 0.0)))
        return;
    m_present = present;
    // Without the opacity transition the zero-length animation makes startAnimation() jump
    // straight to the end value.
    const ContainerAnimation a =
        m_transition == ContainerBackgroundTransitionStyle::opacity ? animation : ContainerAnimation::easeInZero();
    startAnimation(m_fade, this, m_opacity, present ? 1.0 : 0.0, a,
                   [this](const QVariant &v) { applyOpacity(v.toDouble()); }, {});
}

void ContainerBackgroundLayer::applyOpacity(double value)
{
    m_opacity = value;
    if (m_view)
        static_cast<QGraphicsOpacityEffect *>(m_view->graphicsEffect())->setOpacity(value);
    if (m_view)
        m_view->setGeometry(rect());
    update();
    emit opacityChanged();
}

void ContainerBackgroundLayer::paintEvent(QPaintEvent *event)
{
    // A custom view paints itself; the layer only keeps it at full size here, as there is no
    // resize handler to do so.
    if (m_view) {
        m_view->setGeometry(rect());
        return;
    }
    const QColor fill = m_style.fillColor(this);
    if (fill.alpha() == 0 || m_opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    RasterBands::fillRect(p, event->rect(), fill);
}

void ContainerBackgroundLayer::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    // Accepting the press keeps it from the parent widget and brings the matching release to this
    // layer.
    event->accept();
}

void ContainerBackgroundLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // A layer that is fading out ignores taps. The function is copied first because the call may
    // destroy this layer, and m_onTap with it.
    if (tap && m_onTap && m_present) {
        auto onTap = m_onTap;
        onTap();
    }
}

// ---- decorated item ----

DecoratedItem::DecoratedItem(const IdentifiableContainerView &view, const ContainerConfiguration &container,
                             std::function<void()> dismissAction, QWidget *parent)
    : QWidget(parent), m_view(view), m_decoration(resolveViewDecoration(view.configuration, container)),
      m_dismiss(std::move(dismissAction))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);

    // A missing or failed maker gives an empty widget, so the other methods can use m_content
    // without a null check.
    m_content = m_view.view.make ? m_view.view.make(this) : nullptr;
    if (!m_content)
        m_content = new QWidget(this);
    m_content->setParent(this);

    const auto &shadow = m_decoration.shadowStyle;
    if (shadow.kind != ContainerViewShadowStyle::Kind::disable) {
        auto *effect = new QGraphicsDropShadowEffect(m_content);
        effect->setColor(shadow.color);
        effect->setBlurRadius(shadow.radius * 2); // a blur radius is about twice the shadow's radius
        effect->setOffset(shadow.x, shadow.y);
        m_content->setGraphicsEffect(effect);
    }

    m_gesture = m_decoration.dismissGesture.makeGesture(m_content, m_dismiss);

    // The layer is a child of `parent`, a sibling of this item, so it can cover more than the
    // item's own box. Without tapToDismiss it gets an empty function, and a tap on it does
    // nothing.
    if (container.displayType == ContainerViewDisplayType::stacking
        && m_decoration.backgroundStyle.kind != ContainerBackgroundStyle::Kind::disable) {
        m_background = new ContainerBackgroundLayer(m_decoration.backgroundStyle,
                                                    m_decoration.backgroundTransitionStyle,
                                                    m_decoration.tapToDismiss ? m_dismiss : std::function<void()>(),
                                                    parent);
    }

    if (m_view.isPresented) {
        // The flag going false asks for dismissal, unless the item is already on its way out. The
        // copy keeps the function alive if the call destroys the item.
        connect(m_view.isPresented.get(), &PresentationFlag::changed, this, [this](bool presented) {
            if (!presented && !m_leaving) {
                auto dismiss = m_dismiss;
                dismiss();
            }
        });
    }
}

DecoratedItem::~DecoratedItem()
{
    m_gesture.reset();
    // The layer belongs to the parent widget, so it would outlive the item if it were not deleted
    // here. The QPointer is null if the parent deleted it first.
    delete m_background.data();
}

void DecoratedItem::setEnvironment(const ContainerEnvironment &environment)
{
    m_environment = environment;
    if (auto *aware = dynamic_cast<ContainerAware *>(m_content))
        aware->setContainerEnvironment(environment);
}

// One margin for the four sides, wide enough for blur plus offset: radius 10 with offset (0, 4)
// gives 10 * 2 + 4 = 24.
int DecoratedItem::shadowMargin() const
{
    const auto &s = m_decoration.shadowStyle;
    if (s.kind == ContainerViewShadowStyle::Kind::disable)
        return 0;
    return int(std::ceil(s.radius * 2 + std::max(std::abs(s.x), std::abs(s.y))));
}

QMargins DecoratedItem::overflow() const
{
    // A toast card paints its soft shadow outside the box it is laid out by.
    if (qobject_cast<const HUDView *>(m_content))
        return HUDView::shadowRoom();
    return {};
}

// The limit and the result exclude the overflow, while the widget's own hints include it. For a
// toast with 5 px of shadow room on each side and a limit of 300, the widget may be 310 wide; its
// height is asked for at that width, and the result is 300 wide again.
QSizeF DecoratedItem::contentSize(double maxWidth) const
{
    const QMargins o = overflow();
    const QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    const int width = std::max(0, std::min(hint.width(), int(std::floor(maxWidth)) + o.left() + o.right()));
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : hint.height();
    return QSizeF(std::max(0, width - o.left() - o.right()), std::max(0, height - o.top() - o.bottom()));
}

void DecoratedItem::place(const QRectF &rect, const ContainerAnimation &animation)
{
    // The first placement has no earlier position to move from, so it jumps. A leaving item jumps
    // too, since leave() has stopped m_move and the transition alone animates it from then on.
    if (m_layoutRect.isNull() || m_leaving) {
        m_layoutRect = rect;
        applyGeometry();
        return;
    }
    startAnimation(m_move, this, m_layoutRect, rect, animation,
                   [this](const QVariant &v) {
                       m_layoutRect = v.toRectF();
                       applyGeometry();
                   },
                   {});
}

void DecoratedItem::applyGeometry()
{
    QRectF r = m_layoutRect;
    const auto &t = m_decoration.transition;
    // The shift is a share of the item's own size and touches only the local copy, so m_layoutRect
    // stays the layout's box. With the bottom edge, a height of 80 and progress 0.25, the item
    // sits 0.75 * 80 = 60 px lower.
    if (t.moveEdge && m_progress < 1) {
        const double k = 1 - m_progress;
        switch (*t.moveEdge) {
        case Qt::TopEdge: r.translate(0, -r.height() * k); break;
        case Qt::BottomEdge: r.translate(0, r.height() * k); break;
        case Qt::LeftEdge: r.translate(-r.width() * k, 0); break;
        case Qt::RightEdge: r.translate(r.width() * k, 0); break;
        }
    }
    const int m = shadowMargin();
    const QMargins o = overflow();
    // Rounded, not widened: neighbours keep their exact spacing.
    const QRect box(QPoint(int(std::lround(r.x())), int(std::lround(r.y()))),
                    QSize(int(std::lround(r.width())), int(std::lround(r.height()))));
    // The box grows twice: by the overflow to the content widget's size, then by the shadow margin
    // to the item's size. The content sits at (m, m) inside the item, which leaves its effect room
    // to paint without being cut off.
    const QRect content = box.marginsAdded(o);
    setGeometry(content.adjusted(-m, -m, m, m));
    m_content->setGeometry(m, m, content.width(), content.height());
}

// Progress 0 is fully removed and 1 is in place. The repaint is needed because a fade or scale can
// change the picture without changing the geometry.
void DecoratedItem::setProgress(double p)
{
    m_progress = p;
    applyGeometry();
    update();
}

void DecoratedItem::runTransition(double from, double to, const ContainerAnimation &animation,
                                  std::function<void()> done)
{
    const bool animated = !m_decoration.transition.isIdentity() && animation.scaledDuration() > 0;
    // A transition that only moves needs no picture: applyGeometry() moves the live widget.
    if (animated && (m_decoration.transition.opacity || m_decoration.transition.scale)) {
        // Painted from a picture while it runs, so any widget can fade and scale without an effect.
        m_snapshot = m_content->grab();
        // paintEvent() draws the picture in the content's place; the content left visible would
        // cover it at full opacity and size.
        m_content->hide();
    }
    // Set before the animation starts, so a paint ahead of the first step already uses the
    // starting value.
    m_progress = from;
    startAnimation(m_transition, this, from, to, animated ? animation : ContainerAnimation::easeInZero(),
                   [this](const QVariant &v) { setProgress(v.toDouble()); },
                   [this, done] {
                       // After the way in, the live content replaces the picture. On the way out
                       // both stay as they are, so the content does not flash up again before the
                       // item is removed.
                       if (!m_leaving) {
                           m_snapshot = QPixmap();
                           m_content->show();
                       }
                       if (done)
                           done();
                   });
}

void DecoratedItem::enter(const ContainerAnimation &animation)
{
    runTransition(0, 1, animation, {});
    // The wait is requested at entry, not at the end of the transition. If the item is already
    // leaving when it runs out, nothing more happens.
    if (m_decoration.autoDismiss.kind == ContainerViewAutoDismiss::Kind::seconds)
        ContainerViewAutoDismiss::sleepThenDismiss(m_decoration.autoDismiss.value, this, [this] {
            if (!m_leaving) {
                auto dismiss = m_dismiss;
                dismiss();
            }
        });
    for (const auto &action : m_decoration.appearActions)
        action();
}

// Later calls are ignored, so left is not emitted twice. The way out starts at the current
// progress: an item dismissed at 0.3 of its entry goes from 0.3 to 0. Without an animated
// transition, left is emitted before this method returns, so receivers must be connected
// beforehand.
void DecoratedItem::leave(const ContainerAnimation &animation)
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_gesture.reset();
    // A move still running would go on changing m_layoutRect under the removal transition.
    if (m_move) {
        m_move->stop();
        m_move->deleteLater();
        m_move = nullptr;
    }
    if (m_background)
        m_background->setPresent(false, animation);
    runTransition(m_progress, 0, animation, [this] { emit left(); });
}

QRect DecoratedItem::visibleRect() const
{
    if (auto *hud = qobject_cast<HUDView *>(m_content)) {
        // The card and its shadow; the room above the card takes no clicks.
        const QRect card = hud->cardRect().translated(m_content->pos() + pos());
        // The card's rectangle is carried from content to item to parent coordinates. The shadow
        // room of 5, 0, 5, 11 and the extra 2, 0, 2, 1 make margins of 7 at the sides and 12
        // below.
        return card.marginsAdded(HUDView::shadowRoom() + QMargins(2, 0, 2, 1));
    }
    return geometry();
}

void DecoratedItem::paintEvent(QPaintEvent *)
{
    // No picture means the live content is visible and paints itself.
    if (m_snapshot.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto &t = m_decoration.transition;
    // Clamped because an easing curve may overshoot its end values.
    if (t.opacity)
        p.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const QRectF target = m_content->geometry();
    if (t.scale) {
        // Runs from *t.scale at progress 0 to 1 at progress 1: a scale of 0.8 at progress 0.5
        // gives 0.9. The translations around it keep the centre fixed.
        const double s = *t.scale + (1 - *t.scale) * m_progress;
        p.translate(target.center());
        p.scale(s, s);
        p.translate(-target.center());
    }
    p.drawPixmap(target.topLeft(), m_snapshot);
}

// applyGeometry() moves the item at each animation step, so listeners to visibleRectChanged follow
// it while it travels, not just at the end.
void DecoratedItem::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    emit visibleRectChanged();
}

void DecoratedItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit visibleRectChanged();
}
