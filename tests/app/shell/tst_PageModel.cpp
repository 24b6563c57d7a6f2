/*
 * Checks the page values that the window's columns select, the store that holds the selection, and
 * the registry that turns a page into a widget. Identity has two levels: the hash rests on a
 * page's key alone, while equality also looks at the kind and at the record behind it. The store
 * tests follow signals and log lines to fix the order and number of its announcements. The
 * registry tests install builders, counts, sources and actions one at a time and compare the
 * result with the state before installation.
 */
#include "app/shell/AppPage.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/ThreeStore.h"
#include "json/JSONValue.h"
#include "records/EmojiTask.h"
#include "records/FaceTask.h"

#include "ShellTestSupport.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Literals use single quotes to stay readable in C++; each one becomes a double quote before
// parsing, so a value must not contain an apostrophe. Going through fromReply() builds the record
// the way a server reply does.
FaceTask faceTask(const char *json)
{
    superjson::Json parsed;
    superjson::parseJSON(QByteArray(json).replace('\'', '"').toStdString(), parsed);
    return FaceTask::fromReply(parsed);
}

// Takes the status as a parameter because equality() needs two tasks that share an ID and differ
// in status.
EmojiTask emojiTask(const QString &id, EmojiTaskStatus status)
{
    EmojiTask task;
    task.ID = id;
    task.TaskStatus = status;
    return task;
}

// The kinds built from the kind alone, with no record or address. Their key is the kind's own
// name, and plainKindsAreDistinct() tests them pairwise.
const AppPage::Kind kPlainKinds[] = {AppPage::Kind::createNew,   AppPage::Kind::tasklist,
                                     AppPage::Kind::createEmoji, AppPage::Kind::emojilist,
                                     AppPage::Kind::publicemoji, AppPage::Kind::previewNewTask};

} // namespace

