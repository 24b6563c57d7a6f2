#pragma once

#include "overlay/ContainerConfiguration.h"

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// What a view shown inside a container may know about that container.
struct ContainerEnvironment
{
    QString containerName;
    QRect containerFrame; // global coordinates
    ContainerViewDisplayType containerViewDisplayType = ContainerViewDisplayType::stacking;
    ContainerViewQueueType containerViewQueueType = ContainerViewQueueType::multiple;
    std::function<void()> dismiss;

    // What a view outside any container reads; its dismiss only logs a warning.
    static const ContainerEnvironment &defaultValue();
};

// The environment of the container that shows `widget` (or one of its ancestors); the default value
// outside any container.
ContainerEnvironment containerEnvironment(const QWidget *widget);

// A shown widget that wants its container's environment pushed to it implements this.
class ContainerAware
{
public:
    virtual ~ContainerAware() = default;
    virtual void setContainerEnvironment(const ContainerEnvironment &environment) = 0;
};
