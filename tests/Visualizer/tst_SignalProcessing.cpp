/*
 * Tests the signal helpers on generated blocks with known answers: a loudness value between 0.3
 * and 0.6, a 512-bin magnitude spectrum and an 11-step interpolation. tone() builds the input and
 * peakBin() reads the result. Inputs use whole cycles per 1024 samples, so a full block puts its
 * energy into one bin and can be checked closely. The transform takes a DFTSetup made beforehand,
 * which one test shares between threads.
 */
#include "Visualizer/SignalProcessing.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The frequency is relative to 1024 samples whatever the length: 4 cycles per block with length
// 512 gives only two cycles.
std::vector<float> tone(double cyclesPerBlock, double amplitude, int length = 1024, bool cosine = false)
{
    std::vector<float> samples(length);
    for (int n = 0; n < length; ++n) {
        const double phase = 2.0 * std::numbers::pi * cyclesPerBlock * n / 1024.0;
        samples[n] = float(amplitude * (cosine ? std::cos(phase) : std::sin(phase)));
    }
    return samples;
}

int peakBin(const std::vector<float> &spectrum)
{
    // Among equal maxima the first bin wins, so an all-zero spectrum would report bin 0.
    return int(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

} // namespace

class tst_SignalProcessing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rmsOfConstantBlocks_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expected");
        // The expected values follow 0.6 + 0.3 * dB / 40, limited to 0.3 and 0.6. For 0.1 that is
        // -20 dB, so 0.6 - 0.15 = 0.45; silence, at minus infinity dB, lands on the floor.
        QTest::newRow("silence") << 0.0f << 0.3f;
        QTest::newRow("full scale") << 1.0f << 0.6f;
        QTest::newRow("-20 dB") << 0.1f << 0.45f;
        QTest::newRow("-40 dB floor") << 0.01f << 0.3f;
        QTest::newRow("below floor") << 0.001f << 0.3f;
        QTest::newRow("above full scale") << 3.0f << 0.6f;
        QTest::newRow("-10 dB") << float(std::sqrt(0.1)) << 0.525f;
    }
    void rmsOfConstantBlocks()
    {
        QFETCH(float, value);
        QFETCH(float, expected);
        const std::vector<float> block(1024, value);
        QVERIFY2(std::abs(SignalProcessing::rms(block) - expected) < 2e-6f,
                 qPrintable(QString::number(SignalProcessing::rms(block), 'g', 9)));
    }

    void rmsOfSineFollowsItsPower()
    {
        // A sine of amplitude A has mean square A²/2: amplitude √0.02 is −20 dB.
        const float loudness = SignalProcessing::rms(tone(8, std::sqrt(0.02)));
        QVERIFY(std::abs(loudness - 0.45f) < 1e-5f);
        // Louder input never gives a smaller value.
        QVERIFY(SignalProcessing::rms(tone(8, 0.5)) > loudness);
    }

    void rmsEdgeCases()
    {
        // An empty block counts as silence instead of dividing by zero samples.
        QCOMPARE(SignalProcessing::rms({}), 0.3f);
        std::vector<float> block(1024, 0.5f);
        block[100] = std::numeric_limits<float>::quiet_NaN();
        // A single NaN sample must survive averaging and limiting, so callers can receive NaN.
        QVERIFY(std::isnan(SignalProcessing::rms(block)));
        block[100] = std::numeric_limits<float>::infinity();
        // Infinity, by contrast, is limited to the upper end.
        QCOMPARE(SignalProcessing::rms(block), 0.6f);
    }

    void fftOfSilenceIsZero()
    {
        const SignalProcessing::DFTSetup setup;
        const std::vector<float> spectrum = SignalProcessing::fft(std::vector<float>(1024, 0.0f), setup);
        QCOMPARE(spectrum.size(), size_t(512));
        QVERIFY(std::all_of(spectrum.begin(), spectrum.end(), [](float m) { return m == 0.0f; }));
    }

    void fftPeakBin_data()
    {
        QTest::addColumn<int>("bin");
        QTest::addColumn<bool>("cosine");
        // The rows include both ends of the range above DC, bins 1 and 511, and mix sine with
        // cosine because a magnitude must not depend on phase.
        QTest::newRow("bin 1 sine") << 1 << false;
        QTest::newRow("bin 10 cosine") << 10 << true;
        QTest::newRow("bin 100 sine") << 100 << false;
        QTest::newRow("bin 437 sine") << 437 << false;
        QTest::newRow("bin 511 cosine") << 511 << true;
    }
    void fftPeakBin()
    {
        QFETCH(int, bin);
        QFETCH(bool, cosine);
        const SignalProcessing::DFTSetup setup;
        const std::vector<float> spectrum = SignalProcessing::fft(tone(bin, 1.0, 1024, cosine), setup);
        QCOMPARE(peakBin(spectrum), bin);
        // Unnormalised transform: N/2 · amplitude, then scaled by 25/512.
        QVERIFY(std::abs(spectrum[bin] - 25.0f) < 1e-3f);
        // Whole cycles leave nothing in the other bins except rounding error.
        for (int k = 0; k < 512; ++k) {
            if (k != bin)
                QVERIFY2(spectrum[k] < 1e-3f, qPrintable(QString::number(k)));
        }
    }

    void fftOfConstantIsDcOnly()
    {
        const SignalProcessing::DFTSetup setup;
        const std::vector<float> spectrum = SignalProcessing::fft(std::vector<float>(1024, 0.5f), setup);
        // A constant sums to 1024 * 0.5 = 512, and the scale is 25/512, giving 25. Bin 0 gets the
        // full sum, whereas a tone of amplitude A reaches only 512 * A before scaling.
        QVERIFY(std::abs(spectrum[0] - 512.0f * 0.048828125f) < 1e-3f);
        QVERIFY(spectrum[1] < 1e-4f);
    }

    void fftReadsOnlyTheFirstBlock()
    {
        const SignalProcessing::DFTSetup setup;
        std::vector<float> longer = tone(20, 1.0, 2048);
        // Loud filler after the first 1024 samples would change the result visibly if it were
        // read.
        std::fill(longer.begin() + 1024, longer.end(), 100.0f);
        QCOMPARE(SignalProcessing::fft(longer, setup), SignalProcessing::fft(tone(20, 1.0), setup));
        // A short block is padded with zeros instead of being read past its end.
        const std::vector<float> shortBlock = tone(4, 1.0, 512);
        const std::vector<float> spectrum = SignalProcessing::fft(shortBlock, setup);
        QCOMPARE(spectrum.size(), size_t(512));
        // The 512 samples hold two cycles, but bins count cycles per 1024 samples, so the peak
        // remains at 4 after padding.
        QCOMPARE(peakBin(spectrum), 4);
    }

    void fftSetupSharedAcrossThreads()
    {
        const SignalProcessing::DFTSetup setup;
        // Computed before the threads start. The same input and setup must give bit-identical
        // output, so the workers compare exactly.
        const std::vector<float> expected = SignalProcessing::fft(tone(33, 0.7), setup);
        // Atomic because four workers may increment it at the same time.
        std::atomic<int> mismatches{0};
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            // The lambda refers to locals of this function, so the threads must have finished
            // before it returns.
            threads << QThread::create([&] {
                for (int i = 0; i < 200; ++i) {
                    if (SignalProcessing::fft(tone(33, 0.7), setup) != expected)
                        ++mismatches;
                }
            });
            threads.back()->start();
        }
        for (QThread *t : threads) {
            // Waiting comes before delete because destroying a QThread that is still running
            // aborts the program.
            QVERIFY(t->wait(30000));
            delete t;
        }
        QCOMPARE(mismatches.load(), 0);
    }

    void interpolateSteps_data()
    {
        QTest::addColumn<float>("a");
        QTest::addColumn<float>("b");
        QTest::addColumn<std::vector<float>>("expected");
        // The sequence runs from near b back to a: the first step is 15/16 of the way to b, the
        // last two equal a. Some neighbouring values repeat, so steps may not be treated as
        // distinct.
        QTest::newRow("0 to 16") << 0.0f << 16.0f
                                 << std::vector<float>{15, 14, 12, 11, 9.5f, 8, 6, 4, 4, 0, 0};
        // The same fractions from the other end: 16 - 15 = 1, and 16 - 9.5 = 6.5.
        QTest::newRow("16 to 0") << 16.0f << 0.0f
                                 << std::vector<float>{1, 2, 4, 5, 6.5f, 8, 10, 12, 12, 16, 16};
        QTest::newRow("equal") << 0.45f << 0.45f << std::vector<float>(11, 0.45f);
    }
    void interpolateSteps()
    {
        QFETCH(float, a);
        QFETCH(float, b);
        QFETCH(std::vector<float>, expected);
        // Exact comparison works because these sixteenths are representable in a float.
        QCOMPARE(SignalProcessing::interpolate(a, b), expected);
    }

    void interpolateLoudnessRange()
    {
        const std::vector<float> steps = SignalProcessing::interpolate(0.3f, 0.6f);
        // The table's values divided by 16; for example, 9.5 / 16 = 19/32, so step 4 is 0.3 + 0.3
        // * 19/32 = 0.478125. Here 0.3 and 0.6 have no exact binary form, hence the tolerance.
        const double fractions[] = {15 / 16., 7 / 8., 3 / 4., 11 / 16., 19 / 32., 1 / 2., 3 / 8., 1 / 4., 1 / 4., 0, 0};
        QCOMPARE(steps.size(), size_t(11));
        for (int i = 0; i < 11; ++i)
            QVERIFY2(std::abs(steps[i] - float(0.3 + 0.3 * fractions[i])) < 1e-6f, qPrintable(QString::number(i)));
    }
};

QTEST_GUILESS_MAIN(tst_SignalProcessing)
#include "tst_SignalProcessing.moc"
