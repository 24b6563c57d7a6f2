#pragma once

// A person's day in the real window against the local service, step by step, for the journey
// suites: each step does what the person does and waits for what the person waits for. Waits turn
// the event loop without sleeping, so the stall meter running beside them sees only real stalls.

#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/AccountTile.h"
#include "AppAccountLogin/URLHandler.h"
#include "AppAccountLogin/UserBanner.h"
#include "AppBasic/AppSettings.h"
#include "NetworkKit/AppCookieStore.h"
#include "app/emoji/EmojiPages.h"
#include "UIKit/RecyclingListView.h"
#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/CreateNewTaskView.h"
#include "app/faceswap/FaceSwapPages.h"
#include "app/faceswap/StatuBarIconImageView.h" // FaceSwapTestSupport.h uses it whole
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PageHost.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "overlay/SheetHost.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"
#include "FaceSwapTestSupport.h"
#include "StallMeter.h"

#include <QFile>
#include <QListView>
#include <QProcess>

#include <functional>

namespace journey {

inline const QString kEmail = QStringLiteral("dev@tovix.test");

// Turns the event loop until `done` holds; true when it did in time.
inline bool until(const std::function<bool()> &done, int timeoutMs = 15000)
{
    return StallMeter::runUntil(done, timeoutMs);
}
inline void pause(int ms) { StallMeter::run(ms); }

// A person's press lasts a moment, and the loop turns while the button is down: QTest's clicks
// press and release inside one turn, which a hand never does.
inline void click(QWidget *widget, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {},
                  QPoint pos = QPoint())
{
    QTest::mousePress(widget, button, modifiers, pos);
    pause(40);
    QTest::mouseRelease(widget, button, modifiers, pos);
}
inline void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyPress(widget, key, modifiers);
    pause(15);
    QTest::keyRelease(widget, key, modifiers);
}
// Typed a key at a time, as a person types.
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClicks(widget, QString(c));
        pause(15);
    }
}

// The same for a condition that asks the service: asked every 100 ms, not at every turn.
inline bool untilService(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer since;
    since.start();
    return until(
        [&] {
            if (since.elapsed() < 100)
                return false;
            since.restart();
            return done();
        },
        timeoutMs);
}

inline bool hasHankoCookie()
{
    const QList<QNetworkCookie> cookies = AppCookieStore::shared().cookies();
    return std::any_of(cookies.begin(), cookies.end(), [](const QNetworkCookie &c) { return c.name() == "hanko"; });
}

// The page of a web view inside `within` once it has loaded, waiting without sleeping.
inline QWebEnginePage *loadedWebPage(QWidget *within, int timeoutMs = 60000)
{
    QWebEnginePage *page = nullptr;
    const bool loaded = until(
        [&] {
            ExitEmbeddedWebView *view = accountPage(within);
            if (!view)
                return false;
            page = view->embeddedView()->webView()->page();
            return !view->embeddedView()->state().isLoading && view->embeddedView()->state().pageURL.has_value();
        },
        timeoutMs);
    return loaded ? page : nullptr; // a page still loading is no loaded page
}

// Waits until the service has seen no new request for half a second.
inline void waitForQuietService(ServiceProbe &probe, int timeoutMs = 15000)
{
    int seen = probe.total();
    QElapsedTimer quiet;
    quiet.start();
    untilService(
        [&] {
            if (const int now = probe.total(); now != seen) {
                seen = now;
                quiet.restart();
            }
            return quiet.elapsed() >= 500;
        },
        timeoutMs);
}

// The requests recorded from sequence number `from` on, as "METHOD /path status".
inline QStringList recordedSince(ServiceProbe &probe, qint64 from)
{
    QStringList out;
    for (const QJsonValue &value : probe.requestsFrom(from)) {
        const QJsonObject r = value.toObject();
        out << r.value("method").toString() + u' ' + r.value("path").toString() + u' '
                + QString::number(r.value("status").toInt());
    }
    return out;
}

// The environment of a start of the real binary: this run's folders and service, offscreen.
inline QProcessEnvironment appEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TOVIX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    return env;
}

// The window of the day and the steps a person takes in it.
class Person
{
public:
    Person(MainWindow &window, JourneyEnvironment &env) : m_window(window), m_env(env) {}

    MainWindow &window() { return m_window; }
    ServiceProbe &probe() { return *m_env.probe; }

    PageHost *content() const { return m_window.splitView()->contentHost(); }
    PageHost *detail() const { return m_window.splitView()->detailHost(); }
    template<class T> T *contentPage() const { return qobject_cast<T *>(content()->view()); }
    template<class T> T *detailPage() const { return qobject_cast<T *>(detail()->view()); }

