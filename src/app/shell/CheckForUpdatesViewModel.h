#pragma once

#include <QAction>
#include <QObject>

class Updater;

// Follows whether the updater can start a check now: false at first, then the updater's current
// value at once and every later one.
class CheckForUpdatesViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    explicit CheckForUpdatesViewModel(Updater &updater, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void setCanCheckForUpdates(bool canCheck);

    bool m_canCheckForUpdates = false;
};

// The menu item "🚀检查更新…" (the same text in every language): enabled exactly while the view
// model says a check can run; pressing it starts the updater's check.
class CheckForUpdatesView : public QAction
{
    Q_OBJECT
public:
    CheckForUpdatesView(CheckForUpdatesViewModel &viewModel, Updater &updater, QObject *parent = nullptr);

    static QString itemText() { return QStringLiteral("🚀检查更新…"); }
};
