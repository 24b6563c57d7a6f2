#pragma once

#include "overlay/IdentifiableContainerView.h"

#include <optional>

// The five commands a container obeys.
struct OverlayContainerAction
{
    enum class Kind { show, dismiss, dismissAll, dismissShowing, dismissTopmostView };
    Kind kind;
    std::optional<IdentifiableContainerView> view; // show
    QUuid id;                                      // dismiss
    bool animated = true;

    static OverlayContainerAction show(IdentifiableContainerView v, bool animated)
    {
        return {Kind::show, std::move(v), {}, animated};
    }
    static OverlayContainerAction dismiss(const QUuid &id, bool animated) { return {Kind::dismiss, {}, id, animated}; }
    static OverlayContainerAction dismissAll(bool animated) { return {Kind::dismissAll, {}, {}, animated}; }
    static OverlayContainerAction dismissShowing(bool animated) { return {Kind::dismissShowing, {}, {}, animated}; }
    static OverlayContainerAction dismissTopmostView(bool animated) { return {Kind::dismissTopmostView, {}, {}, animated}; }

    // A readable rendering of the case and its payload, for the log.
    QString description() const;
};
