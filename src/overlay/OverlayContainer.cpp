/*
 * Lays views over a host widget and keeps them placed, stacked and clickable while the rest of the
 * host stays usable. The queue handler decides what is shown: its signals lead to insertItem and
 * removeItem, which add or retire a DecoratedItem, lay out the rest and recompute the mask. An
 * item sits in m_items while shown, then in m_leaving until it reports that it has left, and is
 * then deleted. Host events seen through an event filter drive the geometry and the registration
 * of the name. The layer functions keep such overlays above the host's other children.
 */
#include "overlay/OverlayContainer.h"

#include "overlay/ContainerEnvironment.h"
#include "overlay/ContainerManager.h"
#include "overlay/ContainerQueueHandler.h"
#include "overlay/DecoratedItem.h"
#include "overlay/GenericStack.h"

#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A child that has this property counts as an overlay in restack(), and its value is the layer
// number.
const char *const kLayerProperty = "tovix.overlayLayer";
} // namespace

OverlayContainer::OverlayContainer(QWidget *host, const QString &containerName,
                                   const ContainerConfiguration &configuration, Qt::Alignment alignment,
                                   std::optional<QSizeF> size, ContainerManager *manager)
    : QWidget(host), m_host(host), m_containerName(containerName), m_configuration(configuration),
      m_alignment(alignment), m_size(size), m_manager(manager ? *manager : ContainerManager::shared())
{
    Q_ASSERT(host);
    setObjectName(QStringLiteral("OverlayContainer:") + containerName);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_queueHandler = new ContainerQueueHandler(containerName, m_manager, configuration.queueType,
                                               configuration.animation, configuration.delayForShowingNext,
                                               configuration.maximumNumberOfViewsInMultiple,
                                               configuration.displayOrder);
    // Connected before appear() can run below, so a view the handler announces while connecting
    // already gets its item.
    QObject::connect(m_queueHandler, &ContainerQueueHandler::viewInserted, this, &OverlayContainer::insertItem);
    QObject::connect(m_queueHandler, &ContainerQueueHandler::viewRemoved, this,
                     [this](const IdentifiableContainerView &v, int, const ContainerAnimation &a) { removeItem(v, a); });

    m_surface = new QWidget(this);
    m_surface->setAttribute(Qt::WA_NoSystemBackground);
    m_surface->setFocusPolicy(Qt::NoFocus);

    // One background behind all views exists for horizontal and vertical containers; in a stacking
    // container a background belongs to the single item instead.
    if (configuration.displayType != ContainerViewDisplayType::stacking && configuration.backgroundStyle
        && configuration.backgroundStyle->kind != ContainerBackgroundStyle::Kind::disable) {
        const bool tap = configuration.tapToDismiss.value_or(false);
        // Without tapToDismiss the layer gets an empty function rather than one that does nothing,
        // so it can tell that there is no tap action.
        m_background = new ContainerBackgroundLayer(*configuration.backgroundStyle,
                                                    configuration.backgroundTransitionStyle,
                                                    tap ? std::function<void()>([this] { m_queueHandler->dismissShowing(true); })
                                                        : std::function<void()>(),
                                                    m_surface);
        QObject::connect(m_background, &ContainerBackgroundLayer::opacityChanged, this, &OverlayContainer::updateMask);
    }

    setGeometry(host->rect());
    host->installEventFilter(this);
    OverlayLayer::setLayer(this, OverlayLayer::toast);
    relayout(ContainerAnimation::easeInZero());
    updateMask();
    // A host already on screen sends no further Show event, so the name is registered here;
    // otherwise the event filter does it later.
    if (host->isVisible())
        appear();
}

OverlayContainer::~OverlayContainer()
{
    // The host may be the one being destroyed, in which case the guarded pointer can already be
    // null.
    if (m_host)
        m_host->removeEventFilter(this);
    // Leaving the screen for good: the name goes and every view with it, their disappear actions run.
    if (m_queueHandler->isConnected())
        disappear();
    // Deleted last, because disappear() still works through it. Dismiss callbacks held elsewhere
    // see their guarded pointer turn null.
    delete m_queueHandler;
}

