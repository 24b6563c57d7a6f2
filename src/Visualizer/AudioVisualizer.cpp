/*
 * Paints a disc whose size follows the loudness and, around it, a line shaped by a slice of the
 * spectrum. The setters copy new data into buffers and request a repaint; paintEvent reads only
 * those buffers, so everything it needs must be stored before update() takes effect. The circle's
 * unit vertices are computed once in the constructor and scaled for each frame.
 */
#include "Visualizer/AudioVisualizer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

const QColor discColor(0x38, 0xB2, 0xCD);

std::vector<QVector2D> makeCircleVertices()
{
    std::vector<QVector2D> vertices;
    vertices.reserve(AudioVisualizer::circleVertexCount);
    // The 721 rim points run from 0° to 360° in half-degree steps, so the last falls on the first.
    // Every even i adds a centre point, 360 in all, which gives the 1081 of circleVertexCount.
    for (int i = 1; i <= 721; ++i) {
        // Single precision, left to right, with the constant one ulp below float pi.
        const float theta = float(i - 1) * 0.5f * 3.1415925f / 180.0f;
        vertices.emplace_back(std::cos(theta), std::sin(theta));
        if (i % 2 == 0)
            vertices.emplace_back(0.0f, 0.0f);
    }
    return vertices;
}

// How far a spectrum magnitude pushes the trace out, as a fraction of the drawing radius. It
// saturates so that a loud tone does not leave the widget.
float traceOffset(float magnitude)
{
    // NaN, infinity and negative values count as silence. A magnitude of 4 gives 0.35 * 4 / 8 =
    // 0.175, and larger ones approach 0.35 without reaching it.
    const float m = std::isfinite(magnitude) ? std::max(magnitude, 0.0f) : 0.0f;
    return 0.35f * m / (m + 4.0f);
}

} // namespace

AudioVisualizer::AudioVisualizer(QWidget *parent)
    : QWidget(parent)
    , m_circleVertices(makeCircleVertices())
    , m_loudnessUniformBuffer{initialLoudness}
    , m_freqeuencyBuffer(initialFrequencyCount, 0.0f)
    , m_frequencyVertices(initialFrequencyCount, 0.0f)
{
    // Qt no longer clears the background because of this flag, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    requestDraw();
}

void AudioVisualizer::setLoudnessMagnitude(float value)
{
    m_loudnessMagnitude = value;
    m_loudnessUniformBuffer = {value};
    requestDraw();
}

void AudioVisualizer::setFrequencyVertices(std::vector<float> values)
{
    m_frequencyVertices = std::move(values);
    std::vector<float> buffer(frequencyCount, 0.0f);
    // With 438 values 362 are available, indices 76 to 437; with 100 only 24 are copied and the
    // rest stays zero. With 76 or fewer the count is 0 and the start is capped at the end of the
    // vector.
    const size_t available = m_frequencyVertices.size() > size_t(frequencyFirst)
                                 ? m_frequencyVertices.size() - frequencyFirst
                                 : 0;
    std::copy_n(m_frequencyVertices.begin() + std::min<size_t>(frequencyFirst, m_frequencyVertices.size()),
                std::min<size_t>(available, frequencyCount), buffer.begin());
    m_freqeuencyBuffer = std::move(buffer);
    requestDraw();
}

void AudioVisualizer::requestDraw()
{
    // update() only schedules a paint, and Qt merges pending ones, so setting loudness and
    // spectrum in a row costs one frame.
    update();
}

QSize AudioVisualizer::sizeHint() const
{
    return {320, 320};
}

QSize AudioVisualizer::minimumSizeHint() const
{
    return {64, 64};
}

void AudioVisualizer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);

    // QRectF keeps the true middle: for a width of 320 it gives 160, where the integer
    // QRect::center() would give 159.
    const QPointF centre = QRectF(rect()).center();
    const float radius = float(std::min(width(), height())) / 2.0f;
    // The setter stores any value, so a non-finite one is replaced only here, by the same 0.3 the
    // widget starts with.
    const float loudness = std::isfinite(m_loudnessUniformBuffer.front()) ? m_loudnessUniformBuffer.front() : 0.3f;
    const float discRadius = std::clamp(loudness, 0.0f, 1.0f) * radius;
    const auto place = [&](const QVector2D &v, float r) {
        // Widget coordinates grow downwards, so y is subtracted to make angles run
        // counter-clockwise.
        return QPointF(centre.x() + v.x() * r, centre.y() - v.y() * r);
    };

    // The disc: the rim points of the strip; the centre points only close its triangles.
    QPolygonF rim;
    rim.reserve(721);
    for (const QVector2D &v : m_circleVertices) {
        if (!v.isNull())
            rim << place(v, discRadius);
    }
    // At zero loudness the disc radius is 0; the lower limit keeps the gradient from degenerating.
    QRadialGradient fill(centre, std::max(discRadius, 1.0f));
    fill.setColorAt(0.0, discColor.lighter(150));
    fill.setColorAt(1.0, discColor);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(rim);

    // The trace: one point per third of a degree, the spectrum slice spread once around the disc.
    const std::vector<float> &freq = m_freqeuencyBuffer;
    const int last = int(freq.size()) - 1;
    QPolygonF trace;
    trace.reserve(traceVertexCount);
    for (int j = 0; j < traceVertexCount; ++j) {
        // Maps the point index onto the buffer. With 362 values last is 361, so j = 540 gives
        // 180.5, halfway between entries 180 and 181; j = 1080 gives 361, where i1 is capped to
        // stay inside the buffer.
        const float at = last > 0 ? float(j) * float(last) / float(traceVertexCount - 1) : 0.0f;
        const int i0 = std::clamp(int(at), 0, std::max(last, 0));
        const int i1 = std::min(i0 + 1, std::max(last, 0));
        const float t = at - float(i0);
        const float magnitude = freq.empty() ? 0.0f : freq[i0] * (1.0f - t) + freq[i1] * t;
        const float theta = float(j) * 2.0f * 3.1415925f / float(traceVertexCount - 1);
        trace << place(QVector2D(std::cos(theta), std::sin(theta)), discRadius + traceOffset(magnitude) * radius);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    // An open line, since its two ends share an angle but carry the lowest and highest spectrum
    // entries, which usually differ.
    p.drawPolyline(trace);

    // Sent while the painter is still active, so directly connected slots run inside the paint
    // event.
    Q_EMIT frameDrawn();
}
