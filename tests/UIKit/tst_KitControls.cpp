/*
 * Checks the small controls of the kit and the mathematics behind their motion. The first cases
 * need only numbers: curves, stepping, shake, edge blur. The others show real widgets, send them
 * clicks and keys, and read the state back through accessors. Animated controls are tested in two
 * parts, what changes at once and what holds at the end, with waiting checks for the latter so
 * that they do not depend on exact timing.
 */
#include "UIKit/Bezier3.h"
#include "UIKit/BlurFade.h"
#include "UIKit/Buttons.h"
#include "UIKit/GridViewHeader.h"
#include "UIKit/KitStyle.h"
#include "UIKit/KitText.h"
#include "UIKit/MotionEffects.h"
#include "UIKit/Stepper.h"
#include "UIKit/TagText.h"
#include "UIKit/TextInputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// A fixed action whose count is 0, below the smallest value the panel's stepper allows.
struct Item : ActionCount
{
    QString name() const override { return QStringLiteral("likes"); }
    QString backgroundColorHex() const override { return QStringLiteral("#38B2CD"); }
    qint64 currentCount() const override { return 0; }
};
constexpr qint64 maxCount = std::numeric_limits<qint64>::max();
constexpr qint64 minCount = std::numeric_limits<qint64>::min();
} // namespace

