#include "platform/LottieWidget.h"

#include <rlottie.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// The fixture: a red 8 × 8 square on a 20 × 20 canvas, at the left in frame 0 and at the right in
// frame 1, ten frames a second.
const QString kFixture = QStringLiteral("two_frames");

// Opaque pixels in the left and in the right half of an image.
QPair<int, int> opaqueHalves(const QImage &image)
{
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 200)
                (x < image.width() / 2 ? left : right)++;
        }
    }
    return {left, right};
}

} // namespace

class tst_LottieWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureRendersBothFrames()
    {
        const auto animation = LottieWidget::load(kFixture);
        QVERIFY(animation);
        QCOMPARE(animation->totalFrame(), size_t(2));
        const QImage first = LottieWidget::renderFrame(*animation, 0, QSize(40, 40));
        const QImage second = LottieWidget::renderFrame(*animation, 1, QSize(40, 40));
        QVERIFY(opaqueHalves(first).first > 100);
        QCOMPARE(opaqueHalves(first).second, 0);
        QCOMPARE(opaqueHalves(second).first, 0);
        QVERIFY(opaqueHalves(second).second > 100);
        QCOMPARE(QColor(first.pixel(8, 20)), QColor(Qt::red));
        QVERIFY(LottieWidget::renderFrame(*animation, 2, QSize(40, 40)).isNull());
        QVERIFY(LottieWidget::renderFrame(*animation, 0, QSize()).isNull());
    }

    // The widget, offscreen: frames arrive from the worker and are painted.
    void widgetPaintsFrames()
    {
        LottieWidget widget(kFixture, 1.0, LottieWidget::LoopMode::loop, LottieWidget::PlaybackState::playing);
        widget.resize(40, 40);
        QSignalSpy shown(&widget, &LottieWidget::frameShown);
        widget.show();
        QVERIFY(widget.isRunning());
        // Both frames come round in a loop of two.
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 3, 5000);
        QSet<int> frames;
        for (const auto &args : shown)
            frames << args.at(0).toInt();
        QCOMPARE(frames, QSet<int>({0, 1}));
        const QImage painted = widget.grab().toImage();
        const auto [left, right] = opaqueHalves(painted);
        QVERIFY(left + right > 100);
    }

    void missingAssetDrawsNothing()
    {
        LottieWidget widget(QStringLiteral("no_such_animation"), 1.0, LottieWidget::LoopMode::loop,
                            LottieWidget::PlaybackState::playing);
        widget.resize(40, 40);
        widget.show();
        QVERIFY(!widget.hasAnimation());
        QVERIFY(!widget.isRunning());
        QTest::qWait(150);
        QCOMPARE(widget.renderedFrames(), quint64(0));
        QVERIFY(widget.frameImage().isNull());
    }

    // Paused or stopped at creation: the first frame is drawn and nothing advances until playing.
    void waitsForPlaying_data()
    {
        QTest::addColumn<LottieWidget::PlaybackState>("initial");
        QTest::newRow("paused") << LottieWidget::PlaybackState::paused;
        QTest::newRow("stopped") << LottieWidget::PlaybackState::stopped;
    }
    void waitsForPlaying()
    {
        QFETCH(LottieWidget::PlaybackState, initial);
        LottieWidget widget(kFixture, 1.0, LottieWidget::LoopMode::loop, initial);
        widget.resize(40, 40);
        widget.show();
        QTRY_COMPARE(widget.renderedFrames(), quint64(1));
        QVERIFY(!widget.isRunning());
        QTest::qWait(350); // three and a half frames' time
        QCOMPARE(widget.renderedFrames(), quint64(1));
        QCOMPARE(widget.currentFrame(), 0);

        widget.setPlaybackState(LottieWidget::PlaybackState::playing);
        QVERIFY(widget.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(widget.currentFrame(), 1, 5000);
        // Playing again is no restart.
        widget.setPlaybackState(LottieWidget::PlaybackState::playing);
        QCOMPARE(widget.currentFrame(), 1);

        widget.setPlaybackState(LottieWidget::PlaybackState::stopped);
        QVERIFY(!widget.isRunning());
        QCOMPARE(widget.currentFrame(), 0);
    }

    // The clock runs only while the widget is on screen, also when an ancestor hides it.
    void stopsWhileHidden()
    {
        QWidget window;
        auto *widget = new LottieWidget(kFixture, 1.0, LottieWidget::LoopMode::loop,
                                        LottieWidget::PlaybackState::playing, &window);
        widget->resize(40, 40);
        window.show();
        QVERIFY(widget->isRunning());
        QTRY_VERIFY(widget->renderedFrames() >= 2);

        window.hide();
        QVERIFY(!widget->isRunning());
        // The one render under way may still land, however late; none starts after it.
        const quint64 atHide = widget->renderedFrames();
        QTest::qWait(450);
        const quint64 rendered = widget->renderedFrames();
        QVERIFY2(rendered <= atHide + 1, qPrintable(QStringLiteral("%1 then %2").arg(atHide).arg(rendered)));
        QCOMPARE(widget->playbackState(), LottieWidget::PlaybackState::playing);

        window.show();
        QVERIFY(widget->isRunning());
        QTRY_VERIFY(widget->renderedFrames() > rendered);
    }

    void playOnceEndsOnTheLastFrame()
    {
        LottieWidget widget(kFixture, 2.0, LottieWidget::LoopMode::playOnce, LottieWidget::PlaybackState::playing);
        widget.resize(20, 20);
        widget.show();
        QTRY_VERIFY(!widget.isRunning());
        QCOMPARE(widget.currentFrame(), 1);
        QTRY_COMPARE(opaqueHalves(widget.frameImage()).first, 0);
    }
};

QTEST_MAIN(tst_LottieWidget)
#include "tst_LottieWidget.moc"
