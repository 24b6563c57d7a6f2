#pragma once

#include "overlay/ContainerConfiguration.h"

#include <QColor>
#include <QString>

class OverlayContainer;
class QWidget;

// "AppContainer": the main window's toast container.
QString hudContainerName();
// "AppContainerSheetID": the toast container the kit's embedded navigation selects while it is up.
QString hudSheetContainerName();

// The container toasts go to; starts as "AppContainer". Safe from any thread; written by views on
// the GUI thread as they come and go.
QString currentHUDContainerName();
void setCurrentHUDContainerName(const QString &name);

// The label colour of the application's palette.
QColor hudTextColor();

// Every toast container's configuration: a column of at most four toasts, 3 px apart, centred; the
// rest wait and come in 0.5 s after a place frees up.
struct HUDContainerConfiguration : ContainerConfiguration
{
    HUDContainerConfiguration();
};

// Lays "AppContainer" over `window` and points the current toast container at it whenever the
// window comes on screen.
OverlayContainer *installAppContainer(QWidget *window);

// Puts ContainerManager::showHUD and dismissAllHUD behind the kit's toast hook (showKitToast,
// dismissAllKitToasts). Making the shared manager does this too; calling it again is harmless.
void installOverlayToastPresenter();