    // A key on a widget of the window, as the keyboard gives it: the window active, the widget
    // focused (a sheet that was over the window may have kept the activation).
    void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!m_window.isActiveWindow()) {
            m_window.activateWindow();
            until([this] { return m_window.isActiveWindow(); }, 2000);
        }
        widget->setFocus();
        journey::key(widget, key, modifiers);
    }

    // A click on the sidebar row of a page.
    bool openSidebarRow(AppPage::Kind kind)
    {
        QListView *sidebar = m_window.splitView()->sidebarList();
        for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
            const QModelIndex index = sidebar->model()->index(r, 0);
            if (SidebarItemView::page(index) == AppPage(kind)) {
                sidebar->scrollTo(index);
                click(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(index).center());
                return until([&] { return content()->page() && content()->page()->kind() == kind; }, 5000);
            }
        }
        return false;
    }

    // The login sheet's page: the e-mail typed and the form sent. True once the app says it is in.
    bool signInThroughLoginPage(QString *why)
    {
        LoginSheet *sheet = m_window.loginSheet();
        if (!until([&] { return sheet->isPresented(); }, 10000))
            return (*why = QStringLiteral("no login sheet")), false;
        if (!signInThroughPage(sheet, why))
            return false;
        return until([&] { return !sheet->isPresented(); }, 10000) || ((*why = QStringLiteral("the sheet stayed")), false);
    }

    // The login page that an expired sign-in opened over the window, once it is up.
    QWidget *expiryLoginPage(int timeoutMs = 15000)
    {
        SheetHost *host = m_window.findChild<SheetHost *>();
        QWidget *page = nullptr;
        until([&] { return host && host->currentSheet() && (page = accountPage(host->currentSheet())); }, timeoutMs);
        return page;
    }

    // Any login page of the service: the e-mail typed and the form sent; true once the sign-in
    // it leads to has finished well.
    bool signInThroughPage(QWidget *within, QString *why)
    {
        QWebEnginePage *page = loadedWebPage(within);
        if (!page)
            return (*why = QStringLiteral("the login page did not load")), false;
        if (runScript(page, QStringLiteral("document.title")).toString() != QStringLiteral("登录 Tovix"))
            return (*why = QStringLiteral("the login page's title is wrong")), false;
        QSignalSpy finished(&URLHandler::shared(), &URLHandler::signInFinished);
        runScript(page, QStringLiteral("document.getElementById('email').value = '%1';"
                                    "document.querySelector('button[type=submit]').click(); true")
                         .arg(kEmail));
        if (!until([&] { return !finished.isEmpty(); }, 30000) || !finished.first().first().toBool())
            return (*why = QStringLiteral("the sign-in did not finish")), false;
        return true;
    }

    // The account panel over the window, opened from the card at the foot of the sidebar.
    AccountPanel *openAccountPanel()
    {
        auto *banner = m_window.findChild<UserBanner *>();
        if (!banner || !banner->isVisible())
            return nullptr;
        click(banner, Qt::LeftButton);
        SheetHost *host = m_window.findChild<SheetHost *>();
        if (!until([host] { return host && host->currentSheet(); }, 5000))
            return nullptr;
        return host->currentSheet()->findChild<AccountPanel *>();
    }

    // The panel's last tile opens the profile page, whose button signs out.
    bool signOutFromProfilePage(QString *why)
    {
        AccountPanel *panel = openAccountPanel();
        if (!panel)
            return (*why = QStringLiteral("no account panel")), false;
        click(panel->tiles().last(), Qt::LeftButton);
        if (!until([&] { return panel->webSheet() != nullptr; }, 5000))
            return (*why = QStringLiteral("no profile sheet")), false;
        QWebEnginePage *profile = loadedWebPage(panel->webSheet());
        if (!profile)
            return (*why = QStringLiteral("the profile page did not load")), false;
        if (!until([&] { return runScript(profile, QStringLiteral("document.body.innerText")).toString().contains(kEmail); },
                   10000))
            return (*why = QStringLiteral("the profile page does not name the user")), false;
        runScript(profile, QStringLiteral("document.querySelector('form[action=\"/logout\"] button').click(); true"));
        return until([] { return !SettingsKeys::mainUser(); }, 15000) || ((*why = QStringLiteral("still signed in")), false);
    }

    // The new-task page's bar, once the page shows.
    CreateNewStackStatusBarView *statusBar()
    {
        auto *page = contentPage<CreateNewTaskView>();
        return page ? page->statusBar() : nullptr;
    }

    TaskListView *taskList() { return contentPage<TaskListView>(); }

    // Ctrl+R on the task list until its first card shows the stamp of a finished task.
    bool refreshUntilFinished(const QString &taskID, int timeoutMs)
    {
        TaskListView *list = taskList();
        if (!list)
            return false;
        return until(
            [&, this] {
                TaskListView *now = taskList();
                if (!now)
                    return false;
                for (int row = 0; row < now->list()->rowCount(); ++row) {
                    TaskCard *card = now->cardAt(row);
                    if (card && card->task().ID == taskID && card->showsStamp())
                        return true;
                }
                if (!now->isLoadData())
                    press(now->list(), Qt::Key_R, Qt::ControlModifier);
                pause(300);
                return false;
            },
            timeoutMs);
    }

    TaskCard *cardOf(const QString &taskID)
    {
        TaskListView *list = taskList();
        for (int row = 0; list && row < list->list()->rowCount(); ++row) {
            if (TaskCard *card = list->cardAt(row); card && card->task().ID == taskID)
                return card;
        }
        return nullptr;
    }

    // Starts the real binary once more with these arguments, in this run's folders.
    static int secondStart(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(appEnvironment());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        StallMeter::harness([&] { process.start(QStringLiteral(TOVIX_APP_BINARY), arguments); });
        until([&] { return process.state() == QProcess::NotRunning; }, 60000);
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            ? process.exitCode()
            : -1;
    }

private:
    MainWindow &m_window;
    JourneyEnvironment &m_env;
};

// The token the keychain holds for the app, read afresh by a store of its own; nullopt when it
// holds none. `available` says whether there was a keychain to ask.
inline std::optional<QString> keychainToken(bool *available)
{
    TokenStore store(TokenStore::shared().service(), TokenStore::shared().account());
    store.load();
    until([&] { return store.isLoaded(); }, 30000);
    *available = store.isKeychainAvailable();
    return store.token();
}

// Proportional set size of this process in MB, from the kernel's summary of its mappings.
inline double processPssMB()
{
    return StallMeter::harness([] {
        QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
        if (!rollup.open(QIODevice::ReadOnly))
            return -1.0;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "Pss:")
                return parts[1].toDouble() / 1024.0;
        }
        return -1.0;
    });
}

} // namespace journey
