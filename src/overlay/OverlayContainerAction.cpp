/*
 * Renders an action as one line of text for the log, naming the case and showing just the fields
 * that case uses.
 */
#include "overlay/OverlayContainerAction.h"

namespace {
QString flag(bool animated)
{
    return animated ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString OverlayContainerAction::description() const
{
    switch (kind) {
    case Kind::show:
        // A show action without a view leaves both places blank: "show(view:  , animated: true)".
        // Passing the three texts to one arg() keeps a "%1" inside them from being replaced.
        return QStringLiteral("show(view: %1 %2, animated: %3)")
            .arg(view ? view->view.typeName : QString(), view ? view->id.toString(QUuid::WithoutBraces) : QString(),
                 flag(animated));
    case Kind::dismiss:
        return QStringLiteral("dismiss(id: %1, animated: %2)").arg(id.toString(QUuid::WithoutBraces), flag(animated));
    case Kind::dismissAll:
        return QStringLiteral("dismissAll(animated: %1)").arg(flag(animated));
    case Kind::dismissShowing:
        return QStringLiteral("dismissShowing(animated: %1)").arg(flag(animated));
    case Kind::dismissTopmostView:
        return QStringLiteral("dismissTopmostView(animated: %1)").arg(flag(animated));
    }
    return {};
}
