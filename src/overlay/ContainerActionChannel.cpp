#include "overlay/ContainerActionChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {
// A turn of the GUI thread's loop spends at most this on queued overlay work.
constexpr qint64 kBudgetMs = 2;
} // namespace

// ---- budgeted queue ----

BudgetedMainQueue &BudgetedMainQueue::shared()
{
    // Never destroyed: late senders may still post while the process ends.
    static auto *queue = new BudgetedMainQueue;
    return *queue;
}

void BudgetedMainQueue::post(std::function<void()> work)
{
    auto *app = QCoreApplication::instance();
    if (!app || !work)
        return;
    bool postDrain = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->work.push_back(std::move(work));
        postDrain = !std::exchange(m_shared->drainPosted, true);
    }
    if (postDrain)
        QMetaObject::invokeMethod(app, [shared = m_shared] { drain(shared); }, Qt::QueuedConnection);
}

void BudgetedMainQueue::drain(const std::shared_ptr<Shared> &shared)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        std::function<void()> next;
        {
            QMutexLocker lock(&shared->mutex);
            if (shared->work.empty()) {
                shared->drainPosted = false;
                return;
            }
            if (clock.nsecsElapsed() >= kBudgetMs * 1000000) {
                // The rest on a later turn, after whatever else waits.
                QMetaObject::invokeMethod(QCoreApplication::instance(), [shared] { drain(shared); },
                                          Qt::QueuedConnection);
                return;
            }
            next = std::move(shared->work.front());
            shared->work.pop_front();
        }
        next();
    }
}

// ---- channel ----

struct ContainerActionChannel::State
{
    Receiver receive;
    bool cancelled = false; // GUI thread only
};

ContainerActionChannel::Subscription::~Subscription()
{
    m_state->cancelled = true;
}

void ContainerActionChannel::send(const OverlayContainerAction &action)
{
    std::vector<std::shared_ptr<State>> subscribers;
    {
        QMutexLocker lock(&m_mutex);
        std::erase_if(m_subscribers, [](const auto &w) { return w.expired(); });
        for (const auto &w : m_subscribers)
            if (auto s = w.lock())
                subscribers.push_back(std::move(s));
    }
    // One delivery queue for every channel: containers receive their actions in the order sent,
    // across containers too. A subscription dropped before its turn (the container went) gets nothing.
    for (const auto &state : subscribers)
        BudgetedMainQueue::shared().post([weak = std::weak_ptr<State>(state), action] {
            if (auto s = weak.lock(); s && !s->cancelled && s->receive)
                s->receive(action);
        });
}

std::shared_ptr<ContainerActionChannel::Subscription> ContainerActionChannel::subscribe(Receiver receiver)
{
    auto state = std::make_shared<State>();
    state->receive = std::move(receiver);
    {
        QMutexLocker lock(&m_mutex);
        m_subscribers.push_back(state);
    }
    return std::make_shared<Subscription>(std::move(state));
}