void OverlayContainer::appear()
{
    // Makes repeated calls harmless: the constructor and a later Show event may both get here, yet
    // the name is registered and appeared() sent once per stay on screen.
    if (m_queueHandler->isConnected())
        return;
    m_queueHandler->connect();
    emit appeared();
}

void OverlayContainer::disappear()
{
    if (!m_queueHandler->isConnected())
        return;
    // Disconnecting comes before the loop: views it removes pass through removeItem into
    // m_leaving, where the loop finds them.
    m_queueHandler->disconnect();
    // Views removed without animation are gone now, not a frame later.
    for (auto *item : std::as_const(m_leaving))
        item->hide();
    emit disappeared();
}

bool OverlayContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        switch (event->type()) {
        case QEvent::Resize:
            // No layout manages this widget, so it has to copy the host's size itself; the items
            // are then placed anew without animation.
            setGeometry(m_host->rect());
            relayout(ContainerAnimation::easeInZero());
            break;
        // A minimised window gets spontaneous hide and show events: it is still on screen for us.
        case QEvent::Show:
            if (!event->spontaneous())
                appear();
            break;
        case QEvent::Hide:
            if (!event->spontaneous())
                disappear();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool OverlayContainer::event(QEvent *event)
{
    // A change of direction swaps leading and trailing without any resize, so nothing else would
    // trigger the new layout.
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout(ContainerAnimation::easeInZero());
    return QWidget::event(event);
}

void OverlayContainer::setConfiguration(const ContainerConfiguration &configuration)
{
    // Read before the setters overwrite it. Going from 2 to 3 schedules a transfer of waiting
    // views; going from 3 to 2 schedules none.
    const quint64 previousMaximum = m_queueHandler->maximumNumberOfViewsInMultiple();
    m_queueHandler->setAnimation(configuration.animation);
    m_queueHandler->setDelayForShowingNext(configuration.delayForShowingNext);
    m_queueHandler->setMaximumNumberOfViewsInMultiple(configuration.maximumNumberOfViewsInMultiple);
    if (configuration.maximumNumberOfViewsInMultiple > previousMaximum)
        m_queueHandler->scheduleTransfer(configuration.delayForShowingNext);
    m_queueHandler->setDisplayOrder(configuration.displayOrder);

    const bool clipped = m_configuration.clipped;
    const auto queueType = m_configuration.queueType;
    m_configuration = configuration;
    // Made with these; they stay.
    m_configuration.clipped = clipped;
    m_configuration.queueType = queueType;
    // The display order may have changed, which reverses which item lies on top; relayout() moves
    // items but does not restack them.
    updateStacking();
    relayout(configuration.animation.value_or(ContainerAnimation::easeInZero()));
}

QRect OverlayContainer::containerRect() const
{
    if (!m_size)
        return rect();
    // toAlignedRect() rounds outwards so that no fraction is cut off: a span from 10.5 to 30.5
    // becomes 10 to 31, 21 pixels wide.
    return alignedRect(*m_size, QRectF(rect()), m_alignment, layoutDirection()).toAlignedRect();
}

QRect OverlayContainer::containerFrame() const
{
    const QRect r = containerRect();
    return QRect(mapToGlobal(r.topLeft()), r.size());
}

QList<QWidget *> OverlayContainer::shownViews() const
{
    QList<QWidget *> widgets;
    for (auto *item : m_items)
        widgets << item->content();
    return widgets;
}

QWidget *OverlayContainer::shownView(const QUuid &id) const
{
    // Items on their way out are not searched, so a view being dismissed already gives null.
    for (auto *item : m_items)
        if (item->view().id == id)
            return item->content();
    return nullptr;
}

Qt::Alignment OverlayContainer::stackAlignment() const
{
    // An alignment set in the configuration wins over the default of the display type.
    if (m_configuration.alignment)
        return *m_configuration.alignment;
    switch (m_configuration.displayType) {
    case ContainerViewDisplayType::horizontal: return Qt::AlignLeft | Qt::AlignVCenter;
    case ContainerViewDisplayType::vertical: return Qt::AlignBottom | Qt::AlignHCenter;
    case ContainerViewDisplayType::stacking: break;
    }
    return Qt::AlignCenter;
}

QList<IdentifiableContainerView> OverlayContainer::orderedViews() const
{
    QList<IdentifiableContainerView> views = m_queueHandler->mainQueue();
    const Qt::Alignment a = stackAlignment();
    // Leading is Qt's left; the layout mirrors it in a right-to-left window.
    const bool reverse = (m_configuration.displayType == ContainerViewDisplayType::horizontal && (a & Qt::AlignLeft))
        || (m_configuration.displayType == ContainerViewDisplayType::vertical && (a & Qt::AlignTop));
    if (reverse)
        std::reverse(views.begin(), views.end());
    return views;
}

ContainerEnvironment OverlayContainer::environmentFor(const IdentifiableContainerView &view) const
{
    ContainerEnvironment env;
    env.containerName = m_containerName;
    env.containerFrame = containerFrame();
    env.containerViewDisplayType = m_configuration.displayType;
    env.containerViewQueueType = m_configuration.queueType;
    // The callback is handed to the item and may outlive this container; the guarded pointer then
    // makes it do nothing instead of reaching a deleted handler.
    QPointer<ContainerQueueHandler> handler(m_queueHandler);
    env.dismiss = [handler, id = view.id] {
        if (handler)
            handler->dismiss(id, true);
    };
    return env;
}

void OverlayContainer::insertItem(const IdentifiableContainerView &view, int index, const ContainerAnimation &animation)
{
    const ContainerEnvironment env = environmentFor(view);
    auto *item = new DecoratedItem(view, m_configuration, env.dismiss, m_surface);
    item->setEnvironment(env);
    QObject::connect(item, &DecoratedItem::visibleRectChanged, this, &OverlayContainer::updateMask);
    QObject::connect(item, &DecoratedItem::left, this, [this, item] { itemFinishedLeaving(item); });
    if (auto *bg = item->backgroundLayer()) {
        QObject::connect(bg, &ContainerBackgroundLayer::opacityChanged, this, &OverlayContainer::updateMask);
        // Converts from this layer's coordinates to the surface's. With a clipped container at
        // (100, 50) the surface starts there too, so the background starts at (0, 0).
        bg->setGeometry(containerRect().translated(-m_surface->pos()));
        bg->show();
        bg->setPresent(true, animation);
    }
    // Clamping keeps the insertion valid if the handler's index is beyond the items held here:
    // index 5 with two items appends at 2.
    m_items.insert(std::clamp(index, 0, int(m_items.size())), item);
    // The item must be in the list and have its place before it is shown and enters, or it would
    // start from an unplaced rectangle.
    relayout(animation);
    updateStacking();
    item->show();
    item->enter(animation);
    updateBackground(animation);
    updateMask();
    emit viewAppeared(view.id, item->content());
}

void OverlayContainer::removeItem(const IdentifiableContainerView &view, const ContainerAnimation &animation)
{
    // Matched by sequence rather than id, since the sequence is new at every entry into a queue: a
    // view that came back under the same id is not confused with its earlier self.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](DecoratedItem *i) { return i->view().sequence == view.sequence; });
    if (it == m_items.end())
        return;
    DecoratedItem *item = *it;
    m_items.erase(it);
    // Listed as leaving before leave() starts, because itemFinishedLeaving() ignores items not in
    // this list, even if the item reports at once. It is out of m_items by now, so the relayout
    // closes the gap while it still animates.
    m_leaving << item;
    item->leave(animation);
    relayout(animation);
    updateBackground(animation);
    updateMask();
}

void OverlayContainer::itemFinishedLeaving(DecoratedItem *item)
{
    // A second report from the same item stops here, so its disappear actions run once.
    if (!m_leaving.removeOne(item))
        return;
    // The id and the actions are copied first, so the calls below no longer depend on the item. It
    // is deleted later, not now, because its own signal is still being delivered.
    const QUuid id = item->view().id;
    const auto disappearActions = item->decoration().disappearActions;
    item->hide();
    item->deleteLater();
    updateMask();
    for (const auto &action : disappearActions)
        action();
    emit viewDisappeared(id);
}

void OverlayContainer::relayout(const ContainerAnimation &animation)
{
    const QRect container = containerRect();
    // Clipping works through the surface's size, as children are not drawn outside their parent.
    // Unclipped, the surface fills the whole layer and `area` keeps the container's offset;
    // clipped, `area` starts at (0, 0).
    m_surface->setGeometry(m_configuration.clipped ? container : rect());
    const QRectF area = QRectF(container.translated(-m_surface->pos()));
    if (m_background)
        m_background->setGeometry(area.toAlignedRect());
    const auto &insets = m_configuration.insets;
    const Qt::LayoutDirection dir = layoutDirection();
    for (auto *item : std::as_const(m_items))
        item->setEnvironment(environmentFor(item->view())); // the frame follows the host

    if (m_configuration.displayType == ContainerViewDisplayType::stacking) {
        // Stacked views do not share out the space: each is aligned on its own within the insets,
        // while its background covers the full area, insets included.
        const QRectF inner = area.adjusted(insets.leading, insets.top, -insets.trailing, -insets.bottom);
        for (auto *item : std::as_const(m_items)) {
            const QSizeF size = item->contentSize(inner.width());
            item->place(alignedRect(size, inner, item->decoration().alignment, dir), animation);
            if (auto *bg = item->backgroundLayer())
                bg->setGeometry(area.toAlignedRect());
        }
        return;
    }

    // Items in the order they are drawn along the stack.
    QList<DecoratedItem *> ordered;
    // Pairs queue entries with items by sequence. An entry without an item is skipped, so
    // `ordered`, and not the queue, sets the indices for the sizes and rectangles below.
    for (const auto &v : orderedViews())
        for (auto *item : std::as_const(m_items))
            if (item->view().sequence == v.sequence)
                ordered << item;
    // Insets wider than the container give 0 instead of a negative width: 100 less 60 and 60 would
    // be -20.
    const double maxWidth = std::max(0.0, area.width() - insets.leading - insets.trailing);
    QList<QSizeF> sizes;
    for (auto *item : std::as_const(ordered))
        sizes << item->contentSize(maxWidth);
    const QList<QRectF> rects = genericStackLayout(area, m_configuration.displayType, stackAlignment(),
                                                   m_configuration.spacing, insets, sizes, dir);
    for (qsizetype i = 0; i < ordered.size(); ++i)
        ordered[i]->place(rects[i], animation);
}

void OverlayContainer::updateBackground(const ContainerAnimation &animation)
{
    // Follows the queue, not the items, so views still animating out do not hold the background
    // once the queue is empty.
    if (m_background)
        m_background->setPresent(!m_queueHandler->mainQueue().isEmpty(), animation);
}

void OverlayContainer::updateStacking()
{
    // Later views on top with an ascending order, earlier ones with a descending order; every view's
    // own background just under it, the container's background under all.
    QList<DecoratedItem *> all = m_items + m_leaving;
    const bool ascending = m_configuration.displayOrder == ContainerDisplayOrder::ascending;
    std::stable_sort(all.begin(), all.end(), [&](DecoratedItem *a, DecoratedItem *b) {
        return ascending ? a->view().sequence < b->view().sequence : a->view().sequence > b->view().sequence;
    });
    // Each raise goes to the very top, so the last one raised wins. Sequences 3 and 5 in ascending
    // order end up, from the bottom, as background 3, item 3, background 5, item 5.
    for (auto *item : std::as_const(all)) {
        if (auto *bg = item->backgroundLayer())
            bg->raise();
        item->raise();
    }
    if (m_background)
        m_background->lower();
}

void OverlayContainer::updateMask()
{
    // Only the views (and a background that catches clicks) take clicks; the rest reaches the host.
    QRegion region;
    // Items report rectangles in surface coordinates while the mask uses this layer's, hence the
    // shift; the intersection drops parts the surface cuts off.
    const QPoint offset = m_surface->pos();
    const QRect surfaceRect = m_surface->geometry();
    for (auto *item : m_items + m_leaving) {
        if (item->isHidden())
            continue;
        region += item->visibleRect().translated(offset).intersected(surfaceRect);
        if (auto *bg = item->backgroundLayer(); bg && bg->takesInput())
            region += bg->geometry().translated(offset).intersected(surfaceRect);
    }
    if (m_background && m_background->takesInput())
        region += m_background->geometry().translated(offset).intersected(surfaceRect);
    const bool empty = region.isEmpty();
    setAttribute(Qt::WA_TransparentForMouseEvents, empty);
    // An empty mask would mean no mask at all.
    setMask(empty ? QRegion(-1, -1, 1, 1) : region);
}

OverlayContainer *overlayContainer(QWidget *host, const QString &containerName,
                                   const ContainerConfiguration &configuration, Qt::Alignment alignment,
                                   std::optional<QSizeF> size, ContainerManager *manager)
{
    auto *container = new OverlayContainer(host, containerName, configuration, alignment, size, manager);
    // A child created under a visible parent stays hidden until it is shown explicitly.
    container->show();
    return container;
}

// ---- layers ----

namespace {

// Keeps the overlay layers of one host above its other children as the host gains children.
class LayerKeeper : public QObject
{
public:
    explicit LayerKeeper(QWidget *host) : QObject(host), m_host(host)
    {
        setObjectName(QStringLiteral("tovix.overlayLayerKeeper"));
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While a restack is pending, further children need no second one: ten added in a row
        // cause a single pass.
        if (watched == m_host && event->type() == QEvent::ChildAdded && !m_pending) {
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                m_pending = true;
                // ChildAdded can arrive while the child is still being constructed, so the restack
                // waits for the event loop. Using this object as context drops the call if the
                // keeper is destroyed first.
                QMetaObject::invokeMethod(this, [this] {
                    m_pending = false;
                    if (m_host)
                        OverlayLayer::restack(m_host);
                }, Qt::QueuedConnection);
            }
        }
        // The keeper just watches; the host still receives every event.
        return false;
    }

private:
    QPointer<QWidget> m_host;
    bool m_pending = false;
};

} // namespace

