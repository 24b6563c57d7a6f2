/*
 * Checks the list footer that asks for another page when it comes far enough into view. A trigger
 * switches the footer from waiting to loading at once and runs the load callback at least 200 ms
 * later; the list then sets the state to waiting or to no more. Some tests hand checkTrigger plain
 * positions, while others put the footer into a real scroll area and move its bar. Fixed waits
 * longer than the delay show that a load did not happen.
 */
#include "UIKit/ActivityIndicator.h"
#include "UIKit/KitText.h"
#include "UIKit/LoadMoreView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A scrolling list of `rows` 40-point rows with the footer last.
struct List
{
    QScrollArea area;
    QWidget *content = new QWidget;
    QVBoxLayout *column = new QVBoxLayout(content);
    LoadMoreView *footer;
    int loads = 0;
    // Milliseconds since the list was built, not since the footer was triggered.
    QList<qint64> loadTimes;
    QElapsedTimer clock;

    explicit List(int rows, QWidget *custom = nullptr)
    {
        // Started before the footer exists, so the callback can't read a clock that isn't running.
        clock.start();
        // The callback keeps a pointer to this List, which therefore has to stay where it is; the
        // QScrollArea member already rules out copying.
        footer = new LoadMoreView([this] {
            ++loads;
            loadTimes << clock.elapsed();
        }, custom);
        // Without spacing or margins the footer's top is the number of rows times 40: 80 for two
        // rows, 1600 for forty.
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < rows; ++i) {
            auto *row = new QLabel(QStringLiteral("row %1").arg(i));
            row->setFixedHeight(40);
            column->addWidget(row);
        }
        column->addWidget(footer);
        // The area takes ownership of the content, and with it the rows and the footer.
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 400);
        // Attached last, when the footer already sits inside the area's content.
        footer->attachTo(&area);
    }
};

} // namespace

