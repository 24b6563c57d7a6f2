#pragma once

#include "overlay/ContainerActionChannel.h"
#include "overlay/ContainerConfiguration.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <utility>

class ContainerManager;

enum class QueueType { main, temporary };

// One container's queues: `mainQueue` holds the views it shows, in the order they came in;
// `tempQueue` the views that wait for a place, first in first out. The discipline decides which.
// Pure logic on the GUI thread; the container view follows the insert and remove signals.
class ContainerQueueHandler : public QObject
{
    Q_OBJECT
public:
    ContainerQueueHandler(const QString &container, ContainerManager &manager, ContainerViewQueueType queueType,
                          std::optional<ContainerAnimation> animation, double delayForShowingNext,
                          quint64 maximumNumberOfViewsInMultiple, ContainerDisplayOrder displayOrder,
                          QObject *parent = nullptr);
    ~ContainerQueueHandler() override;

    // Registers the container name with the manager and starts taking its actions.
    void connect();
    // Stops taking actions, unregisters the name and dismisses everything without animation.
    void disconnect();
    bool isConnected() const { return bool(m_cancellable); }

    const QList<IdentifiableContainerView> &mainQueue() const { return m_mainQueue; }
    const QList<IdentifiableContainerView> &tempQueue() const { return m_tempQueue; }
    bool isTransferring() const { return m_transferring; }

    QString container() const { return m_container; }
    ContainerViewQueueType queueType() const { return m_queueType; }
    std::optional<ContainerAnimation> animation() const { return m_animation; }
    void setAnimation(std::optional<ContainerAnimation> a) { m_animation = a; }
    double delayForShowingNext() const { return m_delayForShowingNext; }
    void setDelayForShowingNext(double d) { m_delayForShowingNext = d; }
    quint64 maximumNumberOfViewsInMultiple() const { return m_maximum; }
    void setMaximumNumberOfViewsInMultiple(quint64 m) { m_maximum = m; }
    ContainerDisplayOrder displayOrder() const { return m_displayOrder; }
    void setDisplayOrder(ContainerDisplayOrder o) { m_displayOrder = o; }

    void handleAction(const OverlayContainerAction &action);
    std::optional<std::pair<IdentifiableContainerView, QueueType>> findView(const QUuid &id) const;
    void pushView(IdentifiableContainerView view, QueueType to, bool animated);
    void removeView(const QUuid &id, QueueType from, const ContainerAnimation &animation);
    void dismiss(const QUuid &id, bool animated);
    void dismissFirstInMainQueue();
    void dismissAll(bool animated);
    void dismissShowing(bool animated);
    void dismissTopmostView(bool animated);
    // Moves the first waiting view into `mainQueue` after `delay` seconds (at once when not above 0).
    void scheduleTransfer(double delay);
    void transferFirstTempView();

    // The view's own animation, else the container's, else an instant change.
    ContainerAnimation resolvedAnimation(const IdentifiableContainerView &view) const;

Q_SIGNALS:
    // `index` is the view's position in `mainQueue` after the insertion / before the removal.
    void viewInserted(const IdentifiableContainerView &view, int index, const ContainerAnimation &animation);
    void viewRemoved(const IdentifiableContainerView &view, int index, const ContainerAnimation &animation);

private:
    void handleOneByOne(const OverlayContainerAction &action);
    void handleOneByOneWaitFinish(const OverlayContainerAction &action);
    void handleMultiple(const OverlayContainerAction &action);
    void handleDismissals(const OverlayContainerAction &action);
    void mainQueueDidChange();
    void log(const QString &message) const;

    QList<IdentifiableContainerView> m_mainQueue;
    bool m_transferring = false;
    QList<IdentifiableContainerView> m_tempQueue;
    std::shared_ptr<ContainerActionChannel::Subscription> m_cancellable;
    const QString m_container;
    const ContainerViewQueueType m_queueType;
    std::optional<ContainerAnimation> m_animation;
    double m_delayForShowingNext;
    ContainerDisplayOrder m_displayOrder;
    quint64 m_maximum;
    ContainerManager &m_manager;
};
