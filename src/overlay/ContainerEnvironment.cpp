/*
 * Finds the environment of the container around a widget by climbing its parents to the nearest
 * DecoratedItem, with one shared static value as the fallback.
 */
#include "overlay/ContainerEnvironment.h"

#include "overlay/DecoratedItem.h"

#include <QDebug>
#include <QWidget>

const ContainerEnvironment &ContainerEnvironment::defaultValue()
{
    static const ContainerEnvironment value{
        QStringLiteral("`ContainerEnvironmentKey` Can only be used in container views"),
        QRect(),
        ContainerViewDisplayType::stacking,
        ContainerViewQueueType::multiple,
        [] { qInfo().noquote() << "[WARNING] : `ContainerEnvironmentKey` Can only be used in container views"; },
    };
    return value;
}

ContainerEnvironment containerEnvironment(const QWidget *widget)
{
    // Begins with the widget itself; a null widget skips the loop and gets the default.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *item = qobject_cast<const DecoratedItem *>(w))
            return item->environment();
    return ContainerEnvironment::defaultValue();
}