class tst_LoadMoreView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rawValues()
    {
        QCOMPARE(loadingMoreStatusFromRaw(0), std::optional(LoadingMoreStatus::waitingMore));
        QCOMPARE(loadingMoreStatusFromRaw(2), std::optional(LoadingMoreStatus::noMore));
        // Numbers outside the enum, above or below, give an empty optional instead of a made-up
        // state.
        QVERIFY(!loadingMoreStatusFromRaw(3).has_value());
        QVERIFY(!loadingMoreStatusFromRaw(-1).has_value());
    }

    void threshold_data()
    {
        QTest::addColumn<qreal>("top");
        QTest::addColumn<bool>("triggers");
        // The view is 400 high, so the footer triggers once its top is at 400 - 30 = 370 or higher
        // up. At 370.5 only 29.5 points show, which is not enough.
        QTest::newRow("exactly 30 inside") << 370.0 << true;
        QTest::newRow("29.5 inside") << 370.5 << false;
        QTest::newRow("far inside (short list)") << 10.0 << true;
        QTest::newRow("below the view") << 900.0 << false;
    }
    void threshold()
    {
        QFETCH(qreal, top);
        QFETCH(bool, triggers);
        int loads = 0;
        QElapsedTimer clock;
        qint64 loadedAt = -1;
        // The callback refers to locals declared before the footer, so they outlive it.
        LoadMoreView footer([&] {
            ++loads;
            loadedAt = clock.elapsed();
        });
        // Started just before the trigger, so the measured time can't come out shorter than the
        // real delay.
        clock.start();
        QCOMPARE(footer.checkTrigger(top, 400), triggers);
        QCOMPARE(footer.loadingState(), triggers ? LoadingMoreStatus::loading : LoadingMoreStatus::waitingMore);
        if (triggers) {
            // The state has switched already, but the load must still be pending.
            QCOMPARE(loads, 0);
            QTRY_COMPARE(loads, 1);
            QVERIFY2(loadedAt >= 200, qPrintable(QString::number(loadedAt))); // the load runs 200 ms after the switch
        }
    }

    void onlyTheWaitingHintTriggers()
    {
        int loads = 0;
        LoadMoreView footer([&] { ++loads; });
        footer.setLoadingState(LoadingMoreStatus::loading);
        QVERIFY(!footer.checkTrigger(0, 400));
        footer.setLoadingState(LoadingMoreStatus::noMore);
        QVERIFY(!footer.checkTrigger(0, 400));
        // 300 ms is longer than the delay, so a load wrongly scheduled above would have run by
        // now.
        QTest::qWait(300);
        QCOMPARE(loads, 0);
    }

    void shortListLoadsWithoutScrolling()
    {
        List list(2);
        list.area.show();
        // The footer's top is at 80 in a view of 400, so showing the list is enough to trigger it.
        QTRY_COMPARE(list.footer->loadingState(), LoadingMoreStatus::loading);
        QTRY_COMPARE(list.loads, 1);
        QVERIFY(list.loadTimes.first() >= 200);
    }

    void longListLoadsWhenScrolledToTheEnd()
    {
        List list(40);
        list.area.show();
        // Gives the first layout time to settle; a footer at 1600 must not trigger from it.
        QTest::qWait(100);
        QCOMPARE(list.footer->loadingState(), LoadingMoreStatus::waitingMore);
        list.area.verticalScrollBar()->setValue(list.area.verticalScrollBar()->maximum());
        QTRY_COMPARE(list.footer->loadingState(), LoadingMoreStatus::loading);
        QTRY_COMPARE(list.loads, 1);
        // The list got its page and may have more: back to waiting, still at the end → loads again.
        list.footer->setLoadingState(LoadingMoreStatus::waitingMore);
        // Nothing is scrolled here: going back to waiting has to check the position again by
        // itself.
        QTRY_COMPARE(list.loads, 2);
        list.footer->setLoadingState(LoadingMoreStatus::noMore);
        // Scrolling away and back makes new position reports, which the final state must ignore.
        list.area.verticalScrollBar()->setValue(0);
        list.area.verticalScrollBar()->setValue(list.area.verticalScrollBar()->maximum());
        QTest::qWait(300);
        QCOMPARE(list.loads, 2);
    }

    void manyReportsOneLoad()
    {
        List list(40);
        list.area.show();
        QScrollBar *bar = list.area.verticalScrollBar();
        // However slow the machine, the bouncing stops once the load has run: only reports made while
        // it is pending count.
        for (int i = 0; i < 20 && list.loads == 0; ++i) {
            // The value differs on each pass, because a scroll bar sends no signal when set to the
            // value it already has.
            bar->setValue(bar->maximum() - i);
            // The list keeps bouncing the state back while the first load is pending.
            list.footer->setLoadingState(LoadingMoreStatus::waitingMore);
            QTest::qWait(5);
        }
        // Long enough for a second load to show up, had one been scheduled by the later reports.
        QTest::qWait(400);
        QCOMPARE(list.loads, 1);
    }

    void twoFootersBothLoad()
    {
        // Each footer throttles under its own identifier: neither swallows the other's load.
        List a(1), b(1);
        QVERIFY(a.footer->throttleIdentifier() != b.footer->throttleIdentifier());
        // The identifiers share this prefix and differ in what follows it.
        QVERIFY(a.footer->throttleIdentifier().startsWith(QStringLiteral("queue_list_more.")));
        a.area.show();
        b.area.show();
        QTRY_COMPARE(a.loads, 1);
        QTRY_COMPARE(b.loads, 1);
    }

    void footerGoneBeforeTheLoadRunsNothing()
    {
        int loads = 0;
        auto *footer = new LoadMoreView([&] { ++loads; });
        QVERIFY(footer->checkTrigger(0, 400));
        // The load is pending at this moment, and deleting the footer has to cancel it.
        delete footer;
        QTest::qWait(300);
        QCOMPARE(loads, 0);
    }

    void whatEachStateShows()
    {
        auto *custom = new QLabel(QStringLiteral("custom"));
        List withCustom(40, custom);
        withCustom.area.show();
        LoadMoreView *f = withCustom.footer;
        // The two built-in labels are found by their localised text among the direct children; the
        // custom label's text matches neither.
        const auto labels = f->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QLabel *hint = nullptr, *end = nullptr;
        for (QLabel *l : labels) {
            if (l->text() == kitLocalized(QStringLiteral("上拉加载更多")))
                hint = l;
            if (l->text() == kitLocalized(QStringLiteral("已加载全部")))
                end = l;
        }
        // Ends the test here if a label wasn't found, before either pointer is used.
        QVERIFY(hint && end);
        QVERIFY(hint->isVisible() && !end->isVisible() && !custom->isVisible());
        f->setLoadingState(LoadingMoreStatus::loading);
        QVERIFY(!hint->isVisible() && custom->isVisible());
        // The indicator exists even when a custom view is given, but stays hidden.
        QVERIFY(!f->findChild<ActivityIndicator *>()->isVisible());
        f->setLoadingState(LoadingMoreStatus::noMore);
        QVERIFY(end->isVisible() && !custom->isVisible());

        // Without a custom view the indicator is what shows while loading.
        List plain(40);
        plain.area.show();
        plain.footer->setLoadingState(LoadingMoreStatus::loading);
        QVERIFY(plain.footer->findChild<ActivityIndicator *>()->isVisible());
    }
};

QTEST_MAIN(tst_LoadMoreView)
#include "tst_LoadMoreView.moc"
