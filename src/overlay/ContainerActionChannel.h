#pragma once

#include "overlay/OverlayContainerAction.h"

#include <QMutex>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// One container's action channel: what is sent from any thread reaches every live subscriber on the
// GUI thread, on a later turn of its event loop, in the order sent. A subscriber gets nothing more
// once its subscription object is gone. Deliveries are drained a few milliseconds per turn, so a burst
// of actions never holds the GUI thread for a frame.
class ContainerActionChannel
{
public:
    using Receiver = std::function<void(const OverlayContainerAction &)>;
    struct State;
    // Keep it alive for as long as actions should arrive; destroy it on the GUI thread.
    class Subscription
    {
    public:
        explicit Subscription(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~Subscription();
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;

    private:
        std::shared_ptr<State> m_state;
    };

    void send(const OverlayContainerAction &action);
    [[nodiscard]] std::shared_ptr<Subscription> subscribe(Receiver receiver);

private:
    QMutex m_mutex;
    std::vector<std::weak_ptr<State>> m_subscribers;
};

using ContainerActionPublisher = std::shared_ptr<ContainerActionChannel>;

// Runs posted work on the GUI thread in the order posted, a few milliseconds per turn of the loop.
// Callable from any thread. The overlay's hops and deliveries share one, so together they stay
// within the few milliseconds of a turn (two queues would each take their share in the same turn).
class BudgetedMainQueue
{
    struct Shared
    {
        QMutex mutex;
        std::deque<std::function<void()>> work;
        bool drainPosted = false;
    };

public:
    static BudgetedMainQueue &shared();
    void post(std::function<void()> work);

private:
    static void drain(const std::shared_ptr<Shared> &shared);
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
