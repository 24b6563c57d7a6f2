/*
 * Routes show and dismiss requests to containers by name: registerContainer puts a new channel in
 * the table, and the sending methods look the name up and pass an action to the channel they find.
 * m_mutex guards the table and the logger pointer and is held just long enough to read or change
 * them, so sending and logging run unlocked. It is not recursive: code that holds it must not call
 * logger, logMessage, getPublisher or anything else that locks it. The toast functions at the end
 * choose the container's name on the calling thread and send on the GUI thread through
 * onMainInOrder.
 */
#include "overlay/ContainerManager.h"

#include "overlay/HUDContainerConfiguration.h"
#include "overlay/Message.h"

#include "AppBasic/Dispatch.h"

#include <QDebug>

#include <algorithm>

namespace {
QString quoted(const QString &name)
{
    return QLatin1Char('`') + name + QLatin1Char('`');
}
} // namespace

ContainerManager &ContainerManager::shared()
{
    // Never destroyed: containers and late senders may still reach it while the process ends.
    static ContainerManager *instance = [] {
        // C++ runs this initializer once even when several threads arrive together. Calling
        // shared() from inside it would re-enter the initialization, which the language leaves
        // undefined.
        auto *manager = new ContainerManager;
        installOverlayToastPresenter();
        return manager;
    }();
    return *instance;
}

ContainerManager::ContainerManager() : m_logger(std::make_shared<OverlayContainerDefaultLogger>())
{
}

// Hands out a shared pointer copied under the lock, so a logger in use stays alive when setLogger
// replaces it meanwhile.
std::shared_ptr<OverlayContainerLoggerProtocol> ContainerManager::logger() const
{
    QMutexLocker lock(&m_mutex);
    return m_logger;
}

void ContainerManager::setLogger(std::shared_ptr<OverlayContainerLoggerProtocol> logger)
{
    QMutexLocker lock(&m_mutex);
    m_logger = std::move(logger);
}

bool ContainerManager::logs(int requiredLevel) const
{
    // The level is tested first, so a call below it never takes the mutex.
    return debugLevel() >= requiredLevel && logger();
}

void ContainerManager::logMessage(OverlayContainerLogType type, const QString &message, int requiredLevel) const
{
    if (debugLevel() < requiredLevel)
        return;
    // The local copy lets log() run without the mutex, so a logger may call back into the manager.
    if (auto l = logger())
        l->log(type, message);
}

ContainerActionPublisher ContainerManager::registerContainer(const QString &name)
{
    // Replacing a name erases its entry and appends a new one, so the container moves to the end
    // of the registration order: with A, B, C in the table, registering A again gives B, C, A.
    if (isRegistered(name)) {
        removeContainer(name);
        logMessage(OverlayContainerLogType::error,
                   QStringLiteral("Container %1 already exists. The new container will replace the old one.")
                       .arg(quoted(name)),
                   1);
    }
    auto publisher = std::make_shared<ContainerActionChannel>();
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find_if(m_publishers.begin(), m_publishers.end(), [&](const auto &e) { return e.first == name; });
        if (it != m_publishers.end())
            it->second = publisher; // registered again meanwhile from another thread: the later one wins
        else
            m_publishers.emplace_back(name, publisher);
    }
    return publisher;
}

void ContainerManager::removeContainer(const QString &name)
{
    {
        // The inner scope releases the mutex before logMessage, which locks it again to read the
        // logger.
        QMutexLocker lock(&m_mutex);
        std::erase_if(m_publishers, [&](const auto &e) { return e.first == name; });
    }
    logMessage(OverlayContainerLogType::info, quoted(name) + QStringLiteral(" has been removed from manager"), 2);
}

std::vector<std::pair<QString, ContainerActionPublisher>> ContainerManager::publishers() const
{
    // A copy, so dismissAllViewNotIn can send while other code registers or removes containers;
    // changes made after the copy don't show in it.
    QMutexLocker lock(&m_mutex);
    return m_publishers;
}

bool ContainerManager::isRegistered(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    return std::any_of(m_publishers.begin(), m_publishers.end(), [&](const auto &e) { return e.first == name; });
}

std::optional<ContainerActionPublisher> ContainerManager::getPublisher(const QString &name) const
{
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &[n, p] : m_publishers)
            if (n == name)
                return p;
    }
    // Reached after the lock has been released, because logging takes the same mutex.
    logMessage(OverlayContainerLogType::error,
               QStringLiteral("Can't get view publisher for %1,The overlay container should be registered first.")
                   .arg(quoted(name)),
               1);
    return std::nullopt;
}