void OverlayLayer::setLayer(QWidget *overlay, int layer)
{
    // Stored before the restack that reads it. An overlay without a parent merely keeps the
    // number.
    overlay->setProperty(kLayerProperty, layer);
    QWidget *host = overlay->parentWidget();
    if (!host)
        return;
    // The search relies on the object name, because LayerKeeper declares no Q_OBJECT and its type
    // alone would match other QObject children. The name must stay equal to the one set in its
    // constructor, or every call would add another keeper.
    if (!host->findChild<LayerKeeper *>(QStringLiteral("tovix.overlayLayerKeeper"), Qt::FindDirectChildrenOnly))
        new LayerKeeper(host);
    restack(host);
}

void OverlayLayer::restack(QWidget *host)
{
    QList<QWidget *> layers;
    for (auto *child : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->property(kLayerProperty).isValid())
            layers << child;
    // Raised from the lowest layer up, so the highest ends on top. The stable sort leaves overlays
    // of equal layer in their order among the host's children.
    std::stable_sort(layers.begin(), layers.end(), [](QWidget *a, QWidget *b) {
        return a->property(kLayerProperty).toInt() < b->property(kLayerProperty).toInt();
    });
    for (auto *w : std::as_const(layers))
        w->raise();
}

// ---- stand-alone container ----

ViewContainer::ViewContainer(const QString &name, const ContainerConfiguration &configuration, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The widget is its own host: the container follows its size and registers the name when it is
    // first shown, since a widget under construction is not yet visible.
    m_container = overlayContainer(this, name, configuration);
}
