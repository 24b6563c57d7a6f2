/*
 * Takes a container's actions from its channel and turns them into changes of two queues,
 * announcing those of the shown one by signal. A show goes through the discipline's handler to
 * pushView; a dismissal ends in dismiss, then removeView. Both report a changed main queue to
 * mainQueueDidChange, which may start a transfer from the waiting queue, at once or by timer, and
 * that transfer calls pushView again. m_transferring keeps the multiple discipline to one pending
 * transfer at a time. Nothing here locks, so calls belong on the GUI thread.
 */
#include "overlay/ContainerQueueHandler.h"

#include "overlay/ContainerManager.h"
#include "overlay/PresentationFlag.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// Shared by all handlers in the process, so a sequence number is never given out twice.
std::atomic<quint64> g_sequence{0};
}

ContainerQueueHandler::ContainerQueueHandler(const QString &container, ContainerManager &manager,
                                             ContainerViewQueueType queueType,
                                             std::optional<ContainerAnimation> animation, double delayForShowingNext,
                                             quint64 maximumNumberOfViewsInMultiple,
                                             ContainerDisplayOrder displayOrder, QObject *parent)
    : QObject(parent), m_container(container), m_queueType(queueType), m_animation(animation),
      m_delayForShowingNext(delayForShowingNext), m_displayOrder(displayOrder),
      m_maximum(maximumNumberOfViewsInMultiple), m_manager(manager)
{
}

ContainerQueueHandler::~ContainerQueueHandler() = default;

void ContainerQueueHandler::log(const QString &message) const
{
    m_manager.logMessage(OverlayContainerLogType::info, message, 2);
}

void ContainerQueueHandler::connect()
{
    // Registering comes first because it makes the channel to subscribe to; a container already
    // using the name is replaced.
    const auto publisher = m_manager.registerContainer(m_container);
    // The subscription is owned here, so nothing reaches a handler that is gone.
    m_cancellable = publisher->subscribe([this](const OverlayContainerAction &action) { handleAction(action); });
    log(QStringLiteral("container `%1` connected").arg(m_container));
}

void ContainerQueueHandler::disconnect()
{
    // The subscription and the name go before the queues are emptied, so no new action can add a
    // view during the clearing.
    m_cancellable.reset();
    m_manager.removeContainer(m_container);
    dismissAll(false);
    log(QStringLiteral("container `%1` disconnected").arg(m_container));
}

void ContainerQueueHandler::handleAction(const OverlayContainerAction &action)
{
    if (m_manager.logs(2))
        log(QStringLiteral("`%1` get a action from manager %2").arg(m_container, action.description()));
    switch (m_queueType) {
    case ContainerViewQueueType::oneByOne: handleOneByOne(action); break;
    case ContainerViewQueueType::oneByOneWaitFinish: handleOneByOneWaitFinish(action); break;
    case ContainerViewQueueType::multiple: handleMultiple(action); break;
    }
}

void ContainerQueueHandler::handleOneByOne(const OverlayContainerAction &action)
{
    if (action.kind != OverlayContainerAction::Kind::show)
        return handleDismissals(action);
    // The old view leaves animated even if the new one comes in without animation. Removing it
    // first puts the new view at index 0.
    dismissFirstInMainQueue();
    pushView(*action.view, QueueType::main, action.animated);
}

void ContainerQueueHandler::handleOneByOneWaitFinish(const OverlayContainerAction &action)
{
    if (action.kind != OverlayContainerAction::Kind::show)
        return handleDismissals(action);
    pushView(*action.view, m_mainQueue.isEmpty() ? QueueType::main : QueueType::temporary, action.animated);
}

void ContainerQueueHandler::handleMultiple(const OverlayContainerAction &action)
{
    if (action.kind != OverlayContainerAction::Kind::show)
        return handleDismissals(action);
    // A free place isn't enough: while views wait, a new one queues behind them. With a maximum of
    // 2, one shown and one waiting for its delay, the new view becomes second in the waiting
    // queue.
    const bool room = quint64(m_mainQueue.size()) < m_maximum && m_tempQueue.isEmpty();
    pushView(*action.view, room ? QueueType::main : QueueType::temporary, action.animated);
}

void ContainerQueueHandler::handleDismissals(const OverlayContainerAction &action)
{
    switch (action.kind) {
    case OverlayContainerAction::Kind::dismiss: dismiss(action.id, action.animated); break;
    case OverlayContainerAction::Kind::dismissAll: dismissAll(action.animated); break;
    case OverlayContainerAction::Kind::dismissShowing: dismissShowing(action.animated); break;
    case OverlayContainerAction::Kind::dismissTopmostView: dismissTopmostView(action.animated); break;
    case OverlayContainerAction::Kind::show: break;
    }
}

// Returns a copy, so dismiss can still read the view's configuration and flag after its removal.
std::optional<std::pair<IdentifiableContainerView, QueueType>> ContainerQueueHandler::findView(const QUuid &id) const
{
    for (const auto &v : m_mainQueue)
        if (v.id == id)
            return std::make_pair(v, QueueType::main);
    for (const auto &v : m_tempQueue)
        if (v.id == id)
            return std::make_pair(v, QueueType::temporary);
    return std::nullopt;
}

ContainerAnimation ContainerQueueHandler::resolvedAnimation(const IdentifiableContainerView &view) const
{
    if (view.configuration.animation)
        return *view.configuration.animation;
    if (m_animation)
        return *m_animation;
    return ContainerAnimation::easeInZero();
}