std::optional<QUuid> ContainerManager::show(AnyContainerView view, std::optional<QUuid> id, const QString &container,
                                            ContainerViewConfiguration configuration,
                                            std::shared_ptr<PresentationFlag> isPresented, bool animated)
{
    // Looked up before anything else, so an unknown container costs no identifier and the caller
    // gets nothing back; getPublisher has logged the reason.
    const auto publisher = getPublisher(container);
    if (!publisher)
        return std::nullopt;
    const QUuid identifier = id.value_or(QUuid::createUuid());
    // Copied now because the view is moved into the action below, while the log line still needs
    // its type name.
    const QString typeName = view.typeName;
    (*publisher)->send(OverlayContainerAction::show(
        IdentifiableContainerView(identifier, std::move(view), std::move(configuration), std::move(isPresented)),
        animated));
    if (logs(2))
        logMessage(OverlayContainerLogType::info,
                   QStringLiteral("send view %1 to container: %2").arg(quoted(typeName), quoted(container)), 2);
    return identifier;
}

std::optional<QUuid> ContainerManager::show(AnyContainerView view, const QString &container,
                                            ContainerViewConfiguration configuration, bool animated)
{
    return show(std::move(view), std::nullopt, container, std::move(configuration), {}, animated);
}

void ContainerManager::send(const QString &name, const OverlayContainerAction &action)
{
    // An unregistered name drops the action, leaving just the error line from getPublisher.
    if (const auto publisher = getPublisher(name))
        (*publisher)->send(action);
}

void ContainerManager::dismiss(const QUuid &viewID, const QString &container, bool animated)
{
    send(container, OverlayContainerAction::dismiss(viewID, animated));
}

void ContainerManager::dismissAllView(const QStringList &in, bool onlyShowing, bool animated)
{
    const auto action = onlyShowing ? OverlayContainerAction::dismissShowing(animated)
                                    : OverlayContainerAction::dismissAll(animated);
    for (const auto &name : in)
        send(name, action);
}

void ContainerManager::dismissAllViewNotIn(const QStringList &notIn, bool onlyShowing, bool animated)
{
    const auto action = onlyShowing ? OverlayContainerAction::dismissShowing(animated)
                                    : OverlayContainerAction::dismissAll(animated);
    // Sends straight to the channels in the snapshot, with no second lookup, so a container
    // removed during the loop causes no error line.
    for (const auto &[name, publisher] : publishers())
        if (!notIn.contains(name))
            publisher->send(action);
}

void ContainerManager::dismissTopmostView(const QStringList &in, bool animated)
{
    for (const auto &name : in)
        send(name, OverlayContainerAction::dismissTopmostView(animated));
}

// ---- toasts ----

namespace {

// The toast front's hop to the GUI thread goes through the overlay's one budgeted queue, shared by
// every thread, so a thread's toasts and its clearing keep their order.
void onMainInOrder(std::function<void()> work)
{
    // On the GUI thread the work runs before this returns, ahead of anything other threads still
    // have queued. Only the order within one thread is kept.
    if (isMainThread())
        work();
    else
        BudgetedMainQueue::shared().post(std::move(work));
}

void presentHUDMessage(ContainerManager &manager, const QString &containerName, const Message &message)
{
    // Named on the calling thread: a burst from workers leaves the GUI thread less to do.
    const QUuid id = QUuid::createUuid();
    // The name and message are captured by value because the caller's may be gone when the work
    // runs. The manager is captured by reference, so it must outlive the queue, as shared() does.
    onMainInOrder([&manager, containerName, message, id] {
        // The name was taken at the call; its container may have gone since (a sheet closed). The
        // toast then goes to the main window rather than nowhere.
        QString target = containerName;
        // The switch needs a registered main container. If neither name is registered the target
        // stays as it was, and show logs the error and presents nothing.
        if (!manager.isRegistered(target) && manager.isRegistered(hudContainerName()))
            target = hudContainerName();
        manager.show(message.containerView(), id, target, message.configuration(), {}, true);
    });
}

} // namespace

void ContainerManager::showHUD(const QString &title, const std::optional<QString> &subtitle, const QImage &image,
                               bool loading, double delay)
{
    Message message;
    message.height = 50;
    message.title = title;
    message.subTitle = subtitle;
    message.textColor = hudTextColor();
    message.imageInfo = HUDImageInfo{image, std::nullopt};
    message.loading = loading;
    message.delay = delay;

    auto &manager = shared();
    presentHUDMessage(manager, currentHUDContainerName(), message);
    // Printed even if the toast is still queued or finds no container later.
    qInfo().noquote() << QStringLiteral("HUD:") + message.description();
}

void ContainerManager::dismissAllHUD(const std::optional<QString> &extraContainerName)
{
    QStringList names{hudContainerName(), hudSheetContainerName()};
    // Added without a check for repeats; naming a container twice just sends it dismissAll twice.
    if (extraContainerName)
        names << *extraContainerName;
    const QString current = currentHUDContainerName(); // taken at the call, as a toast's container is
    // The current container is often one of the fixed two, so it is added only when absent.
    if (!names.contains(current))
        names << current;
    // Sent on the GUI thread, so it is ordered with the toasts the same thread sent before it.
    onMainInOrder([names] { shared().dismissAllView(names, false, true); });
}
