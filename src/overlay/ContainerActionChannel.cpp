#include "overlay/ContainerActionChannel.h"

#include <QCoreApplication>

#include <algorithm>

void ContainerActionChannel::send(const OverlayContainerAction &action)
{
    std::vector<std::weak_ptr<Subscription>> subscribers;
    {
        QMutexLocker lock(&m_mutex);
        std::erase_if(m_subscribers, [](const auto &w) { return w.expired(); });
        subscribers = m_subscribers;
    }
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    // One queued call per subscriber on the GUI thread; posts from one thread keep their order. A
    // subscription dropped before its turn (the container went) gets nothing.
    for (const auto &weak : subscribers)
        QMetaObject::invokeMethod(app, [weak, action] {
            if (auto subscription = weak.lock(); subscription && subscription->receive)
                subscription->receive(action);
        }, Qt::QueuedConnection);
}

std::shared_ptr<ContainerActionChannel::Subscription> ContainerActionChannel::subscribe(Receiver receiver)
{
    auto subscription = std::make_shared<Subscription>(Subscription{std::move(receiver)});
    QMutexLocker lock(&m_mutex);
    m_subscribers.push_back(subscription);
    return subscription;
}
