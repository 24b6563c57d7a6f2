/*
 * Exercises the main window's event reactions by feeding in the signals and calls that trigger
 * them and then reading what changed. Each test that needs the window builds its own Fixture,
 * whose lambdas stand in for the task lists, the login page, the address handler and the
 * four-second wait. Signals go out through the process-wide AppNotifications object and are
 * handled on a later pass of the event loop, so a test emits, calls qWait(0) and then checks the
 * store, the sheets or the log. Settings are process-wide too, which is why init() clears them
 * before every test.
 */
#include "AppBasic/AppNotifications.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/ThreeStore.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "records/EmojiTask.h"
#include "records/FaceTask.h"
#include "signin/SettingsKeys.h"

#include "../../AppBasic/TestSettingsHome.h"
#include "ShellTestSupport.h"

#include <QCoroSignal>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

using QueryItems = QList<QPair<QString, QString>>;

// The 4 s wait of the task links, ended by the test.
class FakeSleeper : public QObject
{
    Q_OBJECT
public:
    // Records the requested duration and then suspends the caller, so a test can check that 4000
    // ms was asked for without spending that time.
    QCoro::Task<> sleep(std::chrono::milliseconds duration)
    {
        ++calls;
        last = duration;
        // Resumes at the next wake() after this point. A signal is not stored, so a wake() emitted
        // before the code under test has reached the wait is lost; tests check calls first.
        co_await qCoro(this, &FakeSleeper::wake);
    }
    int calls = 0;
    std::chrono::milliseconds last{0};

Q_SIGNALS:
    void wake();
};

// The user ID is fixed, so two results differ in their token count alone. storedUserChanges()
// relies on this to tell a repeated record from an updated one.
MainUserPtr userWithTokens(qint64 tokens)
{
    VelnoriaUser record;
    record.UserID = QStringLiteral("u_1");
    record.Tokens = tokens;
    return MainUser::create(record, HankoCreateUserResponse());
}

// Only the ID is set, because a link finds its task by ID.
std::shared_ptr<const FaceTask> faceTask(const QString &id)
{
    FaceTask task;
    task.ID = id;
    return std::make_shared<const FaceTask>(task);
}

std::shared_ptr<const EmojiTask> emojiTask(const QString &id)
{
    EmojiTask task;
    task.ID = id;
    return std::make_shared<const EmojiTask>(task);
}

} // namespace

// The window's reactions, with fake lists, a fake wait and the real notifications, settings and
// sheet model.
class tst_MainWindowEvents : public QObject
{
    Q_OBJECT
    struct Fixture {
        // These objects are new for each Fixture, so the store has no page chosen and the
        // recording lists are empty when a test begins.
        QObject window;
        ThreeStore store;
        PageRegistry pages;
        AccountHooks account;
        AppHUDGlobalKeys sheets;
        FakeSleeper sleeper;
        // The sources below copy these lists at the moment they are called. A test can therefore
        // append a task while a link is waiting, and the lookup after the wait will see it.
        QList<std::shared_ptr<const FaceTask>> faceTasks;
        QList<std::shared_ptr<const EmojiTask>> emojiTasks;
        // One entry per request to show or hide the login page, so both the number of requests and
        // their direction can be compared.
        QList<bool> loginShown;
        QStringList urls;
        MainWindowEvents *events;
        Fixture()
        {
            pages.setFaceTaskSource([this] { return faceTasks; });
            pages.setEmojiTaskSource([this] { return emojiTasks; });
            account.setShowLogin([this](bool show) {
                loginShown << show;
                // A real sheet goes up here, so tokenExpiry() can see the login page take the
                // place of the sheet shown before it and can later close it with resetSheet().
                if (show)
                    sheets.presentSheet([] { return new QLabel(QStringLiteral("login page")); });
            });
            account.setURLHandler([this](const QString &url, const QStringList &schemes) {
                urls << url + QLatin1Char(' ') + schemes.join(QLatin1Char(','));
                return true;
            });
            events = new MainWindowEvents(&window, store, pages, account, sheets);
            // Replaces the real wait before any link is sent; otherwise an empty list would hold a
            // test for the full four seconds.
            events->setSleeper([this](std::chrono::milliseconds d) { return sleeper.sleep(d); });
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that the settings written by these tests land in a temporary place from
        // the start.
        useTemporarySettingsHome();
        // These two schemes reappear in launchActions(), where the handler receives them followed
        // by https.
        AppEnviroment::setAvaliableSchemes({QStringLiteral("drovane"), QStringLiteral("tovix")});
        ContainerManager::shared();
    }
    // Qt Test runs this before each test function and before each data row, so no stored user or
    // first-launch flag carries over.
    void init()
    {
        clearAllSettings();
        // A name other than the one expected after launch, so launchActions() proves that
        // windowShown() set "AppContainer" and did not merely find it there.
        setCurrentHUDContainerName(QStringLiteral("elsewhere"));
    }