class tst_KitControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bezierStraightLine()
    {
        // Evenly spaced points on a line give a constant speed of 3 * 100 = 300, so the length up
        // to t is 300 * t and expected values can be read off directly: distance 150 is t = 0.5.
        const Bezier3 line({0, 0}, {100, 0}, {200, 0}, {300, 0});
        QVERIFY(qAbs(line.totalArcLength() - 300) < 1e-6);
        QVERIFY(qAbs(line.speed(0.3) - 300) < 1e-9);
        QCOMPARE(line.parameter(150), 0.5);
        // Distances before the start are not cut off: the curve carries on backwards, and t = -0.1
        // is a length of -30.
        QVERIFY(line.parameter(-30) < 0);
        QVERIFY(qAbs(line.arcLength(-0.1) + 30) < 1e-6);

        QPointF from(0, 0), to(300, 0), c1(100, 0), c2(200, 0);
        // The model is given functions, not points, and they read these locals by reference. The
        // locals are declared first, so they outlive the model.
        AircraftModel model([&] { return from; }, [&] { return to; }, [&] { return c1; }, [&] { return c2; });
        model.setAlongTrackDistance(150);
        const auto placed = model.positionedContent();
        QVERIFY(qAbs(placed.center.x() - 150) < 1e-6 && qAbs(placed.center.y()) < 1e-9);
        QCOMPARE(placed.angle, 0.0);
        // Moving a point reshapes the path at once.
        to = QPointF(0, 300);
        // With the end point and both control points on the vertical axis the path runs along y,
        // which makes the angle a quarter turn.
        c1 = QPointF(0, 100);
        c2 = QPointF(0, 200);
        QVERIFY(qAbs(model.positionedContent().angle - M_PI / 2) < 1e-9);
    }

    void bezierCurvedAndDegenerate()
    {
        // Four equal points give a curve of length and speed 0. Looking up a distance on it must
        // answer 0 and not divide by that speed.
        const Bezier3 point({5, 5}, {5, 5}, {5, 5}, {5, 5});
        QCOMPARE(point.totalArcLength(), 0.0);
        QCOMPARE(point.parameter(40), 0.0);

        // A quarter circle's Bézier approximation: length close to π/2 · r.
        const double k = 0.5522847498 * 100;
        const Bezier3 arc({100, 0}, {100, k}, {k, 100}, {0, 100});
        // A quarter of a circle of radius 100 is 50π, about 157.08 long. The tolerance leaves room
        // for the curve being only close to a circle and for the numeric length.
        QVERIFY(qAbs(arc.totalArcLength() - M_PI * 50) < 0.5);
        // Looks up the parameter for half the length and measures the length back, so the two
        // methods are checked as inverses of each other.
        const double t = arc.parameter(arc.totalArcLength() / 2);
        QVERIFY(qAbs(arc.arcLength(t) - arc.totalArcLength() / 2) < 0.1);
        QVERIFY(qAbs(t - 0.5) < 0.01); // symmetric curve
    }

    void flightReachesTheEnd()
    {
        QPointF a(0, 0), b(100, 0), c(33, 0), d(66, 0);
        AircraftModel model([&] { return a; }, [&] { return b; }, [&] { return c; }, [&] { return d; });
        model.fly(150);
        QVERIFY(model.flying());
        QTRY_VERIFY(!model.flying());
        // The flight has to finish on the full length itself, not on the last step an animation
        // happened to reach before it.
        QVERIFY(qAbs(model.alongTrackDistance() - model.curve().totalArcLength()) < 1e-6);
    }

    void stepperRules_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("afterPlus");
        QTest::addColumn<qint64>("afterMinus");
        QTest::newRow("at min") << qint64(1) << qint64(1) << qint64(2) << qint64(1);
        QTest::newRow("above min") << qint64(5) << qint64(1) << qint64(6) << qint64(4);
        // From below the minimum both buttons go straight to it: plus gives 1 and not -9, and
        // minus also raises the count to 1.
        QTest::newRow("far below min") << qint64(-10) << qint64(1) << qint64(1) << qint64(1);
        QTest::newRow("just below min") << qint64(0) << qint64(1) << qint64(1) << qint64(1);
        // Adding 1 to the largest 64-bit value would overflow, so plus stays there while minus
        // still works. The next row is the same at the other end.
        QTest::newRow("largest does not wrap") << maxCount << qint64(1) << maxCount << maxCount - 1;
        QTest::newRow("smallest does not wrap") << minCount << minCount << minCount + 1 << minCount;
    }
    void stepperRules()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, min);
        QFETCH(qint64, afterPlus);
        QFETCH(qint64, afterMinus);
        // The starting direction is one that neither button gives, so the checks below show that
        // each step sets its own.
        const StepperStep step{count, StepperStep::Edge::leading};
        const StepperStep plus = StepperStep::plus(step, min);
        QCOMPARE(plus.count, afterPlus);
        QCOMPARE(plus.direction, StepperStep::Edge::bottom);
        const StepperStep minus = StepperStep::minus(step, min);
        QCOMPARE(minus.count, afterMinus);
        QCOMPARE(minus.direction, StepperStep::Edge::top);
    }

    void stepperButtons()
    {
        Stepper stepper(StepperStep{1, StepperStep::Edge::bottom}, 1);
        stepper.show();
        QVERIFY(!stepper.minusButton()->isEnabled());
        stepper.plusButton()->click();
        QCOMPARE(stepper.step().count, 2);
        QCOMPARE(stepper.shownText(), QStringLiteral("2"));
        QVERIFY(stepper.minusButton()->isEnabled());
        stepper.minusButton()->click();
        // Compares count and direction together: the way back to 1 is remembered as top, where the
        // stepper began with bottom.
        QCOMPARE(stepper.step(), (StepperStep{1, StepperStep::Edge::top}));
        QVERIFY(!stepper.minusButton()->isEnabled());
        // A count set from outside may lie below the minimum; minus is off there too, not only at
        // the minimum itself.
        stepper.setStep(StepperStep{-3, StepperStep::Edge::top});
        QVERIFY(!stepper.minusButton()->isEnabled());
    }

    void confirmReportsFlippedFirst()
    {
        Item item;
        QList<QString> order;
        // The callback and the signal below write into one list, so their order can be compared as
        // well as their values.
        ChangeActionCountView panel(item, [&](const ActionCount &a, qint64 count) {
            order << QStringLiteral("end %1 %2").arg(a.name()).arg(count);
        });
        connect(&panel, &ChangeActionCountView::flippedChanged, this, [&](bool f) { order << QStringLiteral("flipped %1").arg(f); });
        // The item reports 0, but the panel opens at the minimum of 1. Two clicks on plus then
        // make the 3 that the callback receives.
        QCOMPARE(panel.stepper()->step().count, 1);
        QVERIFY(!panel.stepper()->minusButton()->isEnabled());
        panel.stepper()->plusButton()->click();
        panel.stepper()->plusButton()->click();
        panel.confirmButton()->click();
        QCOMPARE(order, (QList<QString>{"flipped 0", "end likes 3"}));
        QCOMPARE(panel.confirmButton()->text(), kitLocalized(QStringLiteral("确定")));

        // Without a callback confirming still has to turn the panel back.
        ChangeActionCountView noBlock(item);
        noBlock.confirmButton()->click();
        QVERIFY(!noBlock.flipped());
    }

    void tapVersusLongPress()
    {
        int taps = 0, longs = 0;
        QElapsedTimer sincePress;
        // Starts at -1 so that the time check further down cannot pass unless the long press has
        // really stored a time.
        qint64 longAfter = -1; // how long the press had lasted when the long press ran
        TagText tag(QStringLiteral("猫"), Qt::blue, [&] { ++taps; }, [&] {
            ++longs;
            longAfter = sincePress.elapsed();
        });
        tag.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tag));
        const QPoint c = tag.rect().center();

        QTest::mousePress(&tag, Qt::LeftButton, {}, c);
        QCOMPARE(tag.pressScale(), 0.95);
        // Well under the second a long press needs, so the release counts as a tap.
        QTest::qWait(200);
        QTest::mouseRelease(&tag, Qt::LeftButton, {}, c);
        QCOMPARE(tag.pressScale(), 1.0);
        QCOMPARE(taps, 1);
        QCOMPARE(longs, 0);

        // Started before the press, so the time measured includes the whole wait and is not cut
        // short by the delivery of the event.
        sincePress.start();
        QTest::mousePress(&tag, Qt::LeftButton, {}, c);
        QTRY_COMPARE(longs, 1);
        // Not before the second, give or take the 5 % a coarse timer may fire early and the
        // millisecond its due time is rounded to (seen: 949).
        QVERIFY2(longAfter >= 949, qPrintable(QString::number(longAfter)));
        QTest::mouseRelease(&tag, Qt::LeftButton, {}, c);
        QCOMPARE(taps, 1); // a long press is not also a tap
        QCOMPARE(longs, 1);

        // Moving more than 10 points before the second runs nothing.
        QTest::mousePress(&tag, Qt::LeftButton, {}, c);
        // Built by hand as a drag: no button changes with this event, but the left one is held.
        // The 11 points are just over the limit of 10.
        QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(11, 0)), tag.mapToGlobal(QPointF(c + QPoint(11, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tag, &move);
        // Waits past the second, when a long press that had not been cancelled would have run.
        // Both counters must keep the 1 from before.
        QTest::qWait(1200);
        QTest::mouseRelease(&tag, Qt::LeftButton, {}, c + QPoint(11, 0));
        QCOMPARE(longs, 1);
        QCOMPARE(taps, 1);
    }

    void tagWidths()
    {
        // With no text only the fixed extra of 10 is left; with text it is added to the width
        // rounded up to a whole point.
        QCOMPARE(tagTextWidth(QString()), 10.0);
        QFont f = QApplication::font();
        f.setPixelSize(19);
        const qreal raw = QFontMetricsF(f).horizontalAdvance(QStringLiteral("标签 tag"));
        QCOMPARE(tagTextWidth(QStringLiteral("标签 tag")), std::ceil(raw) + 10);

        AutoWidthTagView tag;
        QCOMPARE(tag.minTextWidth(), 10.0);
        QCOMPARE(tag.placeholderText(), kitLocalized(QStringLiteral("请输入内容")));
        // Kept to check that the field shrinks again: clearing the text must bring back this exact
        // width.
        const int empty = tag.width();
        QTest::keyClicks(&tag, QStringLiteral("longer text"));
        QVERIFY(tag.width() > empty);
        tag.setText(QString());
        QCOMPARE(tag.width(), empty);
    }

    void growingFields()
    {
        AutoWidthTextFieldView field;
        QCOMPARE(field.width(), 25);
        QCOMPARE(field.placeholderText(), kitLocalized(QStringLiteral("请输入名称")));
        field.setText(QStringLiteral("a rather long name"));
        QVERIFY(field.width() > 25);

        TextEditorView editor(QStringLiteral("one"), TextEditorView::AutoSize::height);
        // Only the width is set here; the height stays as the editor chose it for one line, to be
        // compared after three lines are put in.
        editor.resize(200, editor.height());
        editor.show();
        const int oneLine = editor.height();
        editor.setPlainText(QStringLiteral("one\ntwo\nthree"));
        QVERIFY(editor.height() > oneLine);

        // The other mode: a longer line widens the editor and must leave its height alone.
        TextEditorView wide(QStringLiteral("x"), TextEditorView::AutoSize::width);
        const int narrow = wide.width();
        const int height = wide.height();
        wide.setPlainText(QStringLiteral("a much wider line of text"));
        QVERIFY(wide.width() > narrow);
        QCOMPARE(wide.height(), height);
    }

    void headerUnderlineFollowsTheTab()
    {
        GridViewHeader header;
        header.resize(500, 60);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // The underline takes its place from the tab, which has no width until the header has been
        // laid out, hence the wait.
        QTRY_VERIFY(header.underline().width() > 0);
        QCOMPARE(header.underline(), header.underlineTarget());
        QVERIFY(recordedFrames().contains(QStringLiteral("Media")));

        QTest::mouseClick(header.tab(2), Qt::LeftButton);
        QCOMPARE(header.activeIdx(), 2);
        // A third of the way through the slide the line must have left the old tab without having
        // reached the new one; a jump would fail here.
        QTest::qWait(GridViewHeader::animationMs / 3);
        QVERIFY(header.underline() != header.underlineTarget()); // still sliding
        QTRY_COMPARE(header.underline(), header.underlineTarget());
        QCOMPARE(header.underline().width(), header.tab(2)->width());
        QCOMPARE(header.underline().height(), 2);

        // Indexes out of range are held at the ends. 99 becomes 3, the last of four tabs, and -1
        // becomes 0.
        header.setActiveIdx(99);
        QCOMPARE(header.activeIdx(), 3);
        header.setActiveIdx(-1);
        QCOMPARE(header.activeIdx(), 0);
    }

    void shakeAndShapes()
    {
        QCOMPARE(shakeOffset(0, 3, 0.5), 0.0);
        QCOMPARE(shakeOffset(10, 0, 0.5), 0.0);
        // The values follow 10 * sin(π * t) for one shake: 10 at the middle and 0 at the end,
        // where rounding leaves a tiny rest that needs the tolerance.
        QVERIFY(qAbs(shakeOffset(10, 1, 1.0)) < 1e-9);
        QCOMPARE(shakeOffset(10, 1, 0.5), 10.0);

        const QPainterPath tri = trianglePath(QRectF(0, 0, 100, 50));
        // Top, bottom left, bottom right and the top again: closing the outline repeats the first
        // point as a fourth element.
        QCOMPARE(tri.elementCount(), 4);
        QCOMPARE(QPointF(tri.elementAt(0)), QPointF(50, 0));
        QCOMPARE(QPointF(tri.elementAt(1)), QPointF(0, 50));
        QCOMPARE(QPointF(tri.elementAt(2)), QPointF(100, 50));
        QCOMPARE(QPointF(tri.elementAt(3)), QPointF(50, 0));
    }

    void flipCard()
    {
        int ends = 0;
        auto *front = new QLabel(QStringLiteral("front"));
        auto *back = new QLabel(QStringLiteral("back"));
        ThreeDimensionalRotationEffect card(front, back, QSizeF(100, 60), QSizeF(200, 120), 8, [&] { ++ends; });
        card.resize(220, 140);
        card.show();
        QCOMPARE(card.cardSize(), QSizeF(100, 60));
        QCOMPARE(card.cornerRadius(), 8.0);
        // Exactly halfway the front is still on top; the back takes over only beyond that. The
        // number is then set back so that the flip starts from the beginning.
        card.setNumber(0.5);
        QVERIFY(!card.backOnTop());
        card.setNumber(0);
        card.setFlipped(true);
        // The corner radius changes as soon as the card is flipped, while the size is checked only
        // after the end callback has run, once.
        QCOMPARE(card.cornerRadius(), 14.0);
        QTRY_COMPARE(ends, 1);
        QCOMPARE(card.cardSize(), QSizeF(200, 120));
        QVERIFY(card.backOnTop());
        QVERIFY(back->isVisible() && !front->isVisible());
    }

    // The rows fit one step for every 4 of length, held between 1 and 10: 7.9 gives 1, 8 gives 2,
    // and 400 would give 100 but stops at 10. Infinity takes the upper limit. NaN has no defined
    // conversion to int and must end at 1.
    void edgeBlurSteps_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("steps");
        QTest::newRow("0") << 0.0 << 1;
        QTest::newRow("7.9") << 7.9 << 1;
        QTest::newRow("8") << 8.0 << 2;
        QTest::newRow("40") << 40.0 << 10;
        QTest::newRow("400") << 400.0 << 10;
        QTest::newRow("infinite") << qInf() << 10;
        QTest::newRow("nan") << qQNaN() << 1;
    }
    void edgeBlurSteps()
    {
        QFETCH(double, length);
        QFETCH(int, steps);
        QCOMPARE(magicEdgeSteps(length), steps);
    }

    void transitionsEndAtRest()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *row = new QLabel(QStringLiteral("row"));
        layout->addWidget(row);
        host.resize(200, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        KitTransition::blurFadeIn(row, 120);
        QVERIFY(KitTransition::isAnimating(row));
        QVERIFY(!row->isVisible()); // the snapshot stands in while it runs
        QTRY_VERIFY(!KitTransition::isAnimating(row));
        QVERIFY(row->isVisible());
        bool done = false;
        // The callback marks the end of the fade. By then the row is hidden, but its size policy
        // still reserves the room, so the layout does not close the gap.
        KitTransition::blurFadeOut(row, [&] { done = true; }, 120);
        QTRY_VERIFY(done);
        QVERIFY(!row->isVisible());
        // Its place is kept.
        QVERIFY(row->sizePolicy().retainSizeWhenHidden());
    }

    void buttons()
    {
        int taps = 0;
        // Has an action although it is disabled, so the click shows that it is the disabled state
        // which keeps the action from running.
        SolidColorButton disabled(QStringLiteral("go"), Qt::white, Qt::red, true, std::nullopt, [&] { ++taps; });
        disabled.show();
        QTest::mouseClick(&disabled, Qt::LeftButton);
        QCOMPARE(taps, 0);
        SolidColorButton noAction(QStringLiteral("go"), Qt::white, Qt::red);
        noAction.click(); // runs nothing, harms nothing
        QCOMPARE(noAction.font().pixelSize(), 15);

        CircleButton circle([&] { ++taps; }, Qt::darkGray);
        circle.show();
        QCOMPARE(circle.shadowRadius(), 10.0);
        circle.setLoading(true);
        // The turning starts from 0, so the first change has to be waited for. Stopping must put
        // the angle back to 0 and not leave the icon tilted.
        QTRY_VERIFY(circle.rotation() > 0);
        circle.setLoading(false);
        QCOMPARE(circle.rotation(), 0.0);
        circle.click();
        // The action is shared with the disabled button above, so a total of 1 also shows that
        // only this click counted.
        QCOMPARE(taps, 1);
    }

    // A scroll bar drawn by the kit's style is kept per look: whatever changes how it looks (the
    // slider's place, its state) shows at once, and going back shows the first look again.
    void scrollBarFollowsItsLook()
    {
        // Declared before the bar, so it is destroyed after it: a widget does not own the style it
        // is given.
        KitStyle kit;
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&kit);
        bar.setRange(0, 100);
        bar.setPageStep(10);
        bar.resize(16, 300);
        const auto drawn = [&](int value, bool enabled) {
            bar.setValue(value);
            bar.setEnabled(enabled);
            return bar.grab().toImage();
        };
        const QImage top = drawn(0, true);
        QVERIFY(drawn(100, true) != top);
        QVERIFY(drawn(0, false) != top);
        // Pixel for pixel the first picture, though two other looks were drawn in between.
        QCOMPARE(drawn(0, true), top);
        // The size belongs to the look as well; a picture kept for a height of 300 must not be
        // used at 200.
        bar.resize(16, 200);
        QCOMPARE(drawn(0, true).height(), 200);
        // Puts the bar back on the application's style while the kit's style still exists.
        bar.setStyle(nullptr);
    }
};

QTEST_MAIN(tst_KitControls)
#include "tst_KitControls.moc"
