/*
 * Checks layout arithmetic with plain numbers, without a window or an application object. Spans go
 * through dense packing to become placements, which the geometry turns into pixel rectangles and
 * the keyboard rule walks from cell to cell. Separate cases cover joining repaint rectangles,
 * choosing the page a pager comes to rest on, and turning a stream of wheel events into page
 * turns. Most cases are table driven: a _data method fills the rows and the method of the same
 * name runs once for each.
 */
#include "UIKit/MosaicLayout.h"
#include "UIKit/PagerSnap.h"
#include "UIKit/RepaintBatch.h"
#include "UIKit/SwipeRule.h"

#include <QRegion>
#include <QTest>

#include <algorithm>

using MosaicLayout::Placement;
using MosaicLayout::Span;
using MosaicLayout::Step;

// QtTest keeps the cells of a data table by meta type, so the lists and the enum must be declared
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(QList<Span>)
Q_DECLARE_METATYPE(QList<Placement>)
Q_DECLARE_METATYPE(QList<SwipeRule::Event>)
Q_DECLARE_METATYPE(Step)

namespace {

// The template grid's rule: even positions two tracks each way.
QList<Span> templateSpans(int count)
{
    QList<Span> spans;
    for (int i = 0; i < count; ++i)
        spans << (i % 2 == 0 ? Span{2, 2} : Span{1, 1});
    return spans;
}

} // namespace

