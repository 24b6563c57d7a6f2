/*
 * Turns application-wide notifications, changes of the stored user and delivered URLs into changes
 * of the shown pages, sheets and toasts. Until the first showing URLs only queue up; windowShown()
 * then sets the start pages, starts the refresh and hands the queue on. The reactions act through
 * the shared store, registry and sheet model rather than on widgets. Those that wait are
 * coroutines, which can outlive this object and therefore check a guarded pointer after each wait
 * before touching a member.
 */
#include "app/shell/MainWindowEvents.h"

#include "AppBasic/AppNotifications.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "VelnoriaAPI/ServiceReports.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/ShellLog.h"
#include "app/shell/ThreeStore.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/SheetHost.h"
#include "records/EmojiTask.h"
#include "records/FaceTask.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include <QGuiApplication>
#include <QTimer>

#include <QCoroTimer>

namespace {

// Seconds, whereas linkWait is in milliseconds.
constexpr double kToastSeconds = 2.5;

using QueryItems = QList<QPair<QString, QString>>;

// Wraps the library's sleep in a Task, the type a Sleeper has to return.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

// Two absent users are the same and one absent user differs from any present one. Two present
// users are compared by value, so storing an equal record again is no change.
bool sameUser(const MainUserPtr &a, const MainUserPtr &b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// Null entries are skipped and the first match wins; null means the id is not in the list.
template <class Task>
std::shared_ptr<const Task> findTask(const QList<std::shared_ptr<const Task>> &tasks, const QString &id)
{
    for (const auto &task : tasks) {
        if (task && task->ID == id)
            return task;
    }
    return nullptr;
}

} // namespace

// m_lastUser starts with the user stored now, so somebody already signed in at launch is not
// reported as a new sign-in.
MainWindowEvents::MainWindowEvents(QObject *window, ThreeStore &store, PageRegistry &pages, AccountHooks &account,
                                   AppHUDGlobalKeys &sheets)
    : QObject(window), m_window(window), m_store(store), m_pages(pages), m_account(account), m_sheets(sheets),
      m_sleep(&sleepFor), m_lastUser(SettingsKeys::mainUser())
{
    auto &notes = AppNotifications::shared();
    // Each delivery starts its own handler, after the poster has returned.
    connect(&notes, &AppNotifications::JWTExpired, this, &MainWindowEvents::handleTokenExpired, Qt::QueuedConnection);
    connect(&notes, &AppNotifications::MainUserDidRefreshedNotification, this, &MainWindowEvents::userRefreshed);
    connect(&notes, &AppNotifications::go_to_tasks, this, [this](const QVariant &object) { openTaskLink(object); },
            Qt::QueuedConnection);
    connect(&notes, &AppNotifications::go_to_emoji_tasks, this,
            [this](const QVariant &object) { openEmojiTaskLink(object); }, Qt::QueuedConnection);
    connect(&store, &ThreeStore::contentIDChanged, this, &MainWindowEvents::contentChanged);
    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { storedUserChanged(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        const QString line = phaseLine(state);
        if (!line.isEmpty())
            qCInfo(lcShell).noquote() << line;
    });
}

void MainWindowEvents::windowShown()
{
    if (m_launched)
        return;
    // The flag must be set before the queue is worked off, or openURL() would queue each text
    // again. The refresh runs only to its first real wait before control returns here, so the URLs
    // do not wait for it to finish.
    runLaunchActions();
    m_launched = true;
    launchRefresh();
    const QStringList pending = std::exchange(m_pendingURLs, {});
    for (const QString &text : pending)
        openURL(text);
}

void MainWindowEvents::runLaunchActions()
{
    if (SettingsKeys::appIsFirstInstalled())
        SettingsKeys::setAppIsFirstInstalled(false);
    setCurrentHUDContainerName(hudContainerName());
    m_store.setContentID(AppPage(AppPage::Kind::createNew));
    // Set explicitly as well, because contentChanged() does so only when the store reports a
    // changed content page.
    m_store.setDetailID(AppPage(AppPage::Kind::previewNewTask));
}

QCoro::Task<> MainWindowEvents::launchRefresh()
{
    QPointer<MainWindowEvents> self(this);
    // The refresh sends the token: wait for the one read of the keychain first.
    auto loading = TokenStore::shared().whenLoaded();
    co_await loading;
    if (!self || !self->m_window)
        co_return;
    auto refreshing = MainUserSession::refresh();
    co_await refreshing;
    if (self)
        Q_EMIT self->launchRefreshFinished();
}

void MainWindowEvents::openURL(const QString &text)
{
    if (!m_launched) {
        m_pendingURLs << text;
        return;
    }
    m_account.handleURL(text, m_account.acceptedSchemes());
}

void MainWindowEvents::handleTokenExpired()
{
    // Nobody is signed in: the login sheet already covers the window.
    if (!SettingsKeys::mainUser())
        return;
    // The login page this expiry (or one just before it) opened is still up: one page, one toast.
    if (const auto open = m_expiryLogin.lock(); open && open == m_sheets.showSheetModel() && open->presented())
        return;
    // An open sheet is cleared before the login opens, and the model is read only afterwards, so
    // that it is the login's. It is held weakly: of three expiries queued together, the first
    // opens the page and the other two return above while it is presented.
    m_sheets.resetSheet();
    m_account.showLogin(true);
    m_expiryLogin = m_sheets.showSheetModel();
    ContainerManager::showHUD(ServiceReports::expiredText, std::nullopt, QImage(), false, kToastSeconds);
}

void MainWindowEvents::storedUserChanged()
{
    MainUserPtr user = SettingsKeys::mainUser();
    if (sameUser(user, m_lastUser))
        return;
    // A sign-out is remembered too, though not signalled: when the same user signs in again, the
    // comparison is with null and the signal goes out.
    m_lastUser = user;
    if (user)
        Q_EMIT signedInUserChanged();
}

void MainWindowEvents::contentChanged()
{
    // For other content pages the detail column is left as it is.
    if (m_store.contentID() == AppPage(AppPage::Kind::createNew))
        m_store.setDetailID(AppPage(AppPage::Kind::previewNewTask));
}

void MainWindowEvents::userRefreshed(const QVariant &object)
{
    // After a sign-out there is nobody to reload pictures and categories for, and what was loaded
    // for the old account goes.
    if (!object.value<MainUserPtr>()) {
        // A variant that holds no user pointer also yields null and ends up here.
        m_pages.runSignOutActions();
        return;
    }
    m_pages.runRefreshAction();
}

// The argument is taken by value because the coroutine still needs its own data after the caller
// has gone on.
QCoro::Task<> MainWindowEvents::openTaskLink(QVariant object)
{
    if (object.typeId() != QMetaType::QString)
        co_return;
    const QString id = object.toString();
    QPointer<MainWindowEvents> self(this);
    m_store.setContentID(AppPage(AppPage::Kind::tasklist));
    QList<std::shared_ptr<const FaceTask>> tasks = m_pages.faceTasks();
    // Only an empty list is waited for, and just once. If the list has tasks but not this one,
    // nothing more is tried: the task list stays open and the detail page is unchanged.
    if (tasks.isEmpty()) {
        auto waiting = m_sleep(linkWait);
        co_await waiting;
        if (!self)
            co_return;
        tasks = m_pages.faceTasks();
    }
    if (const auto task = findTask(tasks, id))
        m_store.setDetailID(AppPage::taskDetail(task));
}

QCoro::Task<> MainWindowEvents::openEmojiTaskLink(QVariant object)
{
    if (!object.canConvert<QueryItems>())
        co_return;
    const QueryItems items = object.value<QueryItems>();
    // The first "id" item decides: with "id" empty and then "id" as 7, the link is dropped and the
    // 7 is not looked at.
    const auto item = std::find_if(items.begin(), items.end(), [](const auto &i) { return i.first == u"id"; });
    if (item == items.end() || item->second.isEmpty())
        co_return;
    const QString id = item->second;
    QPointer<MainWindowEvents> self(this);
    m_store.setContentID(AppPage(AppPage::Kind::emojilist));
    QList<std::shared_ptr<const EmojiTask>> tasks = m_pages.emojiTasks();
    if (tasks.isEmpty()) {
        auto waiting = m_sleep(linkWait);
        co_await waiting;
        if (!self)
            co_return;
        // Fetched anew, since the copy taken before the wait is still the empty one.
        tasks = m_pages.emojiTasks();
    }
    if (const auto task = findTask(tasks, id))
        m_store.setDetailID(AppPage::emojiDetail(task));
}

QString MainWindowEvents::phaseLine(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("newPhase: app active");
    case Qt::ApplicationInactive:
        return QStringLiteral("newPhase: Inactive");
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return QStringLiteral("newPhase: Background");
    }
    // Reached for a value outside the listed states; the caller logs nothing for an empty line.
    return {};
}
