/*
 * Drives an embedded navigation through its path manager and checks which widget is on top after
 * each change of the path. Pages are small destinations that build a label and compare by name, so
 * the cases can ask both which page is shown and whether an old view was kept. The last case turns
 * to state shared outside the widget: the current HUD container name, which a shown sheet takes
 * over and gives back on close.
 */
#include "UIKit/EmbedNavigation.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTest>

namespace {

struct NamedPage : PageDestination
{
    QString name;
    explicit NamedPage(QString n) : name(std::move(n)) {}
    QWidget *destinationView(QWidget *parent) const override
    {
        auto *label = new QLabel(name, parent);
        label->setObjectName(name);
        return label;
    }
    QString title() const override { return name; }
    bool equals(const PageDestination &other) const override
    {
        // The pointer form of the cast gives null for a destination of another type, which then
        // compares unequal; the reference form would throw.
        auto *o = dynamic_cast<const NamedPage *>(&other);
        return o && o->name == name;
    }
};

PagePtr page(const QString &name) { return std::make_shared<NamedPage>(name); }

} // namespace

class tst_EmbedNavigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pushAndPop()
    {
        auto *root = new QLabel(QStringLiteral("root"));
        EmbedNavigation nav(root);
        nav.show();
        QCOMPARE(nav.currentView(), root);
        nav.pathManager().push(page(QStringLiteral("one")));
        QWidget *one = nav.currentView();
        QCOMPARE(one->objectName(), QStringLiteral("one"));
        nav.pathManager().push(page(QStringLiteral("two")));
        QCOMPARE(nav.currentView()->objectName(), QStringLiteral("two"));
        QCOMPARE(nav.depth(), 2);
        nav.pathManager().pop();
        QCOMPARE(nav.currentView(), one); // the same view, kept
        // Two pages are on the path again, so the empty path has to drop both at once, from depth
        // 2 to 0.
        nav.pathManager().push(page(QStringLiteral("two")));
        nav.pathManager().setPath({});
        QCOMPARE(nav.currentView(), root);
        QCOMPARE(nav.depth(), 0);
        nav.pathManager().pop(); // at the root: nothing
        QCOMPARE(nav.currentView(), root);
    }

    void pagesFindTheirManagerAndGoBack()
    {
        EmbedNavigation nav(new QLabel(QStringLiteral("root")));
        nav.show();
        nav.pathManager().push(page(QStringLiteral("one")));
        QCOMPARE(NavigationStackPathManager::of(nav.currentView()), &nav.pathManager());
        auto *back = nav.findChild<QToolButton *>();
        QVERIFY(back && back->isVisible());
        back->click();
        QCOMPARE(nav.depth(), 0);
        QVERIFY(!back->isVisible());
        QLabel outside;
        QCOMPARE(NavigationStackPathManager::of(&outside), nullptr);
    }

    void replacingThePathRebuildsOnlyWhatDiffers()
    {
        EmbedNavigation nav(new QLabel(QStringLiteral("root")));
        nav.pathManager().setPath({page(QStringLiteral("a")), page(QStringLiteral("b"))});
        // A QPointer turns null when its widget is destroyed. The check below waits, because the
        // old page may go only once the event loop runs.
        QPointer<QWidget> b = nav.currentView();
        // This "a" is a new object that equals the first one by name alone, so the two paths
        // differ in their second page.
        nav.pathManager().setPath({page(QStringLiteral("a")), page(QStringLiteral("c"))});
        QCOMPARE(nav.currentView()->objectName(), QStringLiteral("c"));
        QTRY_VERIFY(b.isNull());
    }

    void toastsGoToTheSheetWhileItIsUp()
    {
        QWidget window;
        window.resize(600, 500);
        installAppContainer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(currentHUDContainerName(), hudContainerName());

        // A name that belongs to neither container, so the wait below passes only once the sheet
        // has set its own. On close the name becomes the window's, not this one.
        setCurrentHUDContainerName(QStringLiteral("SomethingElse"));
        auto *sheet = new EmbedNavigation(new QLabel(QStringLiteral("settings")));
        sheet->resize(400, 300);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_COMPARE(currentHUDContainerName(), hudSheetContainerName());
        QTRY_VERIFY(ContainerManager::shared().isRegistered(hudSheetContainerName()));
        ContainerManager::showHUD(QStringLiteral("保存成功"));
        QTRY_COMPARE(sheet->toastContainer()->shownViews().size(), 1);

        sheet->close();
        QCOMPARE(currentHUDContainerName(), hudContainerName());
        // Closing has already given the name back; destroying the sheet afterwards must not change
        // it again.
        delete sheet;
        QCOMPARE(currentHUDContainerName(), hudContainerName());
    }
};

QTEST_MAIN(tst_EmbedNavigation)
#include "tst_EmbedNavigation.moc"
