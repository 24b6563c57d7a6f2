/*
 * Checks how ContainerManager finds the container a name stands for, what it sends there, and what
 * it logs at a given debug level. A container is played by a plain subscription to the channel
 * that registerContainer returns, so no widget or queue is involved. Calls on the manager queue an
 * action, which reaches the subscriber on a later turn of the main event loop; that is why checks
 * on received actions first let the loop run. The subscription object must stay alive until then,
 * and Recorder holds on to its own for that reason.
 */
#include "OverlayTestSupport.h"

#include "overlay/ContainerManager.h"

#include <QThread>

namespace {

QString kindName(OverlayContainerAction::Kind k)
{
    // There is no default case, so a value outside these five drops through to the empty string
    // and would show up in a Recorder as a bare "A:".
    switch (k) {
    case OverlayContainerAction::Kind::show: return QStringLiteral("show");
    case OverlayContainerAction::Kind::dismiss: return QStringLiteral("dismiss");
    case OverlayContainerAction::Kind::dismissAll: return QStringLiteral("dismissAll");
    case OverlayContainerAction::Kind::dismissShowing: return QStringLiteral("dismissShowing");
    case OverlayContainerAction::Kind::dismissTopmostView: return QStringLiteral("dismissTopmostView");
    }
    return {};
}

// Registers names in a manager and records, in arrival order, "name:action" for every action.
struct Recorder
{
    // The manager is held by reference and has to outlive the recorder. Tests declare the manager
    // first, so it is destroyed last.
    explicit Recorder(ContainerManager &m) : manager(m) {}
    void add(const QString &name)
    {
        // The returned subscription has to be stored, since a dropped one receives nothing. The
        // callback captures this, so a Recorder must stay at the address it had when add was
        // called; copying or moving it would leave callbacks writing to the old object.
        subscriptions << manager.registerContainer(name)->subscribe([this, name](const OverlayContainerAction &a) {
            received << name + QLatin1Char(':') + kindName(a.kind);
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
    }
    ContainerManager &manager;
    QList<std::shared_ptr<ContainerActionChannel::Subscription>> subscriptions;
    QStringList received;
    bool onMainThread = true;
};

// The %1 is filled in with arg, so "Nowhere" ends up between the backquotes. The text has to match
// the manager's message to the character, including the comma with no space after it.
const QString M1 = QStringLiteral(
    "[ERROR] : Can't get view publisher for `%1`,The overlay container should be registered first.");

} // namespace

class tst_ContainerManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unregisteredNameLogsByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("expected");
        // The level is a threshold: 0 lets nothing out, while 1 is already enough for an error,
        // and 2 adds no further line for this call.
        QTest::newRow("silent at 0") << 0 << QStringList();
        QTest::newRow("error at 1") << 1 << QStringList{M1.arg(QStringLiteral("Nowhere"))};
        QTest::newRow("error at 2") << 2 << QStringList{M1.arg(QStringLiteral("Nowhere"))};
    }
    void unregisteredNameLogsByLevel()
    {
        QFETCH(int, level);
        QFETCH(QStringList, expected);
        ContainerManager manager; // the default logger, printing plain lines
        manager.setDebugLevel(level);
        // Capture begins after the level is set, so the lines compared below can come from the
        // show call alone.
        LogCapture log;
        // The empty result does not depend on the level: a failed show is reported to the caller
        // even when the log is silent.
        QCOMPARE(manager.show(labelView("A"), QStringLiteral("Nowhere"), {}, true), std::nullopt);
        QCOMPARE(log.lines(), expected);
    }

    void sharedManagerIsSilent()
    {
        LogCapture log;
        auto &shared = ContainerManager::shared();
        // Comparing addresses proves that both calls give the same object, not two equal ones.
        QCOMPARE(&shared, &ContainerManager::shared());
        QCOMPARE(shared.debugLevel(), 0);
        // Both calls name an unregistered container, which a manager at a higher level would log.
        // The silence below therefore comes from the shared manager's default level of 0.
        shared.dismissAllView({QStringLiteral("NotThere")}, false, true);
        shared.removeContainer(QStringLiteral("NotThere"));
        QVERIFY(log.lines().isEmpty());
    }

    void registeringTwiceReplaces()
    {
        ContainerManager manager;
        auto logger = std::make_shared<RecordingLogger>();
        manager.setLogger(logger);
        manager.setDebugLevel(2);
        int first = 0;
        int second = 0;
        auto s1 = manager.registerContainer(QStringLiteral("C"))->subscribe([&](const auto &) { ++first; });
        // A first registration logs nothing even at level 2, so the two lines checked next belong
        // to the second one.
        QVERIFY(logger->lines.isEmpty());
        auto s2 = manager.registerContainer(QStringLiteral("C"))->subscribe([&](const auto &) { ++second; });
        // The order is part of the check: the old container is removed first, with the usual
        // removal message, and the replacement is reported as an error afterwards.
        QCOMPARE(logger->lines, (QStringList{
            QStringLiteral("[INFO] : `C` has been removed from manager"),
            QStringLiteral("[ERROR] : Container `C` already exists. The new container will replace the old one.")}));
        manager.dismissAllView({QStringLiteral("C")}, false, true);
        QCoreApplication::processEvents();
        // s1 is still held here, so its silence comes from the replacement and not from a dropped
        // subscription. An action for the name goes to the newest channel.
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        // Replacing must not leave the old entry behind, so two registrations of one name count as
        // one publisher.
        QCOMPARE(manager.publishers().size(), size_t(1));
    }

