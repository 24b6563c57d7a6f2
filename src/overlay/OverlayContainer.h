#pragma once

#include "overlay/ContainerConfiguration.h"
#include "overlay/ContainerEnvironment.h"
#include "overlay/IdentifiableContainerView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class ContainerManager;
class ContainerQueueHandler;
class DecoratedItem;
class ContainerBackgroundLayer;

// A named overlay container laid over a host widget: a child layer of the host that follows its
// size, shows what the manager sends to the name, and lets clicks outside its views (and outside a
// background style) through to the host. It registers the name while the host is on screen (a shown
// host; minimising the window does not count as leaving) and unregisters it when the host is hidden
// or destroyed.
class OverlayContainer : public QWidget
{
    Q_OBJECT
public:
    OverlayContainer(QWidget *host, const QString &containerName, const ContainerConfiguration &configuration,
                     Qt::Alignment alignment = Qt::AlignCenter, std::optional<QSizeF> size = std::nullopt,
                     ContainerManager *manager = nullptr);
    ~OverlayContainer() override;

    QString containerName() const { return m_containerName; }
    const ContainerConfiguration &configuration() const { return m_configuration; }
    // Hands animation, delay, maximum and display order to the queue handler; a grown maximum brings
    // waiting views in. The name, the queue type and the clip stay as made.
    void setConfiguration(const ContainerConfiguration &configuration);
    ContainerQueueHandler &queueHandler() const { return *m_queueHandler; }
    QWidget *host() const { return m_host; }

    // The container's rectangle in this layer's coordinates, and in global coordinates.
    QRect containerRect() const;
    QRect containerFrame() const;

    // The widgets of the shown views in `mainQueue` order (views on their way out excluded).
    QList<QWidget *> shownViews() const;
    QWidget *shownView(const QUuid &id) const;
    // `mainQueue` in the order the container lays it out.
    QList<IdentifiableContainerView> orderedViews() const;

Q_SIGNALS:
    // The container came on screen (its name is registered) / left it (unregistered).
    void appeared();
    void disappeared();
    void viewAppeared(const QUuid &id, QWidget *view);
    void viewDisappeared(const QUuid &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void appear();
    void disappear();
    void insertItem(const IdentifiableContainerView &view, int index, const ContainerAnimation &animation);
    void removeItem(const IdentifiableContainerView &view, const ContainerAnimation &animation);
    void itemFinishedLeaving(DecoratedItem *item);
    void relayout(const ContainerAnimation &animation);
    void updateMask();
    void updateStacking();
    void updateBackground(const ContainerAnimation &animation);
    ContainerEnvironment environmentFor(const IdentifiableContainerView &view) const;
    Qt::Alignment stackAlignment() const;

    QPointer<QWidget> m_host;
    QString m_containerName;
    ContainerConfiguration m_configuration;
    Qt::Alignment m_alignment;
    std::optional<QSizeF> m_size;
    ContainerManager &m_manager;
    ContainerQueueHandler *m_queueHandler = nullptr;
    QWidget *m_surface = nullptr; // the items' parent; clipped to the container when asked
    ContainerBackgroundLayer *m_background = nullptr;
    QList<DecoratedItem *> m_items;   // shown, in mainQueue order
    QList<DecoratedItem *> m_leaving; // on their way out
};

// Lays a named container over `host` and returns it (owned by the host).
OverlayContainer *overlayContainer(QWidget *host, const QString &containerName,
                                   const ContainerConfiguration &configuration,
                                   Qt::Alignment alignment = Qt::AlignCenter,
                                   std::optional<QSizeF> size = std::nullopt, ContainerManager *manager = nullptr);

// Overlay layers of one host keep their order among themselves, whatever children the host gains
// later: higher layers above lower ones, all above the host's ordinary children.
namespace OverlayLayer {
inline constexpr int toast = 100;
void setLayer(QWidget *overlay, int layer);
void restack(QWidget *host);
} // namespace OverlayLayer

// A widget that is nothing but a named container filling the place a layout gives it.
class ViewContainer : public QWidget
{
    Q_OBJECT
public:
    ViewContainer(const QString &name, const ContainerConfiguration &configuration, QWidget *parent = nullptr);
    OverlayContainer *container() const { return m_container; }

private:
    OverlayContainer *m_container;
};
