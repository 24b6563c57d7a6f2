/*
 * Drives a ThreeColumnsSplitView with mouse and key events and through its ThreeStore, then checks
 * what its page hosts show. A choice in the sidebar goes to the store, and the store's content and
 * detail pages decide what the hosts build. The page builders are replaced by labels that spell
 * out their page, so a column's state can be compared as a string. View tests get a new Fixture
 * each, but the language settings are shared by the process and must be put back after a change.
 * The window size test at the end works on plain values and opens no window.
 */
#include "app/shell/GlobalKeys.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "app/shell/ThreeStore.h"
#include "app/shell/WindowGeometry.h"
#include "language/LanguageSettings.h"
#include "records/FaceTask.h"

#include "../../AppBasic/TestSettingsHome.h"
#include "ShellTestSupport.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

namespace {

// The order matters, because the tests address rows by number: 0 is createNew, 1 is tasklist, 2 is
// createEmoji. A test that selects a page without a row relies on publicemoji staying out of this
// list.
const QList<SidebarModel::Row> kRows{
    {AppPage(AppPage::Kind::createNew), QStringLiteral("sparkles.rectangle.stack.fill")},
    {AppPage(AppPage::Kind::tasklist), QStringLiteral("tray.2.fill")},
    {AppPage(AppPage::Kind::createEmoji), QStringLiteral("sparkles")},
};

// Only the ID is filled in, so two calls with the same id give equal pages. The tests use this to
// compare the store's detail page with a newly built one.
AppPage taskPage(const QString &id)
{
    FaceTask task;
    task.ID = id;
    return AppPage::taskDetail(task);
}

// A page view that says which page it shows.
QWidget *labelFor(const AppPage &page, QWidget *parent)
{
    // taskPage("t_1") gives "taskDetail:t_1", while a page without a task repeats its name, as in
    // "tasklist:tasklist".
    return new QLabel(page.caseName() + QLatin1Char(':') + page.hashKey(), parent);
}

// Tells a built page from a placeholder by the widget's type: a QLabel gives its text, any other
// widget its class name, such as "OutOfBoxEmptyView". The host must exist and hold a view.
QString shown(PageHost *host)
{
    auto *label = qobject_cast<QLabel *>(host->view());
    return label ? label->text() : QString::fromLatin1(host->view()->metaObject()->className());
}

// The point is in the coordinates of the list's viewport, so clicks have to be sent to viewport()
// and not to the list itself.
QPoint rowCenter(QListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

// The split view as a person uses it: the sidebar, the two columns and the settings button.
class tst_SplitView : public QObject
{
    Q_OBJECT
    struct Fixture {
        // The view is handed the store, the keys and the model, so these are declared before it.
        // Members are built from top to bottom and destroyed in reverse, which keeps the three
        // alive as long as the view.
        ThreeStore store;
        GlobalKeys keys;
        SidebarModel model{kRows};
        ThreeColumnsSplitView view;
        explicit Fixture(ThreeColumnsSplitView::Column column = ThreeColumnsSplitView::Column::three)
            : view(column, store, keys)
        {
            view.setSidebarModel(&model);
            view.setCenterContent(labelFor);
            view.setDetailContent(labelFor);
            view.resize(1000, 600);
            // show() can return before the window is on screen, so tests that depend on the layout
            // first wait for qWaitForWindowExposed.
            view.show();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // The settings home is switched before this function touches the shared LanguageSettings,
        // so the language choice below is made with the temporary home in place.
        useTemporarySettingsHome();
        // The expected titles are Chinese texts, so the language is fixed here and not left to the
        // machine's own setting.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }

    void startsWithPlaceholders()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QCOMPARE(shown(f.view.contentHost()), QStringLiteral("OutOfBoxEmptyView"));
        QCOMPARE(shown(f.view.detailHost()), QStringLiteral("OutOfBoxEmptyView"));
        // QCOMPARE needs the same type on both sides, hence the conversion to int.
        QCOMPARE(f.view.contentHost()->view()->height(), int(PageHost::placeholderHeight));
        QVERIFY(!f.view.contentHost()->titleLabel()->isVisible());
        QCOMPARE(f.view.sidebarTitle()->text(), QStringLiteral("首页"));
        QCOMPARE(f.view.settingsButton()->text(), QStringLiteral("设置"));
        QVERIFY(f.view.sidebarList()->selectionModel()->selectedIndexes().isEmpty());
        // Before the first choice the store holds no page at all, which is not the same as a
        // default page.
        QCOMPARE(f.store.contentID(), std::nullopt);
    }

    // Choosing a row empties the detail column (one "nil" line) before the content changes.
    void choosingARowClearsTheDetailFirst()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // The starting pages are set before the log capture and the connections exist, so neither
        // records these two changes.
        f.store.setContentID(AppPage(AppPage::Kind::createNew));
        f.store.setDetailID(taskPage("t_1"));
        QCOMPARE(shown(f.view.detailHost()), QStringLiteral("taskDetail:t_1"));

        ShellLogCapture log;
        QStringList seen;
        // The lambda runs while the signal is being delivered and notes what the content column
        // shows at that moment. "detail:createNew:createNew" therefore proves that the old content
        // was still there when the detail was emptied.
        connect(&f.store, &ThreeStore::detailIDChanged, this, [&] { seen << "detail:" + shown(f.view.contentHost()); });
        connect(&f.store, &ThreeStore::contentIDChanged, this, [&] { seen << "content"; });
        QTest::mouseClick(f.view.sidebarList()->viewport(), Qt::LeftButton, {}, rowCenter(f.view.sidebarList(), 1));
        QCOMPARE(seen, QStringList({"detail:createNew:createNew", "content"}));
        QCOMPARE(log.lines(), QStringList({"nil"}));
        QCOMPARE(shown(f.view.contentHost()), QStringLiteral("tasklist:tasklist"));
        QCOMPARE(shown(f.view.detailHost()), QStringLiteral("OutOfBoxEmptyView"));
        QCOMPARE(f.view.contentHost()->titleLabel()->text(), QStringLiteral("我的换脸任务"));

        // The same row again: the detail is emptied again, the content view stays the same one.
        QPointer<QWidget> before = f.view.contentHost()->view();
        // The detail gets a page again so that the second click has something to empty, and the
        // log is cleared so that only this click's line is counted.
        f.store.setDetailID(taskPage("t_2"));
        log.clear();
        QTest::mouseClick(f.view.sidebarList()->viewport(), Qt::LeftButton, {}, rowCenter(f.view.sidebarList(), 1));
        QCOMPARE(log.lines(), QStringList({"nil"}));
        // A QPointer becomes null when its widget is deleted, so this fails for a rebuilt view
        // even if the new one landed at the same address.
        QCOMPARE(f.view.contentHost()->view(), before.data());

        // The keyboard chooses too.
        f.view.sidebarList()->setFocus();
        // Row 1 is current after the clicks, so one step down reaches row 2, createEmoji.
        QTest::keyClick(f.view.sidebarList(), Qt::Key_Down);
        QCOMPARE(f.store.contentID(), AppPage(AppPage::Kind::createEmoji));
    }

    // A selection made in code moves the highlight and leaves the detail page alone.
    void selectionFromCodeKeepsTheDetail()
    {
        Fixture f;
        f.store.setContentID(AppPage(AppPage::Kind::tasklist));
        f.store.setDetailID(taskPage("t_7"));
        QCOMPARE(f.view.sidebarList()->currentIndex().row(), 1);
        QCOMPARE(f.store.detailID(), taskPage("t_7"));
        f.store.setContentID(AppPage(AppPage::Kind::publicemoji)); // no row for it
        QVERIFY(f.view.sidebarList()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(f.store.detailID(), taskPage("t_7"));
    }

    // The detail column rebuilds for another page; the content column only for another hash.
    void pageIdentity()
    {
        Fixture f;
        f.store.setDetailID(taskPage("t_1"));
        QPointer<QWidget> first = f.view.detailHost()->view();
        // This is a new page object but an equal one, so the host must keep the widget it has.
        f.store.setDetailID(taskPage("t_1"));
        QCOMPARE(f.view.detailHost()->view(), first.data());
        f.store.setDetailID(taskPage("t_2"));
        // A null QPointer means that the old widget is already deleted when setDetailID returns,
        // not just hidden or waiting for the event loop.
        QVERIFY(!first);

        FaceTask running;
        running.ID = QStringLiteral("t_3");
        FaceTask finished = running;
        finished.TaskStatus = FaceTaskStatus::success;
        f.store.setContentID(AppPage::taskDetail(running));
        QPointer<QWidget> content = f.view.contentHost()->view();
        f.store.setContentID(AppPage::taskDetail(finished)); // another page, the same hash
        QCOMPARE(f.view.contentHost()->view(), content.data());
        f.store.setDetailID(AppPage::taskDetail(running));
        QPointer<QWidget> detail = f.view.detailHost()->view();
        f.store.setDetailID(AppPage::taskDetail(finished));
        // The same pair of pages that left the content view alone replaces the detail view: a
        // changed TaskStatus is enough here.
        QVERIFY(!detail);
    }

    void twoColumnsShowNoDetail()
    {
        Fixture f(ThreeColumnsSplitView::Column::two);
        QCOMPARE(f.view.splitter()->count(), 2);
        // With two columns detailHost() is null, so shown() can't be used on it. The loop below
        // searches every label in the view for a task page instead.
        QVERIFY(!f.view.detailHost());
        f.store.setDetailID(taskPage("t_1"));
        for (QLabel *label : f.view.findChildren<QLabel *>())
            QVERIFY(!label->text().startsWith(QLatin1String("taskDetail")));
        QCOMPARE(ThreeColumnsSplitView::columnFromRaw(2), ThreeColumnsSplitView::Column::two);
        QCOMPARE(ThreeColumnsSplitView::columnFromRaw(3), ThreeColumnsSplitView::Column::three);
        QCOMPARE(ThreeColumnsSplitView::columnFromRaw(4), std::nullopt);
    }

    void columnsKeepTheirMinimumWidths()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // Asks for 10 pixels where the minimum is larger, and for more in total than the window's
        // 1000 pixels. The splitter has to share out the real width without going below the
        // minimums.
        f.view.splitter()->setSizes({10, 10, 2000});
        QVERIFY(f.view.splitter()->sizes().at(0) >= ThreeColumnsSplitView::sidebarMinimumWidth);
        QVERIFY(f.view.splitter()->sizes().at(1) >= ThreeColumnsSplitView::contentMinimumWidth);
        QVERIFY(!f.view.splitter()->childrenCollapsible());
    }

    void settingsButtonOnlyAsksForSettings()
    {
        Fixture f;
        QSignalSpy content(&f.store, &ThreeStore::contentIDChanged);
        QSignalSpy detail(&f.store, &ThreeStore::detailIDChanged);
        QTest::mouseClick(f.view.settingsButton(), Qt::LeftButton);
        QVERIFY(f.keys.showSettings());
        // Counts can't be negative, so a sum of 0 proves that neither signal was sent.
        QCOMPARE(content.count() + detail.count(), 0);
    }

    void rowsShowTheirCounts()
    {
        Fixture f;
        QCOMPARE(SidebarItemView::countText(0), QStringLiteral("0"));
        QCOMPARE(SidebarItemView::countText(1234), QStringLiteral("1234"));
        // Counts are kept per kind: setting 7 for tasklist must leave createNew at 0.
        f.model.setCount(AppPage::Kind::tasklist, 7);
        QCOMPARE(f.model.count(AppPage::Kind::tasklist), 7);
        QCOMPARE(f.model.count(AppPage::Kind::createNew), 0);
        QCOMPARE(SidebarItemView::countFont(QFont()).weight(), QFont::Medium);
        // Equal pages carry equal tags.
        QCOMPARE(SidebarItemView::page(f.model.index(1, 0)), AppPage(AppPage::Kind::tasklist));
        QCOMPARE(f.model.rowOf(AppPage(AppPage::Kind::tasklist)), 1);
    }

    // Titles are keys: English has a translation, an unknown language shows the key itself.
    void titlesFollowTheLanguage()
    {
        Fixture f;
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        QTest::qWait(0); // the language change is posted
        f.model.retranslate();
        QCOMPARE(f.view.settingsButton()->text(), QStringLiteral("Settings"));
        QCOMPARE(f.model.index(0, 0).data().toString(), QStringLiteral("New face swap"));
        LanguageSettings::shared().setSelectedLanguage(Languages::fr);
        QTest::qWait(0);
        f.model.retranslate();
        QCOMPARE(f.view.sidebarTitle()->text(), QStringLiteral("首页"));
        QCOMPARE(f.model.index(1, 0).data().toString(), QStringLiteral("我的换脸任务"));
        // The next test expects Chinese again, and the wait lets the posted change arrive before
        // this fixture is gone.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        QTest::qWait(0);
    }

    void windowSizes_data()
    {
        QTest::addColumn<std::optional<qreal>>("scale");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("initial");
        // The minimum is 1600x700 divided by the scale, then cut to the available area: scale 1.25
        // gives 1280x560, and a width of 1366 cuts 1600 to 1366. The initial size starts from
        // 1200x1000, grows to the minimum and is cut the same way, so 1440x870 at scale 2 gives
        // 1200x870. Without a screen the scale counts as 1 and nothing is cut.
        QTest::newRow("2x screen") << std::optional<qreal>(2.0) << QSize(2560, 1400) << QSize(800, 350) << QSize(1200, 1000);
        QTest::newRow("1x screen") << std::optional<qreal>(1.0) << QSize(1920, 1050) << QSize(1600, 700) << QSize(1600, 1000);
        QTest::newRow("no screen") << std::optional<qreal>() << QSize() << QSize(1600, 700) << QSize(1600, 1000);
        QTest::newRow("1366 screen") << std::optional<qreal>(1.0) << QSize(1366, 740) << QSize(1366, 700) << QSize(1366, 740);
        QTest::newRow("1440x900 screen") << std::optional<qreal>(2.0) << QSize(1440, 870) << QSize(800, 350) << QSize(1200, 870);
        QTest::newRow("1.25x screen") << std::optional<qreal>(1.25) << QSize(1536, 824) << QSize(1280, 560) << QSize(1280, 824);
    }
    void windowSizes()
    {
        QFETCH(std::optional<qreal>, scale);
        QFETCH(QSize, available);
        QFETCH(QSize, minimum);
        QFETCH(QSize, initial);
        QCOMPARE(WindowGeometry::minimumSize(scale, available), minimum);
        // Uses the minimum from the table and not the result just computed, so each function is
        // checked on its own.
        QCOMPARE(WindowGeometry::initialSize(minimum, available), initial);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so moc's output has to be included below, after
// the class.
QTEST_MAIN(tst_SplitView)
#include "tst_SplitView.moc"
