#pragma once

#include <memory>
#include <span>
#include <vector>

// Loudness, spectrum and smoothing steps for the audio visualiser. Stateless; any thread.
class SignalProcessing
{
public:
    static constexpr int fftLength = 1024;
    static constexpr int spectrumLength = fftLength / 2;

    // A prepared forward complex transform of fftLength points. Only read by fft(), so one
    // setup can serve several threads at once.
    class DFTSetup
    {
    public:
        DFTSetup();
        ~DFTSetup();
        DFTSetup(const DFTSetup &) = delete;
        DFTSetup &operator=(const DFTSetup &) = delete;

    private:
        friend class SignalProcessing;
        struct Config;
        std::unique_ptr<Config> m_config;
    };

    SignalProcessing() = delete;

    // Loudness in 0.3…0.6 from the mean square of the block (0.3 for silence or an empty block);
    // a NaN sample passes through as NaN.
    static float rms(std::span<const float> samples);

    // Magnitudes of the first spectrumLength bins of the first fftLength samples, scaled by 25/512.
    // A shorter block is padded with zeros.
    static std::vector<float> fft(std::span<const float> samples, const DFTSetup &setup);

    // Eleven steps between two loudness values, from near b back to a.
    static std::vector<float> interpolate(float a, float b);
};