    void launchActions()
    {
        ShellLogCapture log;
        Fixture f;
        // Holds because init() has just cleared the settings. windowShown() must turn it off, as
        // checked below.
        QVERIFY(SettingsKeys::appIsFirstInstalled());
        f.events->openURL(QStringLiteral("drovane://tasks?id=1")); // before the window shows: waits
        QVERIFY(f.urls.isEmpty());
        // Releases the held address along with the other launch steps. The order matters: the urls
        // list is empty before this call and has one entry after it.
        f.events->windowShown();
        QVERIFY(!SettingsKeys::appIsFirstInstalled());
        QCOMPARE(currentHUDContainerName(), QStringLiteral("AppContainer"));
        QCOMPARE(f.store.contentID(), AppPage(AppPage::Kind::createNew));
        QCOMPARE(f.store.detailID(), AppPage(AppPage::Kind::previewNewTask));
        // Once by the reaction to createNew, once by the launch step itself.
        QCOMPARE(log.count(QStringLiteral("Optional(previewNewTask)")), 2);
        QCOMPARE(f.urls, QStringList({"drovane://tasks?id=1 drovane,tovix,https"}));

        f.events->windowShown(); // shown again: nothing runs twice
        QCOMPARE(log.count(QStringLiteral("Optional(previewNewTask)")), 2);
        f.events->openURL(QStringLiteral("tovix://login"));
        // Once the window has been shown an address goes straight to the handler, so the list
        // grows from one to two without another windowShown().
        QCOMPARE(f.urls.size(), 2);
    }

    void choosingNewTaskShowsItsPreview()
    {
        Fixture f;
        f.store.setContentID(AppPage(AppPage::Kind::tasklist));
        // The starting point has no detail page, so the preview found below must come from the
        // reaction to the createNew choice.
        QCOMPARE(f.store.detailID(), std::nullopt);
        f.store.selectFromSidebar(AppPage(AppPage::Kind::createNew));
        QCOMPARE(f.store.detailID(), AppPage(AppPage::Kind::previewNewTask));
    }