// The pure geometry under the mosaic grid, the portrait strip and the template pager.
class tst_GridGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packDense_data()
    {
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<Placement>>("expected");
        QTest::newRow("none") << QList<Span>() << 4 << QList<Placement>();
        // A placement reads row, column, row span, column span, while a span reads columns first,
        // then rows: {6, 1} below is six wide and one high.
        QTest::newRow("one big") << templateSpans(1) << 4 << QList<Placement>{{0, 0, 2, 2}};
        // A later small cell fills the hole beside the big ones.
        QTest::newRow("five templates") << templateSpans(5) << 4
                                        << QList<Placement>{{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 2, 2}, {0, 3, 1, 1},
                                                            {2, 0, 2, 2}};
        // Each cell takes the first place from the top left where it fits. Cell 5 is small and
        // lands at r3 c2; cell 6 needs two columns, finds only c3 left in row 3 and goes to r4 c0;
        // cell 7 is small again and goes back to fill r3 c3.
        QTest::newRow("nine templates") << templateSpans(9) << 4
                                        << QList<Placement>{{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 2, 2}, {0, 3, 1, 1},
                                                            {2, 0, 2, 2}, {3, 2, 1, 1}, {4, 0, 2, 2}, {3, 3, 1, 1},
                                                            {4, 2, 2, 2}};
        // Six columns do not fit into four, so the span is cut to 4. The small cell then finds row
        // 0 full and starts row 1.
        QTest::newRow("too wide is narrowed") << QList<Span>{{6, 1}, {1, 1}} << 4
                                              << QList<Placement>{{0, 0, 1, 4}, {1, 0, 1, 1}};
        QTest::newRow("small ones in a row") << QList<Span>{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}} << 4
                                             << QList<Placement>{{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1},
                                                                 {0, 3, 1, 1}, {1, 0, 1, 1}};
    }
    void packDense()
    {
        QFETCH(QList<Span>, spans);
        QFETCH(int, columns);
        QFETCH(QList<Placement>, expected);
        const QList<Placement> placed = MosaicLayout::packDense(spans, columns);
        // A failed comparison leaves the method, so the loop below can index the expected list
        // without a range check.
        QCOMPARE(placed.size(), expected.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const Placement &p = placed.at(i);
            QVERIFY2(p == expected.at(i), qPrintable(QStringLiteral("cell %1 at r%2 c%3 %4×%5").arg(i).arg(p.row)
                                                         .arg(p.column).arg(p.columnSpan).arg(p.rowSpan)));
        }
    }

    // No two cells share a track, however long the list.
    void packDenseNeverOverlaps()
    {
        const QList<Placement> placed = MosaicLayout::packDense(templateSpans(600), 4);
        const int rows = MosaicLayout::rowCount(placed);
        // One entry per track, numbered row * 4 + column, holding the index of the cell that
        // covers it, or -1 while it is free.
        QList<int> owner(rows * 4, -1);
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const Placement &p = placed.at(i);
            // The last row is inclusive, unlike the column bound in the inner loop: a cell at r1
            // two rows high covers r1 and r2.
            for (int r = p.row; r <= p.lastRow(); ++r) {
                for (int c = p.column; c < p.column + p.columnSpan; ++c) {
                    QVERIFY2(owner[r * 4 + c] == -1, qPrintable(QStringLiteral("r%1 c%2").arg(r).arg(c)));
                    owner[r * 4 + c] = int(i);
                }
            }
        }
        // 300 big cells take 4 tracks each and 300 small ones 1: 1500 tracks. Dense packing leaves
        // holes only where the list ends, in the last two rows.
        QVERIFY2(rows == 375 || rows == 376, qPrintable(QString::number(rows)));
        // Rows before the last two must be full, which is what makes the packing dense.
        QCOMPARE(owner.mid(0, (rows - 2) * 4).count(-1), 0);
        // The free tracks are exactly the area left over: none with 375 rows, 4 with 376. A cell
        // that was lost or given a wrong span would upset this count even if nothing overlapped.
        QCOMPARE(owner.count(-1), rows * 4 - 1500);
    }

    // Square tracks: four columns of a 430-point grid with 10 between them are 100 wide and high.
    void mergedRepaints_data()
    {
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QList<QRect>>("expected");
        // Cells 40 wide, 2 apart, rows 42 apart.
        auto cell = [](int column, int row) { return QRect(column * 42, row * 42, 40, 40); };
        QTest::newRow("none") << QList<QRect>() << QList<QRect>();
        QTest::newRow("one") << QList<QRect>{cell(3, 2)} << QList<QRect>{cell(3, 2)};
        // Columns start at 0, 42 and 84, so the joined row ends at 84 + 40 = 124. The input order
        // must not matter.
        QTest::newRow("a row, out of order") << QList<QRect>{cell(2, 0), cell(0, 0), cell(1, 0)}
                                             << QList<QRect>{QRect(0, 0, 124, 40)};
        // Each row first becomes 82 by 40. The two bands have the same left and right edges and
        // lie 2 apart, so they join into one of height 42 + 40 = 82.
        QTest::newRow("two full rows become one band")
            << QList<QRect>{cell(0, 0), cell(1, 0), cell(0, 1), cell(1, 1)} << QList<QRect>{QRect(0, 0, 82, 82)};
        // A missing cell is a gap wider than the spacing: its picture is not painted again.
        QTest::newRow("a hole stays out") << QList<QRect>{cell(0, 0), cell(2, 0)} << QList<QRect>{cell(0, 0), cell(2, 0)};
        // Joining the full row with the single cell would take in the empty place at column 0 of
        // row 1, which nobody asked to repaint.
        QTest::newRow("rows of other spans stay apart")
            << QList<QRect>{cell(0, 0), cell(1, 0), cell(1, 1)} << QList<QRect>{QRect(0, 0, 82, 40), cell(1, 1)};
        QTest::newRow("other heights in one row stay apart")
            << QList<QRect>{QRect(0, 0, 40, 40), QRect(42, 0, 40, 20)}
            << QList<QRect>{QRect(0, 0, 40, 40), QRect(42, 0, 40, 20)};
        QTest::newRow("overlapping") << QList<QRect>{QRect(0, 0, 50, 10), QRect(20, 0, 50, 10)}
                                     << QList<QRect>{QRect(0, 0, 70, 10)};
    }
    void mergedRepaints()
    {
        QFETCH(QList<QRect>, rects);
        QFETCH(QList<QRect>, expected);
        QList<QRect> merged = RepaintBatch::merged(rects, 16);
        // Sorting by top, then left, makes the comparison independent of the order in which the
        // rectangles come back. The expected lists above have to be written in that same order.
        std::sort(merged.begin(), merged.end(), [](const QRect &a, const QRect &b) {
            return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left());
        });
        QCOMPARE(merged, expected);
        // Everything asked for is covered.
        QRegion covered;
        for (const QRect &r : merged)
            covered += r;
        for (const QRect &r : rects)
            QVERIFY(covered.contains(r));
    }

    void trackGeometry()
    {
        const MosaicLayout::Geometry g{4, 430, 10, 10};
        // Three gaps of 10 leave 400 of the 430 for four tracks, so each is 100 and the next one
        // starts 110 further on.
        QCOMPARE(g.track(), 100.0);
        // A span of two takes in the gap between its tracks: 100 + 10 + 100 = 210.
        QCOMPARE(g.cellRect({0, 0, 2, 2}), QRectF(0, 0, 210, 210));
        QCOMPARE(g.cellRect({1, 3, 1, 1}), QRectF(330, 110, 100, 100));
        // Three tracks and the two gaps between them; no gap follows the last row. With no rows
        // the height is 0, not a negative gap.
        QCOMPARE(g.contentHeight(3), 320.0);
        QCOMPARE(g.contentHeight(0), 0.0);
        // The pair holds the first and last visible row, both inclusive.
        QCOMPARE(g.rowsIn(0, 99, 5), std::make_pair(0, 0));
        QCOMPARE(g.rowsIn(105, 215, 5), std::make_pair(0, 1));  // the gap belongs to the row above
        // Row 2 covers 220 to 320 and so holds 300; the far end is cut to the last of the five
        // rows, index 4.
        QCOMPARE(g.rowsIn(300, 10000, 5), std::make_pair(2, 4));
        // A range below the content gives a last row smaller than the first, so a loop from first
        // to last runs zero times.
        QCOMPARE(g.rowsIn(10000, 20000, 5).second < g.rowsIn(10000, 20000, 5).first, true);
    }

    void neighbour_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("to");
        // Five templates: 0 (r0-1 c0-1), 1 (r0 c2), 2 (r1-2 c2-3), 3 (r0 c3), 4 (r2-3 c0-1).
        QTest::newRow("right") << 0 << Step::Right << 1;
        // A step that would leave the grid returns the cell it started from, here and at the other
        // three edges.
        QTest::newRow("left at the start") << 0 << Step::Left << 0;
        QTest::newRow("right at the end") << 4 << Step::Right << 4;
        // Cell 0 ends in row 1, so the search starts at row 2, where cell 4 covers the same
        // columns.
        QTest::newRow("down from the big one") << 0 << Step::Down << 4;
        QTest::newRow("down from the top right") << 3 << Step::Down << 2;
        QTest::newRow("down from the small one") << 1 << Step::Down << 2;
        // Cells 1 and 3 both lie above cell 2; the one over its left column, c2, is taken.
        QTest::newRow("up to the nearest column") << 2 << Step::Up << 1;
        QTest::newRow("up at the top") << 1 << Step::Up << 1;
        QTest::newRow("down at the bottom") << 4 << Step::Down << 4;
        QTest::newRow("home") << 3 << Step::Home << 0;
        QTest::newRow("end") << 1 << Step::End << 4;
        // An index of -1 means no current cell, and a step from there goes to the first one.
        QTest::newRow("from nowhere") << -1 << Step::Right << 0;
    }
    void neighbour()
    {
        QFETCH(int, from);
        QFETCH(Step, step);
        QFETCH(int, to);
        QCOMPARE(MosaicLayout::neighbour(MosaicLayout::packDense(templateSpans(5), 4), from, step), to);
    }

    void snapTarget_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<qreal>("velocity");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        // Pages 80 long, 20 apart: page i rests at offset 100 i.
        QTest::newRow("at rest") << 200.0 << 0.0 << 5 << 2;
        QTest::newRow("just short of halfway") << 249.0 << 0.0 << 5 << 2;
        QTest::newRow("past halfway") << 251.0 << 0.0 << 5 << 3;
        // At rest 210 would settle on page 2, since 2.1 is nearest to 2; the speed carries it to
        // page 3.
        QTest::newRow("a flick carries on") << 210.0 << 600.0 << 5 << 3;
        QTest::newRow("a flick back") << 190.0 << -600.0 << 5 << 1;
        // Nine pages leave room beyond page 3, so it is the one-page limit that stops the flick
        // and not the end of the strip.
        QTest::newRow("a hard flick turns one page only") << 200.0 << 20000.0 << 9 << 3;
        QTest::newRow("held at the first") << -80.0 << -500.0 << 5 << 0;
        // The last of five pages rests at 400, so 480 is already past the end and the flick cannot
        // add a page.
        QTest::newRow("held at the last") << 480.0 << 900.0 << 5 << 4;
        QTest::newRow("no pages") << 0.0 << 0.0 << 0 << 0;
    }
    void snapTarget()
    {
        QFETCH(qreal, offset);
        QFETCH(qreal, velocity);
        QFETCH(int, count);
        QFETCH(int, target);
        QCOMPARE(PagerSnap{}.snapTarget(offset, velocity, count), target);
    }

    // The resting page sits in the middle of the strip; the first and the last can, too.
    void pagesRestCentred()
    {
        const PagerSnap snap;
        // The arguments are page, scroll offset and strip length. Half of 500 is 250, and page 5
        // lies one pitch of 100 to the right of page 4.
        QCOMPARE(snap.pageCentre(0, snap.restingOffset(0), 500), 250.0);
        QCOMPARE(snap.pageCentre(4, snap.restingOffset(4), 500), 250.0);
        QCOMPARE(snap.pageCentre(5, snap.restingOffset(4), 500), 350.0);
        QCOMPARE(snap.clampedOffset(-30, 5), 0.0);
        QCOMPARE(snap.clampedOffset(1000, 5), 400.0);
        // At offset 200 page 2 is centred on 250 and covers 210 to 290. The gap runs from 290 to
        // 310, so 289 hits page 2, 295 hits nothing and 350 is the middle of page 3.
        QCOMPARE(snap.pageAt(250, 200, 500, 5), 2);
        QCOMPARE(snap.pageAt(289, 200, 500, 5), 2);
        QCOMPARE(snap.pageAt(295, 200, 500, 5), -1); // in the gap
        QCOMPARE(snap.pageAt(350, 200, 500, 5), 3);
        QCOMPARE(snap.pageAt(50, 0, 500, 5), -1);    // left of the first page
    }

    void swipe_data()
    {
        using E = SwipeRule::Event;
        using P = SwipeRule::Phase;
        QTest::addColumn<QList<SwipeRule::Event>>("events");
        QTest::addColumn<QList<int>>("turns");
        // Events read time, x, horizontal movement, phase. The movement adds up: -25 is too
        // little, -50 turns to the next page, and the third -25 turns nothing more because a swipe
        // turns one page at most.
        QTest::newRow("a swipe to the left turns to the next page")
            << QList<E>{{0, 300, 0, P::Begin}, {10, 300, -25, P::Update}, {20, 300, -25, P::Update},
                        {30, 300, -25, P::Update}, {40, 300, 0, P::End}}
            << QList<int>{0, 0, 1, 0, 0};
        QTest::newRow("a swipe to the right turns back")
            << QList<E>{{0, 300, 0, P::Begin}, {10, 300, 45, P::Update}} << QList<int>{0, -1};
        QTest::newRow("too short turns nothing")
            << QList<E>{{0, 300, 0, P::Begin}, {10, 300, -20, P::Update}, {20, 300, 10, P::Update}, {30, 300, 0, P::End}}
            << QList<int>{0, 0, 0, 0};
        // Where a swipe begins decides for the whole of it: later events at x 40 and 90 are still
        // ignored, though they move far enough.
        QTest::newRow("from the left edge turns nothing")
            << QList<E>{{0, 12, 0, P::Begin}, {10, 40, -60, P::Update}, {20, 90, -60, P::Update}}
            << QList<int>{0, 0, 0};
        QTest::newRow("two swipes turn twice")
            << QList<E>{{0, 300, -50, P::Begin}, {10, 300, -50, P::Update}, {20, 300, 0, P::End},
                        {400, 300, -50, P::Begin}}
            << QList<int>{1, 0, 0, 1};
        // Without phases only time can separate runs. Steps of 50 belong together, so -30 and -30
        // make the turn and the third event is ignored; the 800 before the last event starts a new
        // run, which turns by itself.
        QTest::newRow("a tilted wheel without phases, split by a pause")
            << QList<E>{{0, 300, -30, P::None}, {50, 300, -30, P::None}, {100, 300, -30, P::None},
                        {900, 300, -45, P::None}}
            << QList<int>{0, 1, 0, 1};
        QTest::newRow("a run begun at the edge stays dead until a pause")
            << QList<E>{{0, 5, -50, P::None}, {40, 300, -50, P::None}, {700, 300, -50, P::None}}
            << QList<int>{0, 0, 1};
    }
    void swipe()
    {
        QFETCH(QList<SwipeRule::Event>, events);
        QFETCH(QList<int>, turns);
        // One rule takes the events of a row in order, since the sum, the dead state and the last
        // time carry over from event to event. A new one for each row keeps rows apart.
        SwipeRule rule;
        QList<int> got;
        for (const SwipeRule::Event &e : events)
            got << rule.feed(e);
        QCOMPARE(got, turns);
    }
};

QTEST_APPLESS_MAIN(tst_GridGeometry)
#include "tst_GridGeometry.moc"