// Pages, their identity, the selection store and the page registry.
class tst_PageModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titlesAndKeys_data()
    {
        QTest::addColumn<AppPage>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hashKey");
        const FaceTask task = faceTask("{'ID':'t_1','TaskStatus':'processing'}");
        // The title is fixed by the kind, while the key is the ID of the record, so two tasks
        // share a title but not a key.
        QTest::newRow("taskDetail") << AppPage::taskDetail(task) << "换脸任务详情" << "t_1";
        QTest::newRow("emojiDetail") << AppPage::emojiDetail(std::make_shared<const EmojiTask>(
            emojiTask("e_1", EmojiTaskStatus::Done))) << "Emoji详情" << "e_1";
        QTest::newRow("tutorialWebView") << AppPage::tutorialWebView(QUrl("https://help.test/guide.html"))
                                         << "网页" << "https://help.test/guide.html";
        // A second host shows that the title does not depend on the address, whereas the key is
        // the whole address.
        QTest::newRow("any address is a web page") << AppPage::tutorialWebView(QUrl("https://other.test/"))
                                                   << "网页" << "https://other.test/";
        QTest::newRow("createNew") << AppPage(AppPage::Kind::createNew) << "新增换脸任务" << "createNew";
        QTest::newRow("tasklist") << AppPage(AppPage::Kind::tasklist) << "我的换脸任务" << "tasklist";
        QTest::newRow("createEmoji") << AppPage(AppPage::Kind::createEmoji) << "创造Emoji" << "createEmoji";
        QTest::newRow("emojilist") << AppPage(AppPage::Kind::emojilist) << "我的Emoji任务" << "emojilist";
        QTest::newRow("publicemoji") << AppPage(AppPage::Kind::publicemoji) << "Emoji社区" << "publicemoji";
        QTest::newRow("previewNewTask") << AppPage(AppPage::Kind::previewNewTask) << "预览任务" << "previewNewTask";
    }
    void titlesAndKeys()
    {
        QFETCH(AppPage, page);
        QFETCH(QString, title);
        QFETCH(QString, hashKey);
        QCOMPARE(page.title(), title);
        QCOMPARE(page.hashKey(), hashKey);
        // With the same seed, here 7, page and key must hash alike. The hash therefore depends on
        // nothing but the key and passes the caller's seed on.
        QCOMPARE(qHash(page, 7), qHash(hashKey, 7));
    }

    void equality_data()
    {
        QTest::addColumn<AppPage>("a");
        QTest::addColumn<AppPage>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("sameHash");
        const char *running = "{'ID':'t','TaskStatus':'processing','Source':'https://x.test/a'}";
        // The two records differ in Source, "a" against "b", and the pages are still equal, so
        // Source takes no part in the comparison.
        QTest::newRow("tasks from two objects with the same four fields")
            << AppPage::taskDetail(faceTask(running))
            << AppPage::taskDetail(faceTask("{'ID':'t','TaskStatus':'processing','Source':'https://x.test/b'}"))
            << true << true;
        // Both have the ID "t", so the key and the hash agree, but status and output differ. A
        // task that finishes thus counts as a changed page although its key stays the same.
        QTest::newRow("a finished copy") << AppPage::taskDetail(faceTask(running))
                                         << AppPage::taskDetail(faceTask("{'ID':'t','TaskStatus':'success','OutputURL':'https://x.test/o'}"))
                                         << false << true;
        // A task whose ID happens to be "tasklist" gets the same key as the plain list page. Only
        // the comparison of kinds keeps the two apart, so the key alone must not be used as
        // identity.
        QTest::newRow("task list against a task") << AppPage(AppPage::Kind::tasklist)
                                                  << AppPage::taskDetail(faceTask("{'ID':'tasklist'}")) << false << true;
        // Same ID, different status: the keys match and the pages do not, as with face tasks.
        QTest::newRow("emoji tasks by their equality")
            << AppPage::emojiDetail(std::make_shared<const EmojiTask>(emojiTask("e", EmojiTaskStatus::Done)))
            << AppPage::emojiDetail(std::make_shared<const EmojiTask>(emojiTask("e", EmojiTaskStatus::Failed)))
            << false << true;
        QTest::newRow("web pages by address") << AppPage::tutorialWebView(QUrl("https://a.test/"))
                                              << AppPage::tutorialWebView(QUrl("https://a.test/")) << true << true;
        QTest::newRow("plain pages by kind") << AppPage(AppPage::Kind::emojilist) << AppPage(AppPage::Kind::emojilist)
                                             << true << true;
    }
    void equality()
    {
        QFETCH(AppPage, a);
        QFETCH(AppPage, b);
        QFETCH(bool, equal);
        QFETCH(bool, sameHash);
        QCOMPARE(a == b, equal);
        // Equal pages must have equal hashes or hashed containers would miss them. The reverse
        // need not hold, and several rows above have equal hashes for unequal pages.
        QCOMPARE(qHash(a) == qHash(b), sameHash);
    }

    void plainKindsAreDistinct()
    {
        QSet<QString> keys;
        for (AppPage::Kind kind : kPlainKinds) {
            // Compares every pair in both orders, 36 in all for six kinds, and expects equality
            // just for the six pairs of a kind with itself.
            for (AppPage::Kind other : kPlainKinds)
                QCOMPARE(AppPage(kind) == AppPage(other), kind == other);
            keys << AppPage(kind).hashKey();
        }
        // A set drops duplicates, so the size falls below six if two kinds share a key.
        QCOMPARE(keys.size(), int(std::size(kPlainKinds)));
    }

    void detailPageSharesItsRecord()
    {
        auto task = std::make_shared<const FaceTask>(faceTask("{'ID':'t_9'}"));
        // Compares addresses, not contents: the page must hold on to the shared record it was
        // given and not copy it.
        QCOMPARE(AppPage::taskDetail(task).faceTask().get(), task.get());
    }

    // Stores announce every write; the detail page also logs its new value.
    void storeAnnouncesEveryWrite()
    {
        ShellLogCapture log;
        ThreeStore store;
        QCOMPARE(store.contentID(), std::nullopt);
        QCOMPARE(store.detailID(), std::nullopt);
        QCOMPARE(store.deselectSeed(), 0);

        QSignalSpy details(&store, &ThreeStore::detailIDChanged);
        store.setDetailID(AppPage(AppPage::Kind::previewNewTask));
        // Writes the same page on purpose. The store does not skip equal values, so both the
        // signal and the log line are expected twice.
        store.setDetailID(AppPage(AppPage::Kind::previewNewTask));
        QCOMPARE(details.count(), 2);
        QCOMPARE(log.count(QStringLiteral("Optional(previewNewTask)")), 2);

        store.setDetailID(AppPage::taskDetail(faceTask("{'ID':'t_5'}")));
        QVERIFY(log.lines().contains(QStringLiteral("Optional(taskDetail(t_5))")));
    }

    // A sidebar choice empties the detail column first, also for the page already shown.
    void sidebarChoiceClearsDetailFirst()
    {
        ShellLogCapture log;
        ThreeStore store;
        store.setContentID(AppPage(AppPage::Kind::tasklist));
        store.setDetailID(AppPage::taskDetail(faceTask("{'ID':'t_1'}")));
        // Drops the line logged by the setup write above, so the later check sees the sidebar
        // choice alone.
        log.clear();

        QStringList order;
        // Both signals append to one list, because two separate spies would give the counts but
        // not which signal came first.
        connect(&store, &ThreeStore::detailIDChanged, this, [&](const std::optional<AppPage> &p) {
            order << QStringLiteral("detail:") + describe(p);
        });
        connect(&store, &ThreeStore::contentIDChanged, this, [&](const std::optional<AppPage> &p) {
            order << QStringLiteral("content:") + describe(p);
        });
        // The list is already the chosen page, so this also shows that choosing it again clears
        // the open task and announces the content anew.
        store.selectFromSidebar(AppPage(AppPage::Kind::tasklist));
        QCOMPARE(order, QStringList({"detail:nil", "content:Optional(tasklist)"}));
        // One line, for the emptied detail column; the content write leaves nothing in the log.
        QCOMPARE(log.lines(), QStringList({"nil"}));
        QCOMPARE(store.deselectSeed(), 0);
    }

    void oneStoreForTheProcess()
    {
        ThreeStore *first = &AppPageManager::shared().threeStore();
        std::atomic<ThreeStore *> fromThread = nullptr;
        // Asks for the store from a second thread, as the instance must be the same whichever
        // thread asks.
        QThread *thread = QThread::create([&] { fromThread = &AppPageManager::shared().threeStore(); });
        thread->start();
        QVERIFY(thread->wait(5000));
        // The thread has finished by now, which deleting a QThread requires. If the wait above
        // runs out, QVERIFY leaves the function before this line.
        delete thread;
        QCOMPARE(fromThread.load(), first);
        QCOMPARE(&AppPageManager::shared().threeStore(), first);
    }

    void registryBuildsOrPlaceholds()
    {
        PageRegistry registry;
        // Owns the widgets created below through Qt's parent link and deletes them when the test
        // ends.
        QWidget parent;
        // No builder is installed for this kind, so the registry must still return a widget,
        // parented like a built page, and not a null pointer.
        QWidget *placeholder = registry.createPage(AppPage(AppPage::Kind::tasklist), &parent);
        QCOMPARE(placeholder->metaObject()->className(), "OutOfBoxEmptyView");
        QCOMPARE(placeholder->parent(), &parent);

        QList<AppPage> built;
        registry.setPageBuilder(AppPage::Kind::taskDetail, [&](const AppPage &page, QWidget *p) -> QWidget * {
            built << page;
            return new QLabel(page.hashKey(), p);
        });
        QVERIFY(registry.hasPageBuilder(AppPage::Kind::taskDetail));
        const AppPage page = AppPage::taskDetail(faceTask("{'ID':'t_3'}"));
        auto *label = qobject_cast<QLabel *>(registry.createPage(page, &parent));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("t_3"));
        // Exactly one call, with the page that was asked for; the earlier placeholder request did
        // not reach this builder.
        QCOMPARE(built, QList<AppPage>({page}));

        QSignalSpy counts(&registry, &PageRegistry::countChanged);
        // A kind whose count was never set reads as 0, and reading it sends no signal, so the spy
        // ends at 1 for the single setCount().
        QCOMPARE(registry.count(AppPage::Kind::tasklist), 0);
        registry.setCount(AppPage::Kind::tasklist, 4);
        QCOMPARE(registry.count(AppPage::Kind::tasklist), 4);
        QCOMPARE(counts.count(), 1);

        QVERIFY(registry.faceTasks().isEmpty());
        // Before this the list is empty, as no source was installed; afterwards the registry
        // returns what the source returns.
        registry.setFaceTaskSource([] { return QList<std::shared_ptr<const FaceTask>>{std::make_shared<const FaceTask>()}; });
        QCOMPARE(registry.faceTasks().size(), 1);
        int refreshes = 0;
        registry.runRefreshAction(); // nothing installed: nothing happens
        registry.setRefreshAction([&] { ++refreshes; });
        registry.runRefreshAction();
        // The call made before the action was installed is not made up for later, so the total is
        // 1.
        QCOMPARE(refreshes, 1);
    }
};

QTEST_MAIN(tst_PageModel)
#include "tst_PageModel.moc"
