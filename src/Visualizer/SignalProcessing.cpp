/*
 * Turns a block of samples into a loudness level or a magnitude spectrum, and fills in values
 * between two numbers. The transform needs a DFTSetup, which owns the kiss_fft configuration and
 * can be reused for many calls; the other two functions need no setup.
 */
#include "Visualizer/SignalProcessing.h"

#include <kiss_fft.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

struct SignalProcessing::DFTSetup::Config
{
    kiss_fft_cfg cfg = nullptr;
    ~Config() { kiss_fft_free(cfg); }
};

SignalProcessing::DFTSetup::DFTSetup()
    : m_config(std::make_unique<Config>())
{
    m_config->cfg = kiss_fft_alloc(fftLength, /*inverse*/ 0, nullptr, nullptr);
    if (!m_config->cfg)
        std::abort(); // out of memory for a few kilobytes: nothing sensible left to do
}

// Defaulted here rather than in the header because unique_ptr needs the complete Config type to
// delete it.
SignalProcessing::DFTSetup::~DFTSetup() = default;

float SignalProcessing::rms(std::span<const float> samples)
{
    // The sum runs in double so long blocks keep single-precision accuracy in the mean.
    double sum = 0;
    for (float s : samples)
        sum += double(s) * double(s);
    const float meanSquare = samples.empty() ? 0.0f : float(sum / double(samples.size()));

    // Mean squares from -40 dB to 0 dB map onto 0.3 to 0.6: 0.01 is -20 dB, becomes 20 after the
    // two shifts and ends as 0.15 + 0.3 = 0.45. Silence or an empty block gives minus infinity and
    // so 0.3.
    float db = 10.0f * std::log10(meanSquare);
    db = db + 160.0f;
    db = db + -120.0f;
    const float v = db / 133.33333f + 0.3f;
    if (v < 0.3f)
        return 0.3f;
    return 0.6f < v ? 0.6f : v; // NaN fails both tests and is returned as it came
}

std::vector<float> SignalProcessing::fft(std::span<const float> samples, const DFTSetup &setup)
{
    std::vector<kiss_fft_cpx> in(fftLength, kiss_fft_cpx{0.0f, 0.0f});
    std::vector<kiss_fft_cpx> out(fftLength);
    // Longer input is cut to fftLength; shorter input keeps the zeros already in place.
    const size_t n = std::min<size_t>(samples.size(), fftLength);
    for (size_t i = 0; i < n; ++i)
        in[i].r = samples[i];
    kiss_fft(setup.m_config->cfg, in.data(), out.data());

    std::vector<float> magnitudes(spectrumLength);
    // Reads the first bins of the output, so spectrumLength must not exceed fftLength.
    for (int k = 0; k < spectrumLength; ++k)
        magnitudes[k] = std::hypot(out[k].r, out[k].i) * 0.048828125f;
    return magnitudes;
}

// Repeated halving yields eleven values running from near b down to a. For a = 0 and b = 1 they
// are 0.9375, 0.875, 0.75, 0.6875, 0.59375, 0.5, 0.375, 0.25, 0.25, 0 and 0; b itself is not among
// them.
std::vector<float> SignalProcessing::interpolate(float a, float b)
{
    const auto mid = [](float x, float y) { return (x + y) * 0.5f; };
    const float h = mid(a, b);
    const float q = mid(h, b);
    const float e = mid(q, b);
    const float a2 = mid(a, a);
    const float r = mid(h, a2);
    const float r2 = mid(h, a);
    const float k = mid(h, r);
    const float u = mid(h, e);
    const float w = mid(h, u);
    const float z = mid(e, b);
    return {z, e, q, u, w, h, k, r, r2, a2, a};
}
