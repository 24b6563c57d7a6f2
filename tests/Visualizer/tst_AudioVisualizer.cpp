/*
 * Checks the geometry, buffers and painting of the AudioVisualizer widget. Spectrum writes are cut
 * to a fixed slice or padded with zeros, and writes to either property must lead to a new frame,
 * which the frameDrawn signal reports. The last test feeds it real output of SignalProcessing and
 * inspects pixels of the rendered image, so it depends on both classes.
 */
#include "Visualizer/AudioVisualizer.h"
#include "Visualizer/SignalProcessing.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>
#include <numeric>

class tst_AudioVisualizer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void circleVerticesLayout()
    {
        AudioVisualizer view;
        const std::vector<QVector2D> &v = view.circleVertices();
        // One starting rim point plus three entries for each of 360 one-degree steps: 1 + 3 * 360
        // = 1081.
        QCOMPARE(v.size(), size_t(1081));
        QCOMPARE(v[0], QVector2D(1, 0));
        // Half a degree in radians, about 0.00873: the second rim point lies half a step after the
        // first.
        const float half = 0.5f * 3.1415925f / 180.0f;
        QCOMPARE(v[1], QVector2D(std::cos(half), std::sin(half)));
        QCOMPARE(v[2], QVector2D(0, 0));
        // Every third entry is a centre point, the others rim points on the unit circle.
        int centres = 0;
        // Centres sit at indices 2, 5, ... 1079, which makes 360; index 1080 is a rim point again.
        for (size_t i = 0; i < v.size(); ++i) {
            if (i % 3 == 2) {
                QCOMPARE(v[i], QVector2D(0, 0));
                ++centres;
            } else {
                QVERIFY(std::abs(v[i].length() - 1.0f) < 1e-6f);
            }
        }
        QCOMPARE(centres, 360);
        // The last point closes the circle at (1, 0). Rounding in the angle rules out an exact
        // match.
        QVERIFY(std::abs(v[1080].x() - 1.0f) < 1e-5f);
        QVERIFY(std::abs(v[1080].y()) < 1e-5f);
    }

    void initialState()
    {
        AudioVisualizer view;
        QCOMPARE(view.loudnessMagnitude(), 0.3f);
        QCOMPARE(view.loudnessUniformBuffer(), std::vector<float>{0.3f});
        // The buffer starts with 361 entries but holds 362 after a write, so code reading it must
        // use its actual size.
        QCOMPARE(view.freqeuencyBuffer(), std::vector<float>(361, 0.0f));
        QCOMPARE(view.frequencyVertices(), std::vector<float>(361, 0.0f));
    }

    void frequencyWriteTakesTheSlice()
    {
        AudioVisualizer view;
        std::vector<float> spectrum(512);
        // Makes each value equal its index, so the buffer contents reveal which bins were copied.
        std::iota(spectrum.begin(), spectrum.end(), 0.0f);
        view.setFrequencyVertices(spectrum);
        QCOMPARE(view.frequencyVertices(), spectrum);
        const std::vector<float> &buffer = view.freqeuencyBuffer();
        // Bins 76 to 437 inclusive: 437 - 76 + 1 = 362.
        QCOMPARE(buffer.size(), size_t(362));
        QCOMPARE(buffer.front(), 76.0f);
        QCOMPARE(buffer.back(), 437.0f);
    }

    void shortFrequencyWriteIsPadded_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("shorter than the start") << 50;
        // Bins 76 to 199 exist, so 124 entries are copied and the rest are zero.
        QTest::newRow("inside the slice") << 200;
        // The last index is 436, so only the final buffer entry is padding.
        QTest::newRow("one short") << 437;
    }
    void shortFrequencyWriteIsPadded()
    {
        QFETCH(int, length);
        AudioVisualizer view;
        std::vector<float> spectrum(length, 1.0f);
        view.setFrequencyVertices(spectrum);
        const std::vector<float> &buffer = view.freqeuencyBuffer();
        QCOMPARE(buffer.size(), size_t(362));
        for (int i = 0; i < 362; ++i)
            QCOMPARE(buffer[i], 76 + i < length ? 1.0f : 0.0f);
    }

    void everyWriteRedraws()
    {
        AudioVisualizer view;
        // Connected before show(), so the first frame is counted too.
        QSignalSpy frames(&view, &AudioVisualizer::frameDrawn);
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(frames.count() >= 1);
        // Lets frames caused by showing the window finish before the counter is cleared; otherwise
        // they would count as unprompted drawing.
        QTest::qWait(50);
        frames.clear();
        // Nothing is drawn without a write.
        QTest::qWait(200);
        QCOMPARE(frames.count(), 0);

        // The same value again still counts as a write.
        view.setLoudnessMagnitude(0.3f);
        // Runs the event loop until the signal arrives, or fails after two seconds.
        QVERIFY(frames.wait(2000));
        QCOMPARE(view.loudnessUniformBuffer(), std::vector<float>{0.3f});

        frames.clear();
        view.setFrequencyVertices(std::vector<float>(512, 2.0f));
        QVERIFY(frames.wait(2000));
    }

    void drawsDiscAndTraceFromSamples()
    {
        // Fed like its owner would: loudness and spectrum of a loud tone.
        std::vector<float> samples(1024);
        for (int n = 0; n < 1024; ++n)
            samples[n] = float(0.8 * std::sin(2 * std::numbers::pi * 150 * n / 1024.0));
        const SignalProcessing::DFTSetup setup;

        AudioVisualizer view;
        view.resize(200, 200);
        view.setLoudnessMagnitude(SignalProcessing::rms(samples));
        view.setFrequencyVertices(SignalProcessing::fft(samples, setup));
        // The sine has a mean square of 0.32, about -4.95 dB, which rms() maps to roughly 0.563.
        QVERIFY(view.loudnessMagnitude() > 0.55f);

        const QImage frame = view.grab().toImage();
        const QPoint centre(100, 100);
        // About 139 pixels from the centre, outside a circle that fits the 200-pixel widget.
        QCOMPARE(frame.pixelColor(2, 2), QColor(Qt::black));
        // The disc fills the centre in the theme colour (lighter towards the middle).
        const QColor middle = frame.pixelColor(centre);
        QVERIFY(middle.blue() > 150 && middle.red() < middle.blue());
        // Silence shrinks the disc: a point at 0.45 of the radius turns black.
        view.setLoudnessMagnitude(SignalProcessing::rms(std::vector<float>(1024, 0.0f)));
        const QImage quiet = view.grab().toImage();
        QVERIFY(frame.pixelColor(centre + QPoint(45, 0)) != QColor(Qt::black));
        QCOMPARE(quiet.pixelColor(centre + QPoint(45, 0)), QColor(Qt::black));
    }
};

QTEST_MAIN(tst_AudioVisualizer)
#include "tst_AudioVisualizer.moc"
