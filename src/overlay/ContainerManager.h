#pragma once

#include "overlay/ContainerActionChannel.h"
#include "overlay/OverlayContainerLogger.h"

#include <QImage>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The switchboard between code that wants a view shown in a named overlay container and the
// containers on screen. It keeps one action channel per registered container name and nothing else.
// Every operation may be called from any thread; containers take their actions on the GUI thread.
class ContainerManager
{
public:
    // The process's manager, made on first use and never destroyed. Making it also installs the real
    // toast front behind the kit's toast hook.
    static ContainerManager &shared();

    ContainerManager();
    ContainerManager(const ContainerManager &) = delete;
    ContainerManager &operator=(const ContainerManager &) = delete;

    // Logging: messages reach the logger only when one is set and the level allows (0 nothing,
    // 1 errors, 2 also information).
    std::shared_ptr<OverlayContainerLoggerProtocol> logger() const;
    void setLogger(std::shared_ptr<OverlayContainerLoggerProtocol> logger);
    int debugLevel() const { return m_debugLevel.load(); }
    void setDebugLevel(int level) { m_debugLevel.store(level); }
    void logMessage(OverlayContainerLogType type, const QString &message, int requiredLevel) const;
    // Whether a message of that level would be written (so callers skip building it).
    bool logs(int requiredLevel) const;

    // Container management (the containers' queue handlers call these).
    ContainerActionPublisher registerContainer(const QString &name);
    void removeContainer(const QString &name);
    // The table in registration order.
    std::vector<std::pair<QString, ContainerActionPublisher>> publishers() const;
    std::optional<ContainerActionPublisher> getPublisher(const QString &name) const;
    // Like getPublisher, without its log line.
    bool isRegistered(const QString &name) const;

    // Sends `view` to `container`; the identifier under which it was sent (the given one or a new one),
    // nothing when no container of that name is registered.
    std::optional<QUuid> show(AnyContainerView view, std::optional<QUuid> id, const QString &container,
                              ContainerViewConfiguration configuration,
                              std::shared_ptr<PresentationFlag> isPresented, bool animated);
    std::optional<QUuid> show(AnyContainerView view, const QString &container,
                              ContainerViewConfiguration configuration, bool animated);
    // A value that is its own configuration: it offers `configuration()` and `containerView()`.
    template<class V>
    std::optional<QUuid> show(const V &containerView, const QString &container, bool animated)
    {
        return show(containerView.containerView(), std::nullopt, container, containerView.configuration(), {},
                    animated);
    }
    void dismiss(const QUuid &viewID, const QString &container, bool animated);
    // To each listed container, in list order: dismiss the shown views (onlyShowing) or everything.
    void dismissAllView(const QStringList &in, bool onlyShowing, bool animated);
    // The same to every registered container not listed, in the table's order.
    void dismissAllViewNotIn(const QStringList &notIn, bool onlyShowing, bool animated);
    void dismissTopmostView(const QStringList &in, bool animated);

    // Toasts, from any thread: shown in the container named by currentHUDContainerName() at the call,
    // on the GUI thread. Prints one "HUD:" line on the calling thread. The title and subtitle are
    // shown exactly as passed. A loading toast stays until dismissed.
    static void showHUD(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                        const QImage &image = QImage(), bool loading = false, double delay = 2.5);
    // Clears every toast of "AppContainer", "AppContainerSheetID", the extra container and the current
    // one. Takes effect on the GUI thread: at once when called there, else queued after what the
    // calling thread queued before.
    static void dismissAllHUD(const std::optional<QString> &extraContainerName = std::nullopt);

private:
    void send(const QString &name, const OverlayContainerAction &action);

    mutable QMutex m_mutex;
    std::vector<std::pair<QString, ContainerActionPublisher>> m_publishers;
    std::shared_ptr<OverlayContainerLoggerProtocol> m_logger;
    std::atomic<int> m_debugLevel{0};
};
