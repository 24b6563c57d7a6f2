/*
 * Carries the updater's readiness through the view model to the menu action's enabled state; a
 * click goes straight to the updater.
 */
#include "app/shell/CheckForUpdatesViewModel.h"

#include "platform/Updater.h"

CheckForUpdatesViewModel::CheckForUpdatesViewModel(Updater &updater, QObject *parent) : QObject(parent)
{
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, &CheckForUpdatesViewModel::setCanCheckForUpdates);
    setCanCheckForUpdates(updater.canCheckForUpdates());
}

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool canCheck)
{
    // Repeats are dropped, so an updater that starts at false causes no signal.
    if (canCheck == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}

CheckForUpdatesView::CheckForUpdatesView(CheckForUpdatesViewModel &viewModel, Updater &updater, QObject *parent)
    : QAction(itemText(), parent)
{
    // With the default role, Qt on macOS may move an action to the application menu because of its
    // text.
    setMenuRole(QAction::NoRole);
    // Read once here, since the signal reports later changes only.
    setEnabled(viewModel.canCheckForUpdates());
    connect(&viewModel, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this, &QAction::setEnabled);
    connect(this, &QAction::triggered, &updater, &Updater::checkForUpdates);
}
