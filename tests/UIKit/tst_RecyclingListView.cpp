#include "UIKit/RecyclingListView.h"
#include "UIKit/SharedClock.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// A row that says which record it shows, and counts how often it was bound.
class Row : public QLabel
{
public:
    using QLabel::QLabel;
    int index = -1;
    int binds = 0;
};

} // namespace

// The reusing list and the clock shared by every running timer.
class tst_RecyclingListView : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        int made = 0;
        RecyclingListView list{[this](QWidget *parent) -> QWidget * {
                                   ++made;
                                   return new Row(parent);
                               },
                               [](QWidget *row, int index) {
                                   auto *r = static_cast<Row *>(row);
                                   r->index = index;
                                   ++r->binds;
                                   r->setText(QString::number(index));
                               }};
        explicit Fixture(int rows, int rowHeight = 100)
        {
            list.setRowHeight(rowHeight);
            list.setRowSpacing(10);
            list.resize(300, 450);
            list.setRowCount(rows);
            list.show();
        }
        Row *row(int index) const { return static_cast<Row *>(list.rowWidget(index)); }
    };

private Q_SLOTS:
    // A thousand rows cost the widgets of one screen; scrolling binds the incoming rows to the
    // widgets that left, so the widget count never grows.
    void keepsOnlyTheRowsOnScreen()
    {
        Fixture f(1000);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QCOMPARE(f.list.rowsOnScreen(), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(f.row(3)->text(), QStringLiteral("3"));
        const int made = f.made;
        QCOMPARE(made, 5);

        for (int value = 0; value < 20000; value += 37)
            f.list.verticalScrollBar()->setValue(value);
        QCOMPARE(f.made, made + 1); // a sixth widget for the moment two partial rows show
        const QList<int> onScreen = f.list.rowsOnScreen();
        QVERIFY(!onScreen.isEmpty());
        for (int index : onScreen) {
            QCOMPARE(f.row(index)->index, index);
            QVERIFY(f.row(index)->isVisible());
            QCOMPARE(f.list.rowRect(index).top(), f.row(index)->y());
        }
        // Widgets off screen are hidden, not deleted.
        int hidden = 0;
        for (Row *row : f.list.viewport()->findChildren<Row *>())
            hidden += row->isHidden() ? 1 : 0;
        QCOMPARE(hidden, f.made - int(onScreen.size()));

        f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->maximum());
        QCOMPARE(f.list.rowsOnScreen().last(), 999);
        QCOMPARE(f.list.verticalScrollBar()->maximum(), 1000 * 110 - 10 - 450);
    }

    // Records change in place: rebinding touches only the rows on screen; a new count rebinds them
    // by position.
    void rebindsByPosition()
    {
        Fixture f(3);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QCOMPARE(f.list.rowsOnScreen(), (QList<int>{0, 1, 2}));
        const int binds = f.row(0)->binds;
        f.list.rebindRows();
        QCOMPARE(f.row(0)->binds, binds + 1);
        f.list.setRowCount(1);
        QCOMPARE(f.list.rowsOnScreen(), (QList<int>{0}));
        QCOMPARE(f.list.contentHeight(), 100);
        f.list.setRowCount(0);
        QVERIFY(f.list.rowsOnScreen().isEmpty());
        QCOMPARE(f.list.verticalScrollBar()->maximum(), 0);
    }

    // The footer follows the last row and moves with the list.
    void footerFollowsTheRows()
    {
        Fixture f(2);
        auto *footer = new QLabel(QStringLiteral("end"));
        footer->setFixedHeight(60);
        f.list.setFooter(footer);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QCOMPARE(footer->geometry(), QRect(0, 220, f.list.viewport()->width(), 60));
        f.list.setRowCount(10);
        QCOMPARE(f.list.contentHeight(), 10 * 110 + 60);
        f.list.verticalScrollBar()->setValue(f.list.verticalScrollBar()->maximum());
        QCOMPARE(footer->geometry().bottom() + 1, f.list.viewport()->height());
    }

    // The user's choices: a click on a row, arrow keys from the current row, nothing for a click
    // in the gap between rows or below the last one.
    void reportsWhatTheUserChose()
    {
        Fixture f(20);
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QSignalSpy chosen(&f.list, &RecyclingListView::rowActivated);
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(50, 150));
        QTest::mouseClick(f.row(2), Qt::LeftButton, {}, QPoint(10, 10)); // on the row's own widget
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(50, 105)); // the gap
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen.at(0).at(0).toInt(), 1);
        QCOMPARE(chosen.at(1).at(0).toInt(), 2);

        f.list.setCurrentRow(3);
        QTest::keyClick(&f.list, Qt::Key_Down);
        QTest::keyClick(&f.list, Qt::Key_Down);
        QTest::keyClick(&f.list, Qt::Key_Up);
        QCOMPARE(chosen.size(), 5);
        QCOMPARE(chosen.at(4).at(0).toInt(), 4);
        QTest::keyClick(&f.list, Qt::Key_End);
        QCOMPARE(chosen.last().at(0).toInt(), 19);
        QVERIFY(f.row(19) && f.row(19)->isVisible()); // scrolled to it
        QTest::keyClick(&f.list, Qt::Key_Down);
        QCOMPARE(chosen.size(), 6); // nothing past the end

        Fixture short_(2);
        QVERIFY(QTest::qWaitForWindowExposed(&short_.list));
        QSignalSpy none(&short_.list, &RecyclingListView::rowActivated);
        QTest::mouseClick(short_.list.viewport(), Qt::LeftButton, {}, QPoint(50, 400));
        QCOMPARE(none.size(), 0);
    }

    // One timer for any number of subscribers, running only while someone listens.
    void sharedClockRunsWhileListenedTo()
    {
        SharedClock clock(20);
        QVERIFY(!clock.isRunning());
        int a = 0, b = 0;
        QObject first, second;
        clock.subscribe(&first, [&] { ++a; });
        auto *third = new QObject;
        clock.subscribe(third, [&] { ++b; });
        clock.subscribe(&second, [&] { clock.unsubscribe(&second); }); // leaves from its own tick
        QVERIFY(clock.isRunning());
        QTRY_VERIFY(a >= 3);
        QVERIFY(b >= 2);
        QVERIFY(!clock.isSubscribed(&second));
        delete third; // leaves by being destroyed
        QCOMPARE(clock.subscriberCount(), 1);
        const int seen = b;
        QTest::qWait(60);
        QCOMPARE(b, seen);
        clock.unsubscribe(&first);
        QVERIFY(!clock.isRunning());
        QCOMPARE(&SharedClock::every(1000), &SharedClock::every(1000));
    }
};

QTEST_MAIN(tst_RecyclingListView)
#include "tst_RecyclingListView.moc"
