/*
 * Builds small widgets in a host or on their own, puts them in a known state and reads back their
 * text, visibility, geometry or pixels. The clock and card tests pass a FaceTask from taskWith()
 * to setTask(), while the data tables pair each input with what should be seen. Two things are
 * shared across the process: the selected language, which cleanup() puts back to Chinese, and the
 * one-second SharedClock, whose subscribers are counted relative to a starting value. Widgets
 * decide on ticking and animation when shown or hidden, so the order of setTask(), show() and
 * hide() is part of what is tested.
 */
#include "UIKit/Color.h"
#include "UIKit/SharedClock.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/FluidGradientView.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskPictures.h"
#include "language/LanguageSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// The creation time is counted back from now, so 90 means a minute and a half ago and -30 means
// half a minute in the future. Left out, it keeps FaceTask's own default, which the last step of
// clockTicksOnlyWhileShownAndRunning() needs for a task with no creation time.
FaceTask taskWith(std::optional<FaceTaskStatus> status, std::optional<double> duration = std::nullopt,
                  std::optional<qint64> createdSecondsAgo = std::nullopt)
{
    FaceTask task;
    task.ID = QStringLiteral("task-1");
    task.TaskStatus = status;
    task.Duration = duration;
    if (createdSecondsAgo)
        task.CreatedTime = QDateTime::currentDateTimeUtc().addSecs(-*createdSecondsAgo);
    return task;
}

// Changes the setting for the whole process, so live widgets and later tests see it too.
void useLanguage(bool chinese)
{
    LanguageSettings::shared().setSelectedLanguage(chinese ? Languages::zhHans : Languages::en);
}

} // namespace

// Test columns are stored and fetched by metatype, so these declarations must stand at global
// scope ahead of the addColumn and QFETCH calls that use the types.
Q_DECLARE_METATYPE(std::optional<FaceTaskStatus>)
Q_DECLARE_METATYPE(std::optional<double>)

