/*
 * Sets up toasts for the application: the container names, the shared configuration, and the hook
 * that sends the kit's toasts to ContainerManager. The current container's name is kept in one
 * guarded value that starts as the main window's container and returns to it whenever that
 * container appears.
 */
#include "overlay/HUDContainerConfiguration.h"

#include "overlay/ContainerManager.h"
#include "overlay/HUDView.h"
#include "overlay/OverlayContainer.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/Guarded.h"
#include "AppBasic/KitToast.h"

#include <QApplication>
#include <QPalette>

namespace {

// A local static is built on first use, once even when threads race for it, so callers do not
// depend on the order of static initialisation.
Guarded<QString> &currentName()
{
    static Guarded<QString> name(hudContainerName());
    return name;
}

} // namespace

QString hudContainerName()
{
    return QStringLiteral("AppContainer");
}

QString hudSheetContainerName()
{
    return QStringLiteral("AppContainerSheetID");
}

QString currentHUDContainerName()
{
    return currentName().get();
}

void setCurrentHUDContainerName(const QString &name)
{
    currentName().set(name);
}

QColor hudTextColor()
{
    // Resolved once, on the GUI thread (the palette is not for other threads); black until then.
    static Guarded<QColor> color;
    const QColor resolved = color.with([](QColor &c) {
        // A call from another thread, or before a QApplication exists, leaves the colour unset, so
        // a later call on the GUI thread can still resolve it.
        if (!c.isValid() && isMainThread() && qobject_cast<QApplication *>(QCoreApplication::instance()))
            c = QApplication::palette().color(QPalette::WindowText);
        return c;
    });
    return resolved.isValid() ? resolved : QColor(Qt::black);
}

HUDContainerConfiguration::HUDContainerConfiguration()
    : ContainerConfiguration(ContainerViewDisplayType::vertical, ContainerViewQueueType::multiple)
{
    delayForShowingNext = 0.5;
    maximumNumberOfViewsInMultiple = 4;
    spacing = 3;
    alignment = Qt::AlignCenter;
    shadowStyle = ContainerViewShadowStyle::disable();
    dismissGesture = ContainerViewDismissGesture::swipeUp();
    transition = ContainerTransition::fade().combined(ContainerTransition::scaled());
}

OverlayContainer *installAppContainer(QWidget *window)
{
    auto *container = overlayContainer(window, hudContainerName(), HUDContainerConfiguration());
    HUDView::prepareFonts(container);
    QObject::connect(container, &OverlayContainer::appeared, container,
                     [] { setCurrentHUDContainerName(hudContainerName()); });
    // A window already on screen is selected at once rather than at the container's next
    // appearance.
    if (window->isVisible())
        setCurrentHUDContainerName(hudContainerName());
    return container;
}

void installOverlayToastPresenter()
{
    setKitToastPresenter([](const QString &title, const QString &subtitle) {
        // An empty subtitle is passed as no subtitle, not as a blank second line.
        ContainerManager::showHUD(title, subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle));
    });
    setKitToastDismisser([] { ContainerManager::dismissAllHUD(); });
}
