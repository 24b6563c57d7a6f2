#pragma once

#include <QVector2D>
#include <QWidget>

#include <vector>

// A loudness-driven disc and a frequency trace around it on black. It repaints only when its
// owner writes new data (and when the window system asks); it reads no audio device itself.
class AudioVisualizer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float loudnessMagnitude READ loudnessMagnitude WRITE setLoudnessMagnitude)

public:
    static constexpr int circleVertexCount = 1081;
    static constexpr int traceVertexCount = 1081;
    static constexpr int frequencyFirst = 76;   // first spectrum index the trace shows
    static constexpr int frequencyCount = 362;  // spectrum indices 76…437
    static constexpr int initialFrequencyCount = 361;
    static constexpr float initialLoudness = 0.3f;

    explicit AudioVisualizer(QWidget *parent = nullptr);

    float loudnessMagnitude() const { return m_loudnessMagnitude; }
    // Stores the value and redraws, also when it equals the current one.
    void setLoudnessMagnitude(float value);

    const std::vector<float> &frequencyVertices() const { return m_frequencyVertices; }
    // Takes a spectrum of at least 438 values; a shorter one is read as if padded with zeros.
    void setFrequencyVertices(std::vector<float> values);

    // Rim points every 0.5° with a centre point after every second one: the disc's triangle strip.
    const std::vector<QVector2D> &circleVertices() const { return m_circleVertices; }
    // What one frame reads, laid out as the three vertex buffers of the drawing.
    const std::vector<float> &loudnessUniformBuffer() const { return m_loudnessUniformBuffer; }
    const std::vector<float> &freqeuencyBuffer() const { return m_freqeuencyBuffer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After each painted frame.
    void frameDrawn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void requestDraw();

    std::vector<QVector2D> m_circleVertices;
    std::vector<float> m_loudnessUniformBuffer;
    float m_loudnessMagnitude = initialLoudness;
    std::vector<float> m_freqeuencyBuffer;
    std::vector<float> m_frequencyVertices;
};
