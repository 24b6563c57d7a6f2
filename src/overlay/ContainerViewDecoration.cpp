/*
 * Settles which settings a shown view is decorated with. Where both sides may give a setting, the
 * view's value wins, then the container's, then a fallback. Outside stacking, the alignment,
 * background and tap settings keep the defaults of ResolvedViewDecoration.
 */
#include "overlay/ContainerViewDecoration.h"

namespace {
// An optional that holds false still counts as given: a view's tapToDismiss of false beats a
// container's true.
template<class T>
T pick(const std::optional<T> &view, const std::optional<T> &container, T fallback)
{
    if (view)
        return *view;
    if (container)
        return *container;
    return fallback;
}
} // namespace

ResolvedViewDecoration resolveViewDecoration(const ContainerViewConfiguration &view,
                                             const ContainerConfiguration &container)
{
    const bool stacking = container.displayType == ContainerViewDisplayType::stacking;
    ResolvedViewDecoration r;
    // In a row or a column the container decides the shadow alone.
    r.shadowStyle = stacking ? pick(view.shadowStyle, container.shadowStyle, ContainerViewShadowStyle::disable())
                             : container.shadowStyle.value_or(ContainerViewShadowStyle::disable());
    r.dismissGesture = pick(view.dismissGesture, container.dismissGesture, ContainerViewDismissGesture::disable());
    r.transition = pick(view.transition, container.transition, ContainerTransition::identity());
    r.autoDismiss = pick(view.autoDismiss, container.autoDismiss, ContainerViewAutoDismiss::disable());
    if (stacking) {
        r.alignment = pick(view.alignment, container.alignment, Qt::Alignment(Qt::AlignCenter));
        r.backgroundStyle = pick(view.backgroundStyle, container.backgroundStyle, ContainerBackgroundStyle::disable());
        r.tapToDismiss = pick(view.tapToDismiss, container.tapToDismiss, false);
        r.backgroundTransitionStyle = view.backgroundTransitionStyle;
    }
    // The view comes first, so its actions run before the container's. Empty functions are dropped
    // here because DecoratedItem::enter calls the appear actions without checking them.
    for (const auto *c : {&static_cast<const ContainerViewConfiguration &>(view), &container.viewPart()}) {
        if (c->appearAction)
            r.appearActions.push_back(c->appearAction);
        if (c->disappearAction)
            r.disappearActions.push_back(c->disappearAction);
    }
    return r;
}