void ContainerQueueHandler::pushView(IdentifiableContainerView view, QueueType to, bool animated)
{
    // Stamped on each push, so a view that waited gets a new stamp and number when it is shown,
    // and the topmost view is judged by when it appeared.
    view.timeStamp = QDateTime::currentDateTimeUtc();
    view.sequence = ++g_sequence;
    if (to == QueueType::temporary) {
        m_tempQueue.append(std::move(view));
        return;
    }
    // Needed for the main queue alone; waiting views return above without a signal.
    const ContainerAnimation animation = animated ? resolvedAnimation(view) : ContainerAnimation::easeInZero();
    m_mainQueue.append(view);
    emit viewInserted(view, int(m_mainQueue.size()) - 1, animation);
    mainQueueDidChange();
}

void ContainerQueueHandler::removeView(const QUuid &id, QueueType from, const ContainerAnimation &animation)
{
    auto &queue = from == QueueType::main ? m_mainQueue : m_tempQueue;
    const auto it = std::find_if(queue.begin(), queue.end(), [&](const auto &v) { return v.id == id; });
    if (it == queue.end())
        return;
    const int index = int(it - queue.begin());
    const IdentifiableContainerView removed = queue.takeAt(index);
    if (from == QueueType::temporary)
        return;
    // Emitted before mainQueueDidChange, which with no delay may insert the next view inside this
    // same call; the other order would give followers indexes that don't match.
    emit viewRemoved(removed, index, animation);
    mainQueueDidChange();
}

void ContainerQueueHandler::dismiss(const QUuid &id, bool animated)
{
    const auto found = findView(id);
    // Unknown identifiers are ignored, which also ends the loop when resetting a flag below makes
    // a presenter send the same dismiss again.
    if (!found)
        return;
    // These names refer to the copy in found and stay valid after the removal. The id argument may
    // point into the queue itself, as from dismissFirstInMainQueue, so it must not be read once
    // removeView has run.
    const auto &[view, queue] = *found;
    if (queue == QueueType::temporary)
        removeView(id, QueueType::temporary, ContainerAnimation::easeInZero());
    else
        removeView(id, QueueType::main, animated ? resolvedAnimation(view) : ContainerAnimation::easeInZero());
    if (view.isPresented)
        view.isPresented->setValue(false);
}

void ContainerQueueHandler::dismissFirstInMainQueue()
{
    if (!m_mainQueue.isEmpty())
        dismiss(m_mainQueue.first().id, true);
}

void ContainerQueueHandler::dismissShowing(bool animated)
{
    // Iterates over a copy because dismiss changes the queue. A waiting view that moves in during
    // the loop isn't in the copy and stays.
    const auto showing = m_mainQueue;
    for (const auto &v : showing)
        dismiss(v.id, animated);
}

void ContainerQueueHandler::dismissAll(bool animated)
{
    // The waiting views go first, so none of them moves in while the shown ones go.
    const auto waiting = m_tempQueue;
    for (const auto &v : waiting)
        dismiss(v.id, false);
    dismissShowing(animated);
}

void ContainerQueueHandler::dismissTopmostView(bool animated)
{
    if (m_mainQueue.isEmpty())
        return;
    // Ascending takes the newest view, otherwise the oldest: of the sequences 4, 7 and 9 it
    // dismisses 9 or 4. The empty check above keeps max_element from returning end.
    const bool ascending = m_displayOrder == ContainerDisplayOrder::ascending;
    // The sequence orders like the stamp but never ties.
    const auto topmost = std::max_element(m_mainQueue.begin(), m_mainQueue.end(), [&](const auto &a, const auto &b) {
        return ascending ? a.sequence < b.sequence : a.sequence > b.sequence;
    });
    dismiss(topmost->id, animated);
}

void ContainerQueueHandler::mainQueueDidChange()
{
    switch (m_queueType) {
    case ContainerViewQueueType::oneByOne:
        break;
    case ContainerViewQueueType::oneByOneWaitFinish:
        // Filling the queue also comes here, but the wait starts only when the last shown view has
        // gone.
        if (m_mainQueue.isEmpty())
            scheduleTransfer(m_delayForShowingNext);
        break;
    case ContainerViewQueueType::multiple:
        // One transfer runs at a time, and its push leads back here for the next. With a maximum
        // of 3, three views waiting and a delay of 0.5, dismissing all three shown views starts
        // one timer; the waiting ones enter at about 0.5, 1.0 and 1.5 seconds.
        if (quint64(m_mainQueue.size()) < m_maximum && !m_transferring) {
            m_transferring = true;
            scheduleTransfer(m_delayForShowingNext);
        }
        break;
    }
}

void ContainerQueueHandler::scheduleTransfer(double delay)
{
    if (m_tempQueue.isEmpty()) {
        // The caller may have set the flag just before; left true, it would block later transfers.
        m_transferring = false;
        return;
    }
    // Written as a negation so that NaN counts as no delay too.
    if (!(delay > 0)) {
        transferFirstTempView();
        return;
    }
    // Rounded up so the wait is never shorter than asked: 0.0004 seconds becomes 1 ms. The limit
    // is checked before the cast, since converting a double too large for int is undefined.
    const double ms = std::ceil(delay * 1000.0);
    const int interval = ms < double(std::numeric_limits<int>::max()) ? int(ms) : std::numeric_limits<int>::max();
    // With this as context object, the timer doesn't fire once the handler is destroyed.
    QTimer::singleShot(interval, Qt::PreciseTimer, this, [this] { transferFirstTempView(); });
}

void ContainerQueueHandler::transferFirstTempView()
{
    // The waiting views may have been dismissed while the timer ran.
    if (m_tempQueue.isEmpty()) {
        m_transferring = false;
        return;
    }
    IdentifiableContainerView view = m_tempQueue.takeFirst();
    // Cleared before pushView, because mainQueueDidChange starts the next transfer only while it
    // is false.
    m_transferring = false;
    pushView(std::move(view), QueueType::main, true);
}