    void removingUnknownNameStillLogs()
    {
        ContainerManager manager;
        auto logger = std::make_shared<RecordingLogger>();
        manager.setLogger(logger);
        manager.setDebugLevel(2);
        manager.removeContainer(QStringLiteral("X"));
        // The message is written whether or not the name was known, so it is no proof that
        // something was removed.
        QCOMPARE(logger->lines, QStringList{QStringLiteral("[INFO] : `X` has been removed from manager")});
        manager.setLogger(nullptr); // no logger, no messages
        manager.removeContainer(QStringLiteral("X"));
        // The count stays at 1 because the second removal happened with no logger set. The test
        // still holds its own pointer to the old logger, so the lines can be read after it was
        // taken out.
        QCOMPARE(logger->lines.size(), 1);
    }

    void showSendsLaterAndReturnsTheId()
    {
        ContainerManager manager;
        auto logger = std::make_shared<RecordingLogger>();
        manager.setLogger(logger);
        manager.setDebugLevel(2);
        QList<QUuid> received;
        auto sub = manager.registerContainer(QStringLiteral("C"))->subscribe([&](const OverlayContainerAction &a) {
            received << a.view->id;
        });
        // Whatever registration may have logged is cleared, so that first() below is the message
        // of the first show.
        logger->lines.clear();
        const QUuid given = QUuid::createUuid();
        // This overload takes the id from the caller and must hand the same one back, while the
        // shorter overload used next makes up a new id per call.
        QCOMPARE(manager.show(labelView("Label"), given, QStringLiteral("C"), {}, {}, true), std::optional(given));
        const auto a = manager.show(labelView("Label"), QStringLiteral("C"), {}, true);
        const auto b = manager.show(labelView("Label"), QStringLiteral("C"), {}, true);
        // Three views with the same label still need three different ids, because a later
        // dismissal picks its view by id.
        QVERIFY(a && b && *a != *b && *a != given);
        QVERIFY2(received.isEmpty(), "a container takes its actions on a later turn of the loop");
        // Actions arrive in the order they were sent, and the ids in them are those the callers
        // got back.
        QTRY_COMPARE(received, (QList<QUuid>{given, *a, *b}));
        QCOMPARE(logger->lines.first(), QStringLiteral("[INFO] : send view `Label` to container: `C`"));
    }