// The task card and its small views: what each shows for each state, and which of them tick.
class tst_TaskWidgets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first use of LanguageSettings here, so that a config path looked up from
        // then on lies in the temporary folder and the user's own settings stay untouched.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LanguageSettings::shared();
    }
    // Runs after each test function and each data row. statusBar() and createdLabel() compare
    // Chinese text before choosing a language and end in English, so without this the next row
    // would start in the wrong one.
    void cleanup() { useLanguage(true); }

    // The clock's text: a finished task's duration, a running task's age in one whole unit of the
    // chosen language (also for a creation time ahead of this machine's clock), nothing for a
    // failed task.
    void clockText_data()
    {
        QTest::addColumn<std::optional<FaceTaskStatus>>("status");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        using S = FaceTaskStatus;
        const std::optional<FaceTaskStatus> success = S::success, processing = S::processing, fail = S::fail;
        QTest::newRow("duration zh") << success << std::optional(3.456) << qint64(10) << true << "3.46秒" << true;
        QTest::newRow("duration en") << success << std::optional(12.5) << qint64(10) << false << "12.50s" << true;
        QTest::newRow("no duration") << success << std::optional<double>() << qint64(10) << true << "0.00秒" << true;
        QTest::newRow("no state") << std::optional<FaceTaskStatus>() << std::optional(1.0) << qint64(10) << true << "1.00秒" << true;
        QTest::newRow("90 s en") << processing << std::optional<double>() << qint64(90) << false << "1 minute" << true;
        // Units are cut down, not rounded: 119 / 60 gives 1, though the age is nearly two minutes.
        QTest::newRow("119 s is still 1 minute") << processing << std::optional<double>() << qint64(119) << false << "1 minute" << true;
        QTest::newRow("90 s zh") << processing << std::optional<double>() << qint64(90) << true << "1分钟" << true;
        // 3 * 3600 + 59 is 10859 seconds, and the 59 left over after three hours must not appear
        // in the text.
        QTest::newRow("3 hours zh") << processing << std::optional<double>() << qint64(3 * 3600 + 59) << true << "3小时" << true;
        QTest::newRow("ahead of us") << processing << std::optional<double>() << qint64(-30) << false << "0 seconds" << true;
        // With shown false, clockText() checks only that the clock is hidden; the text in this row
        // is not compared.
        QTest::newRow("fail") << fail << std::optional(2.0) << qint64(10) << true << "2.00秒" << false;
    }
    void clockText()
    {
        QFETCH(std::optional<FaceTaskStatus>, status);
        QFETCH(std::optional<double>, duration);
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        useLanguage(chinese);
        QWidget host;
        auto *clock = new ClockAndTimeView(&host);
        clock->setTask(taskWith(status, duration, secondsAgo));
        host.show();
        // A child that nobody hid becomes visible together with its host, so after host.show()
        // this tells whether setTask() hid the clock.
        QCOMPARE(clock->isVisible(), shown);
        if (shown)
            QCOMPARE(clock->text(), text);
    }

    // A running clock follows the one shared second: only while shown and running. It renews its
    // text on the ticks, and switching the language renews it at once.
    void clockTicksOnlyWhileShownAndRunning()
    {
        useLanguage(false);
        SharedClock &second = SharedClock::every(ClockAndTimeView::tickMs);
        // Other subscribers may already be on the shared clock, so the counts below are
        // differences from this value.
        const int before = second.subscriberCount();
        QWidget host;
        QList<ClockAndTimeView *> clocks;
        for (int i = 0; i < 30; ++i) {
            clocks << new ClockAndTimeView(&host);
            // An age of 59 seconds is one tick short of a new unit, so the text must change from
            // seconds to a minute within the timeout below.
            clocks.last()->setTask(taskWith(FaceTaskStatus::processing, std::nullopt, 59));
        }
        QCOMPARE(second.subscriberCount(), before); // not shown yet
        host.show();
        QCOMPARE(second.subscriberCount(), before + 30);
        QVERIFY(second.isRunning());
        ClockAndTimeView *clock = clocks.first();
        QCOMPARE(clock->text(), QStringLiteral("59 seconds"));
        QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("1 minute"), 3000);
        useLanguage(true);
        // No event loop runs between the switch and this check, so the text must be renewed during
        // the language change itself and not on the next tick.
        QCOMPARE(clock->text(), QStringLiteral("1分钟"));

        host.hide();
        QCOMPARE(second.subscriberCount(), before);
        host.show();
        QVERIFY(clock->isTicking());
        clock->setTask(taskWith(FaceTaskStatus::success, 4.0, 59));
        QVERIFY(!clock->isTicking());
        QCOMPARE(clock->text(), QStringLiteral("4.00秒"));
        // Only the first clock got a finished task; the other 29 of the 30 are still shown and
        // running.
        QCOMPARE(second.subscriberCount(), before + 29);
        // A running task without a creation time keeps its text empty and still never ticks past it.
        clock->setTask(taskWith(FaceTaskStatus::processing));
        QCOMPARE(clock->text(), QString());
    }

    // The state bars: a finished one hugs its text, any other fills the row; only the running one
    // moves its colours (and only while shown).
    void statusBar_data()
    {
        QTest::addColumn<FaceTaskStatus>("status");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stretched");
        QTest::addColumn<qreal>("speed");
        QTest::newRow("processing") << FaceTaskStatus::processing << "hourglass" << "处理中" << true << 1.5;
        QTest::newRow("success") << FaceTaskStatus::success << "checkmark.circle.fill" << "完成" << false << 0.0;
        QTest::newRow("fail") << FaceTaskStatus::fail << "xmark.circle.fill" << "失败" << true << 0.0;
    }
    void statusBar()
    {
        QFETCH(FaceTaskStatus, status);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QFETCH(bool, stretched);
        QFETCH(qreal, speed);
        QWidget row;
        row.resize(500, 60);
        auto *bar = new StatusFluidGradientBar(status, &row);
        // The row has no layout, so the test gives the bar the width its size policy asks for: the
        // full 500 when stretched, its own hint when fixed.
        bar->setGeometry(0, 0, stretched ? 500 : bar->sizeHint().width(), bar->sizeHint().height());
        QCOMPARE(bar->symbolName(), symbol);
        QCOMPARE(bar->text(), text);
        QCOMPARE(bar->isStretched(), stretched);
        QCOMPARE(bar->sizePolicy().horizontalPolicy(), stretched ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        QCOMPARE(bar->speed(), speed);
        // Not shown yet, so even the processing bar with speed 1.5 must stand still.
        QVERIFY(!bar->isAnimating());
        row.show();
        QCOMPARE(bar->isAnimating(), speed > 0);
        QCOMPARE(bar->colors(), FluidStatusBar::statusColorPool());
        QVERIFY(!bar->testAttribute(Qt::WA_OpaquePaintEvent)); // its corners show what lies behind
        row.hide();
        QVERIFY(!bar->isAnimating());
        // The bar is hidden by now, and its text must follow the language all the same.
        useLanguage(false);
        QCOMPARE(bar->text(), QStringLiteral("%1").arg(status == FaceTaskStatus::processing ? "Processing"
                                                       : status == FaceTaskStatus::success  ? "Done"
                                                                                            : "Failed"));
    }

    // Goes from no date to a date and back. The age of 330 seconds is 5 whole minutes with 30
    // seconds to spare before the text would turn to 6.
    void createdLabel()
    {
        CreateTimeLabel label;
        QCOMPARE(label.text(), QStringLiteral("创建于 暂无"));
        label.setDate(QDateTime::currentDateTimeUtc().addSecs(-(5 * 60 + 30)));
        QCOMPARE(label.text(), QStringLiteral("创建于 5分钟 前"));
        useLanguage(false);
        QCOMPARE(label.text(), QStringLiteral("Created 5 minutes ago"));
        label.setDate(std::nullopt);
        QCOMPARE(label.text(), QStringLiteral("Created not yet"));
    }

    // What a card holds for each state.
    void card_data()
    {
        QTest::addColumn<std::optional<FaceTaskStatus>>("status");
        QTest::addColumn<bool>("stamp");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("created");
        using S = FaceTaskStatus;
        QTest::newRow("processing") << std::optional(S::processing) << false << true << true << false;
        QTest::newRow("success") << std::optional(S::success) << true << false << true << true;
        QTest::newRow("fail") << std::optional(S::fail) << false << true << false << true;
        // A task without a state is laid out like a finished one, with clock and creation label,
        // but gets no stamp.
        QTest::newRow("no state") << std::optional<FaceTaskStatus>() << false << false << true << true;
    }
    void card()
    {
        QFETCH(std::optional<FaceTaskStatus>, status);
        QFETCH(bool, stamp);
        QFETCH(bool, bar);
        QFETCH(bool, clock);
        QFETCH(bool, created);
        TaskCard card;
        card.resize(460, TaskCard::pictureMaxHeight);
        card.setTask(taskWith(status, 2.0, 120));
        card.show();
        // The panel and stack geometry compared below is read only once the window is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.showsStamp(), stamp);
        QCOMPARE(card.statusBar()->isVisible(), bar);
        QCOMPARE(card.clock()->isVisible(), clock);
        QCOMPARE(card.createdLabel()->isVisible(), created);
        // An empty optional never equals a value, so the row without a state expects a clock that
        // stands still.
        QCOMPARE(card.clock()->isTicking(), status == FaceTaskStatus::processing);
        QVERIFY(card.stackRect().height() <= TaskCard::pictureMaxHeight);
        // The panel sits on the picture's lower edge, inside it.
        const QRect panel = card.panel()->geometry();
        QCOMPARE(panel.bottom(), card.stackRect().bottom());
        QVERIFY(panel.top() > card.stackRect().top());
        // No address anywhere: the pictures show their symbols, the thumbnails without a ring.
        QVERIFY(!card.picture()->showsPicture());
        QVERIFY(!card.sourceImage()->hasRing());
        // Given another task, the card shows that one.
        card.setTask(taskWith(FaceTaskStatus::processing, std::nullopt, 30));
        QVERIFY(!card.showsStamp());
        QVERIFY(card.clock()->isTicking());
        QVERIFY(!card.createdLabel()->isVisible());
    }

    void smallRoundImageRing()
    {
        SmallRoundImage image(38, LinearGradient::appCyanTealGreen(), 2.5);
        QVERIFY(!image.hasRing());
        // The shadow margin is added on both sides, so the widget is larger than the 38 asked for.
        QCOMPARE(image.size(), QSize(38 + 2 * SmallRoundImage::shadowMargin, 38 + 2 * SmallRoundImage::shadowMargin));
        image.setImageURL(QUrl(QStringLiteral("http://127.0.0.1:9/none.png")));
        // The ring depends on an address being set, not on a picture having arrived.
        QVERIFY(image.hasRing());
        QVERIFY(!image.showsPicture());
    }

    // A background paints only the part asked for, and that part as the whole view shows it;
    // a large one takes every other row from the one above, also where the part starts between.
    void backgroundPaintsTheAskedPart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<bool>("pairedRows");
        QTest::newRow("bar") << QSize(300, 40) << QRect(17, 3, 120, 31) << false;
        // The part starts at row 133, the second of the pair 132 and 133. Its first row must
        // therefore equal row 132, which lies outside the part.
        QTest::newRow("page") << QSize(700, 900) << QRect(41, 133, 300, 411) << true;
    }
    void backgroundPaintsTheAskedPart()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, part);
        QFETCH(bool, pairedRows);
        FluidGradientView view({Color::appForestGreen(), Color::appThemeColor(), Color::appSlate()}, 0);
        view.setScale(TaskDetailView::backgroundScale);
        view.resize(size);
        QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent)); // no colours yet: it paints nothing
        view.show();
        QVERIFY(view.testAttribute(Qt::WA_OpaquePaintEvent));
        // Both images use one pixel format, so their pixels can be compared exactly.
        const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Also makes sure that one view unit is one image pixel, which the coordinates below rely
        // on.
        QCOMPARE(whole.size(), size);
        // A flat fill would match at any offset and hide a misplaced part.
        QVERIFY(whole.pixel(0, 0) != whole.pixel(size.width() - 1, size.height() - 1));
        QImage painted(size, QImage::Format_RGB32);
        // Magenta marks untouched pixels: outside the part it must survive the render.
        painted.fill(Qt::magenta);
        // render() moves the top left of the region to the given offset, so passing that same
        // corner keeps view and image coordinates equal.
        view.render(&painted, part.topLeft(), QRegion(part), QWidget::RenderFlags()); // the part lands at its own place
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = part.contains(x, y) ? whole.pixel(x, y) : QColor(Qt::magenta).rgb();
                if (painted.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("differs at %1,%2: %3 %4").arg(x).arg(y).arg(painted.pixel(x, y), 0, 16).arg(expected, 0, 16)));
            }
        }
        bool paired = true;
        // Compares rows 1 with 0, 3 with 2 and so on. At 4 bytes a pixel a line has no padding
        // that could differ by chance.
        for (int y = 1; y < size.height(); y += 2)
            paired = paired && std::memcmp(whole.constScanLine(y), whole.constScanLine(y - 1), size_t(whole.bytesPerLine())) == 0;
        // Works both ways: the small bar fails if all its rows come in equal pairs.
        QCOMPARE(paired, pairedRows);
    }

    void resultWidth_data()
    {
        QTest::addColumn<qreal>("page");
        QTest::addColumn<qreal>("width");
        // The rows fit 70 % of the page held between 80 and 400: 100 gives 70, raised to 80; 300
        // gives 210; 2000 gives 1400, cut to 400.
        QTest::newRow("narrow") << 100.0 << 80.0;
        QTest::newRow("70 %") << 300.0 << 210.0;
        QTest::newRow("wide") << 2000.0 << 400.0;
    }
    void resultWidth()
    {
        QFETCH(qreal, page);
        QFETCH(qreal, width);
        QCOMPARE(TaskDetailView::resultWidth(page), width);
    }
};

// Supplies main() with the application object that widgets need, then runs the private slots.
QTEST_MAIN(tst_TaskWidgets)
#include "tst_TaskWidgets.moc"
