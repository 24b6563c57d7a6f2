#pragma once

#include "overlay/ContainerConfiguration.h"

#include <functional>
#include <vector>

// The settings one shown view is decorated with, each taken from the view's own configuration or
// the container's by the layout's rules.
struct ResolvedViewDecoration
{
    ContainerViewShadowStyle shadowStyle;
    ContainerViewDismissGesture dismissGesture;
    ContainerTransition transition;
    ContainerViewAutoDismiss autoDismiss;
    Qt::Alignment alignment = Qt::AlignCenter;      // stacking only
    ContainerBackgroundStyle backgroundStyle;      // stacking only: the view's own background layer
    bool tapToDismiss = false;                     // stacking only: a tap on that layer
    ContainerBackgroundTransitionStyle backgroundTransitionStyle = ContainerBackgroundTransitionStyle::opacity;
    std::vector<std::function<void()>> appearActions;    // the view's first, then the container's
    std::vector<std::function<void()>> disappearActions; // the same
};

ResolvedViewDecoration resolveViewDecoration(const ContainerViewConfiguration &view,
                                             const ContainerConfiguration &container);
