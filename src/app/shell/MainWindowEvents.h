#pragma once

#include "signin/MainUser.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class AccountHooks;
class AppHUDGlobalKeys;
class PageRegistry;
class ShowSheetModel;
class ThreeStore;

// The window's reactions: the launch actions and refresh when it is first shown, URLs delivered to
// it, an expired token, changes of the stored user and of the content page, the user refresh, the
// task links, and the application's state. GUI thread only.
class MainWindowEvents : public QObject
{
    Q_OBJECT
public:
    // The wait of a task link while the list it looks in is still empty.
    static constexpr std::chrono::milliseconds linkWait{4000};
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    MainWindowEvents(QObject *window, ThreeStore &store, PageRegistry &pages, AccountHooks &account,
                     AppHUDGlobalKeys &sheets);

    // Tests replace the 4 s wait.
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

    // The window's first showing: the launch actions, then the launch refresh, then the URLs that
    // came before. Later calls do nothing.
    void windowShown();
    bool launched() const { return m_launched; }

    // In this order: the first-install flag cleared, toasts pointed at "AppContainer", content
    // createNew, detail previewNewTask.
    void runLaunchActions();
    // Hands the URL's text to the URL handler with the accepted schemes; queued until the window
    // is shown.
    void openURL(const QString &text);

    // "go_to_tasks" carries the task's id as text; "go_to_emoji_tasks" the link's query items
    // (QList<QPair<QString, QString>>, as QUrlQuery::queryItems() gives them).
    QCoro::Task<> openTaskLink(QVariant object);
    QCoro::Task<> openEmojiTaskLink(QVariant object);
    void handleTokenExpired();

    static QString phaseLine(Qt::ApplicationState state);

Q_SIGNALS:
    // A user is stored after a change of the stored user (sign-in, or a changed service record).
    void signedInUserChanged();
    // The launch refresh has finished (or had nothing to do).
    void launchRefreshFinished();

private:
    QCoro::Task<> launchRefresh();
    void storedUserChanged();
    void contentChanged();
    void userRefreshed(const QVariant &object);

    QPointer<QObject> m_window;
    ThreeStore &m_store;
    PageRegistry &m_pages;
    AccountHooks &m_account;
    AppHUDGlobalKeys &m_sheets;
    Sleeper m_sleep;
    MainUserPtr m_lastUser;
    QStringList m_pendingURLs;
    std::weak_ptr<ShowSheetModel> m_expiryLogin;
    bool m_launched = false;
};