    void dismissAllViewIn_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("onlyShowing");
        QTest::addColumn<QStringList>("expected");
        // The names are given as B, A although A was registered first, which shows that the order
        // of the argument decides, not the order of registration.
        QTest::newRow("all, list order") << QStringList{"B", "A"} << false
                                         << QStringList{"B:dismissAll", "A:dismissAll"};
        QTest::newRow("only showing") << QStringList{"A"} << true << QStringList{"A:dismissShowing"};
        QTest::newRow("unknown skipped") << QStringList{"A", "Gone", "C"} << false
                                         << QStringList{"A:dismissAll", "C:dismissAll"};
        // The list is not reduced to distinct names: a name given twice makes two actions.
        QTest::newRow("twice served twice") << QStringList{"A", "A"} << false
                                            << QStringList{"A:dismissAll", "A:dismissAll"};
        QTest::newRow("empty list") << QStringList{} << false << QStringList{};
    }
    void dismissAllViewIn()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, onlyShowing);
        QFETCH(QStringList, expected);
        ContainerManager manager;
        Recorder r(manager);
        for (const auto *n : {"A", "B", "C"})
            r.add(QString::fromLatin1(n));
        manager.dismissAllView(names, onlyShowing, true);
        QTRY_COMPARE(r.received, expected);
    }

    void dismissAllViewNotIn_data()
    {
        QTest::addColumn<QStringList>("notIn");
        QTest::addColumn<QStringList>("expected");
        // An empty exclusion list reaches the whole set, and the expected order A, B, C is the
        // order in which the names were registered.
        QTest::newRow("nobody left alone") << QStringList{}
                                           << QStringList{"A:dismissShowing", "B:dismissShowing", "C:dismissShowing"};
        QTest::newRow("one left alone") << QStringList{"B"} << QStringList{"A:dismissShowing", "C:dismissShowing"};
        QTest::newRow("all left alone") << QStringList{"A", "B", "C"} << QStringList{};
    }
    void dismissAllViewNotIn()
    {
        QFETCH(QStringList, notIn);
        QFETCH(QStringList, expected);
        ContainerManager manager;
        auto logger = std::make_shared<RecordingLogger>();
        manager.setLogger(logger);
        manager.setDebugLevel(2);
        Recorder r(manager);
        for (const auto *n : {"A", "B", "C"})
            r.add(QString::fromLatin1(n));
        // The second argument is onlyShowing, which is why the rows expect dismissShowing and not
        // dismissAll.
        manager.dismissAllViewNotIn(notIn, true, false);
        QTRY_COMPARE(r.received, expected);
        QVERIFY(logger->lines.isEmpty());
    }

    void dismissOneAndTopmost()
    {
        ContainerManager manager;
        Recorder r(manager);
        r.add(QStringLiteral("A"));
        r.add(QStringLiteral("B"));
        // The id belongs to no view, yet the action is sent. The manager keeps no check of which
        // views a container has; an unknown id is left to the receiver.
        manager.dismiss(QUuid::createUuid(), QStringLiteral("B"), true);
        manager.dismissTopmostView({QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("A")}, true);
        // X is not registered and is passed over without stopping the walk, so A still gets its
        // action after B.
        QTRY_COMPARE(r.received, (QStringList{"B:dismiss", "B:dismissTopmostView", "A:dismissTopmostView"}));
    }

    void namesAreCaseSensitive()
    {
        ContainerManager manager;
        Recorder r(manager);
        r.add(QStringLiteral("App"));
        // Names are compared exactly, so "app" finds neither a publisher nor a container to show
        // in, although "App" is registered.
        QVERIFY(!manager.getPublisher(QStringLiteral("app")));
        QVERIFY(manager.show(labelView("A"), QStringLiteral("app"), {}, true) == std::nullopt);
        QVERIFY(manager.show(labelView("A"), QStringLiteral("App"), {}, true));
    }

    void actionsFromThreadsArriveOnMainInOrderSent()
    {
        ContainerManager manager;
        QHash<int, QList<int>> perThread;
        bool onMain = true;
        auto sub = manager.registerContainer(QStringLiteral("C"))->subscribe([&](const OverlayContainerAction &a) {
            onMain = onMain && QThread::currentThread() == qApp->thread();
            // The type name carries the sender and its counter: "2.17" is split into 2 and 17, so
            // 17 is appended to the list of thread 2. The hash needs no lock because this callback
            // runs on the main thread.
            const QStringList parts = a.view->view.typeName.split(QLatin1Char('.'));
            perThread[parts[0].toInt()] << parts[1].toInt();
        });
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&manager, t] {
                for (int i = 0; i < 200; ++i)
                    manager.show(labelView(QStringLiteral("%1.%2").arg(t).arg(i)), QStringLiteral("C"), {}, true);
            });
        for (auto *t : threads)
            t->start();
        for (auto *t : threads) {
            // Waiting blocks the main thread without running its event loop, so the actions pile
            // up here, 4 threads times 200 shows making 800, and are delivered by the loop that
            // QTRY_COMPARE runs below.
            QVERIFY(t->wait(10000));
            delete t;
        }
        QTRY_COMPARE(perThread.size(), 4);
        // Four keys exist as soon as one action per thread has arrived, so the full count of 200
        // per list is waited for separately.
        QTRY_VERIFY(std::all_of(perThread.begin(), perThread.end(), [](const auto &l) { return l.size() == 200; }));
        QVERIFY(onMain);
        // Order is promised within one sending thread. How the four threads interleave is left
        // open, so the lists are checked one by one.
        for (const auto &list : std::as_const(perThread))
            QVERIFY(std::is_sorted(list.begin(), list.end()));
    }

    void droppedSubscriptionGetsNothingQueued()
    {
        ContainerManager manager;
        int received = 0;
        auto sub = manager.registerContainer(QStringLiteral("C"))->subscribe([&](const auto &) { ++received; });
        manager.dismissAllView({QStringLiteral("C")}, false, true);
        // The action is already queued when the subscription goes, and delivery must notice that.
        // Otherwise the callback of a destroyed container could still run.
        sub.reset(); // the container went before its turn
        QCoreApplication::processEvents();
        QCOMPARE(received, 0);
    }

    void logTypesRoundTrip()
    {
        using T = OverlayContainerLogType;
        // Turning a type into its raw string and back must give the same type for the five values.
        for (auto t : {T::debug, T::info, T::notice, T::error, T::fault})
            QCOMPARE(overlayContainerLogTypeFromRawValue(rawValue(t)), std::optional(t));
        // The lookup is exact: a capital letter makes it fail, and so does a word that is no raw
        // value, with an empty optional and no fallback type.
        QCOMPARE(overlayContainerLogTypeFromRawValue(QStringLiteral("Error")), std::nullopt);
        QCOMPARE(overlayContainerLogTypeFromRawValue(QStringLiteral("warning")), std::nullopt);
    }
};

TOVIX_OVERLAY_TEST_MAIN(tst_ContainerManager)
#include "tst_ContainerManager.moc"