    void taskLink_data()
    {
        QTest::addColumn<QStringList>("before");   // tasks loaded when the link comes
        QTest::addColumn<QStringList>("after");    // tasks loaded during the wait
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<int>("waits");
        QTest::addColumn<bool>("listChosen");
        QTest::addColumn<QString>("opened");       // the detail page's task, or empty
        QTest::newRow("task loaded") << QStringList{"a", "b"} << QStringList{} << QVariant("b") << 0 << true << "b";
        QTest::newRow("loaded during the wait") << QStringList{} << QStringList{"b"} << QVariant("b") << 1 << true << "b";
        QTest::newRow("still empty") << QStringList{} << QStringList{} << QVariant("b") << 1 << true << "";
        // The wait depends on the list being empty, not on the task being absent. With "a" loaded
        // there is no wait, so the lookup for "b" ends at once with the list chosen and no detail
        // page.
        QTest::newRow("other tasks only") << QStringList{"a"} << QStringList{"b"} << QVariant("b") << 0 << true << "";
        // IDs are compared with case, so "B" does not answer a link to "b".
        QTest::newRow("id in another case") << QStringList{"B"} << QStringList{} << QVariant("b") << 0 << true << "";
        // A number is not turned into text: the payload is refused before the list page is chosen,
        // so the selection stays untouched.
        QTest::newRow("object not a text") << QStringList{"b"} << QStringList{} << QVariant(42) << 0 << false << "";
        QTest::newRow("no object") << QStringList{"b"} << QStringList{} << QVariant() << 0 << false << "";
    }
    void taskLink()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QVariant, object);
        QFETCH(int, waits);
        QFETCH(bool, listChosen);
        QFETCH(QString, opened);
        Fixture f;
        for (const QString &id : before)
            f.faceTasks << faceTask(id);
        Q_EMIT AppNotifications::shared().go_to_tasks(object);
        QTest::qWait(0); // each delivery is handled after the poster returns
        QCOMPARE(f.store.contentID() == AppPage(AppPage::Kind::tasklist), listChosen);
        QCOMPARE(f.sleeper.calls, waits);
        if (waits) {
            QCOMPARE(f.sleeper.last, std::chrono::milliseconds(4000));
            // The list page is already chosen while the link waits, but no detail page is set
            // until the lookup has run again.
            QCOMPARE(f.store.detailID(), std::nullopt);
            for (const QString &id : after)
                f.faceTasks << faceTask(id);
            // Ends the wait. The row "loaded during the wait" now finds "b", while "still empty"
            // finds nothing and must not begin a second wait.
            Q_EMIT f.sleeper.wake();
            QTest::qWait(0);
        }
        QCOMPARE(f.sleeper.calls, waits); // one wait at most
        QCOMPARE(f.store.detailID() ? f.store.detailID()->hashKey() : QString(), opened);
        if (!opened.isEmpty())
            QCOMPARE(f.store.detailID()->kind(), AppPage::Kind::taskDetail);
    }

    void emojiLink_data()
    {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<bool>("listChosen");
        QTest::addColumn<QString>("opened");
        // Without a usable id the link is dropped whole, so even the list page stays unchosen. An
        // unknown id, as in "e_9" below, still opens the list.
        QTest::newRow("no id item") << QVariant::fromValue(QueryItems{{"other", "e_1"}}) << false << "";
        QTest::newRow("id without a value") << QVariant::fromValue(QueryItems{{"id", ""}}) << false << "";
        QTest::newRow("not query items") << QVariant("e_1") << false << "";
        QTest::newRow("first id item counts") << QVariant::fromValue(QueryItems{{"id", "e_2"}, {"id", "e_1"}}) << true << "e_2";
        QTest::newRow("unknown id") << QVariant::fromValue(QueryItems{{"id", "e_9"}}) << true << "";
        // queryItems() yields the pairs x=1 and id=e_1 in that order, so the id must be found by
        // its name and not by its position.
        QTest::newRow("from a link") << QVariant::fromValue(QUrlQuery(QStringLiteral("x=1&id=e_1")).queryItems()) << true
                                     << "e_1";
    }
    void emojiLink()
    {
        QFETCH(QVariant, object);
        QFETCH(bool, listChosen);
        QFETCH(QString, opened);
        Fixture f;
        f.emojiTasks << emojiTask("e_1") << emojiTask("e_2");
        // The store announces each write, even of an equal page, so a count of 0 shows that a
        // refused link wrote nothing and 1 that the list was chosen once.
        QSignalSpy content(&f.store, &ThreeStore::contentIDChanged);
        Q_EMIT AppNotifications::shared().go_to_emoji_tasks(object);
        QTest::qWait(0);
        QCOMPARE(content.count(), listChosen ? 1 : 0);
        QCOMPARE(f.store.contentID() == AppPage(AppPage::Kind::emojilist), listChosen);
        QCOMPARE(f.store.detailID() ? f.store.detailID()->hashKey() : QString(), opened);
        QCOMPARE(f.sleeper.calls, 0);
    }

    void emojiLinkWaitsForAnEmptyList()
    {
        Fixture f;
        Q_EMIT AppNotifications::shared().go_to_emoji_tasks(QVariant::fromValue(QueryItems{{"id", "e_1"}}));
        QTest::qWait(0);
        // The emoji list is empty here, unlike in emojiLink(), so this link takes the same single
        // wait as the face task link.
        QCOMPARE(f.sleeper.calls, 1);
        f.emojiTasks << emojiTask("e_1");
        Q_EMIT f.sleeper.wake();
        QTRY_VERIFY(f.store.detailID());
        QCOMPARE(f.store.detailID()->kind(), AppPage::Kind::emojiDetail);
    }

    // The expiry closes the sheet that is up, opens the login page and says so, once per page.
    void tokenExpiry()
    {
        ShellLogCapture log;
        Fixture f;
        // The expiry reaction needs a signed-in user; tokenExpiryWhileSignedOut() covers the case
        // without one.
        MainUser::save(userWithTokens(1));
        auto profile = f.sheets.presentSheet([] { return new QLabel(QStringLiteral("profile")); });
        QVERIFY(profile->presented());

        Q_EMIT AppNotifications::shared().JWTExpired();
        Q_EMIT AppNotifications::shared().JWTExpired(); // a second failed call of the same moment
        QTest::qWait(0);
        QVERIFY(f.sheets.showSheetModel() != profile);
        // Both signals were sent before either was handled, yet a single login request may come
        // out of the two.
        QCOMPARE(f.loginShown, QList<bool>({true}));
        QVERIFY(f.sheets.showSheetModel()->presented());
        QCOMPARE(log.toasts(), QStringList({"⚠️ 登录已过期，请重新登陆"}));
        // The display time of the message is read from the logged HUD line, as the toast text does
        // not contain it.
        QVERIFY(log.lines().filter(QStringLiteral("HUD:")).first().contains(QStringLiteral("delay: 2.5")));

        // Once the login page has gone, a new expiry opens it again.
        f.sheets.resetSheet();
        Q_EMIT AppNotifications::shared().JWTExpired();
        QTest::qWait(0);
        QCOMPARE(f.loginShown, QList<bool>({true, true}));
        QCOMPARE(log.toasts().size(), 2);
    }

    void tokenExpiryWhileSignedOut()
    {
        ShellLogCapture log;
        Fixture f;
        Q_EMIT AppNotifications::shared().JWTExpired();
        QTest::qWait(0);
        QVERIFY(f.loginShown.isEmpty()); // the login sheet covers the window already
        QVERIFY(log.toasts().isEmpty());
    }

    void storedUserChanges()
    {
        Fixture f;
        // Counts announcements of a signed-in user with new content. The three saves of a user
        // give 1, 1 and 2, and the sign-out leaves it at 2.
        QSignalSpy advanced(f.events, &MainWindowEvents::signedInUserChanged);
        MainUser::save(userWithTokens(1)); // sign-in
        QCOMPARE(advanced.count(), 1);
        MainUser::save(userWithTokens(1)); // the same record again
        QCOMPARE(advanced.count(), 1);
        MainUser::save(userWithTokens(2)); // new counters after a refresh
        QCOMPARE(advanced.count(), 2);
        MainUser::save({}); // sign-out
        QCOMPARE(advanced.count(), 2);
    }

    void userRefreshReloadsThePictures()
    {
        Fixture f;
        int reloads = 0;
        QStringList forgotten;
        // The actions are installed after the events object was built and must still run, so they
        // have to be looked up when the user changes.
        f.pages.setRefreshAction([&] { ++reloads; });
        f.pages.addSignOutAction([&] { forgotten << QStringLiteral("face swap"); });
        f.pages.addSignOutAction([&] { forgotten << QStringLiteral("emoji"); });
        MainUser::save(userWithTokens(1));
        QCOMPARE(reloads, 1);
        QVERIFY(forgotten.isEmpty());
        // After a sign-out there is nobody to load for, and every screen forgets the old account.
        MainUser::save({});
        QCOMPARE(reloads, 1);
        // Sign-out actions run in the order they were added, each once, and the earlier sign-in
        // ran none of them.
        QCOMPARE(forgotten, (QStringList{"face swap", "emoji"}));
    }

    void phaseLines()
    {
        QCOMPARE(MainWindowEvents::phaseLine(Qt::ApplicationActive), QStringLiteral("newPhase: app active"));
        QCOMPARE(MainWindowEvents::phaseLine(Qt::ApplicationInactive), QStringLiteral("newPhase: Inactive"));
        QCOMPARE(MainWindowEvents::phaseLine(Qt::ApplicationHidden), QStringLiteral("newPhase: Background"));
        // Hidden and suspended share one line, so four application states give three texts.
        QCOMPARE(MainWindowEvents::phaseLine(Qt::ApplicationSuspended), QStringLiteral("newPhase: Background"));
    }
};

QTEST_MAIN(tst_MainWindowEvents)
#include "tst_MainWindowEvents.moc"
