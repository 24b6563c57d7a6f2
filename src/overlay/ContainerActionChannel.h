#pragma once

#include "overlay/OverlayContainerAction.h"

#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

// One container's action channel: what is sent from any thread reaches every live subscriber on the
// GUI thread, on a later turn of its event loop, in the order sent. A subscriber gets nothing more
// once its subscription object is gone.
class ContainerActionChannel
{
public:
    using Receiver = std::function<void(const OverlayContainerAction &)>;
    struct Subscription
    {
        Receiver receive;
    };

    void send(const OverlayContainerAction &action);
    // Keep the result alive for as long as actions should arrive.
    [[nodiscard]] std::shared_ptr<Subscription> subscribe(Receiver receiver);

private:
    QMutex m_mutex;
    std::vector<std::weak_ptr<Subscription>> m_subscribers;
};

using ContainerActionPublisher = std::shared_ptr<ContainerActionChannel>;
