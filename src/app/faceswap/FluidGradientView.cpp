#include "app/faceswap/FluidGradientView.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/SharedClock.h"

#include <QPainter>
#include <QShowEvent>

#include <cmath>
#include <cstring>

namespace {

// One picture cell for this many points of the view: the enlargement smooths the rest.
constexpr qreal kPointsPerCell = 8;
constexpr int kMinCells = 4;
constexpr int kMaxCells = 48;
constexpr qint64 kHalfRowsAbovePixels = 150000;
// Time runs this much slower than the speed says, so speed 1 is a calm drift.
constexpr qreal kTimeScale = 0.35;

// a and b mixed, b weighing `weight` out of 256, all four channels at once.
inline quint32 mixPixels(quint32 a, quint32 b, uint weight)
{
    const uint keep = 256 - weight;
    const quint32 redBlue = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const quint32 alphaGreen = ((((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight)) & 0xFF00FF00u;
    return redBlue | alphaGreen;
}

struct Blob
{
    QPointF centre;
    qreal radius;
    qreal red, green, blue;
    qreal weight;
};

// Where blob i of n is at time t: each on its own slow Lissajous path over the unit square.
QPointF blobCentre(int i, int n, qreal t)
{
    const qreal phase = 2 * M_PI * i / std::max(1, n);
    const qreal fx = 0.9 + 0.23 * (i % 4);
    const qreal fy = 0.7 + 0.19 * ((i + 2) % 5);
    return QPointF(0.5 + 0.42 * std::sin(fx * t + phase), 0.5 + 0.42 * std::cos(fy * t + phase * 1.7));
}

} // namespace

FluidGradientView::FluidGradientView(QList<QColor> colorPool, qreal speed, QWidget *parent)
    : QWidget(parent), m_pool(std::move(colorPool)), m_speed(speed)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void FluidGradientView::followOpacity()
{
    // A background covers all of itself once it has colours: what lies behind needs no painting.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_masked && !m_colors.isEmpty());
}

void FluidGradientView::setMasked()
{
    m_masked = true;
    followOpacity();
}

void FluidGradientView::setColorPool(const QList<QColor> &pool)
{
    m_pool = pool;
    if (!m_colors.isEmpty()) {
        m_colors = pool;
        m_highlights = pool;
    }
    followOpacity();
    m_frameStale = true;
    m_wideStale = true;
    m_pixelsStale = true;
    followClock();
    update();
}

void FluidGradientView::setSpeed(qreal speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    followClock();
    update();
}

void FluidGradientView::setFrameInterval(int milliseconds)
{
    if (milliseconds == m_frameMs || milliseconds <= 0)
        return;
    SharedClock::every(m_frameMs).unsubscribe(this);
    m_animating = false;
    m_frameMs = milliseconds;
    followClock();
}

void FluidGradientView::setScale(qreal scale)
{
    m_scale = std::max(0.1, scale);
    m_wideStale = true;
    m_pixelsStale = true;
    update();
}

void FluidGradientView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_onScreen = true;
    if (m_colors.isEmpty() && !m_pool.isEmpty()) {
        m_colors = m_pool;
        m_highlights = m_pool;
        m_frameStale = true;
        m_wideStale = true;
        m_pixelsStale = true;
    }
    followOpacity();
    followClock();
}

void FluidGradientView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_onScreen = false; // also when the window is minimised
    followClock();
}

void FluidGradientView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_frameStale = true;
    m_wideStale = true;
    m_pixelsStale = true;
}

void FluidGradientView::followClock()
{
    const bool animate = m_speed > 0 && m_onScreen && !m_colors.isEmpty();
    if (animate == m_animating)
        return;
    m_animating = animate;
    SharedClock &clock = SharedClock::every(m_frameMs);
    if (animate) {
        m_sinceTick.start();
        clock.subscribe(this, [this] { advance(); });
    } else {
        clock.unsubscribe(this);
    }
}

void FluidGradientView::advance()
{
    // Move by the time that really passed, so a late tick does not slow the drift down.
    const qreal seconds = m_sinceTick.restart() / 1000.0;
    m_time += std::min(seconds, 0.5) * m_speed * kTimeScale;
    m_frameStale = true;
    m_wideStale = true;
    m_pixelsStale = true;
    update();
}

const QImage &FluidGradientView::frame()
{
    const QSizeF area = QSizeF(size()) * m_scale;
    const int w = std::clamp(int(std::ceil(area.width() / kPointsPerCell)), kMinCells, kMaxCells);
    const int h = std::clamp(int(std::ceil(area.height() / kPointsPerCell)), kMinCells, kMaxCells);
    if (!m_frameStale && m_frame.size() == QSize(w, h))
        return m_frame;
    m_frameStale = false;
    if (m_frame.size() != QSize(w, h))
        m_frame = QImage(w, h, QImage::Format_RGB32);

    // Colour blobs large and slow, highlights smaller, lighter and a little faster.
    QList<Blob> blobs;
    const int n = int(m_colors.size());
    for (int i = 0; i < n; ++i)
        blobs.append({blobCentre(i, n, m_time), 0.55, m_colors.at(i).redF(), m_colors.at(i).greenF(),
                      m_colors.at(i).blueF(), 1.0});
    const int k = int(m_highlights.size());
    for (int i = 0; i < k; ++i) {
        const QColor light = m_highlights.at(i).lighter(125);
        blobs.append({blobCentre(i + n, k + n, m_time * 1.3 + 1.0), 0.3, light.redF(), light.greenF(), light.blueF(), 0.35});
    }

    const qreal aspect = qreal(w) / h;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_frame.scanLine(y));
        const qreal v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            const qreal u = (x + 0.5) / w;
            qreal r = 0, g = 0, b = 0, total = 0;
            for (const Blob &blob : blobs) {
                // Distances in the view's proportions, so blobs stay round on a long bar.
                const qreal dx = (u - blob.centre.x()) * std::max(1.0, aspect / 2);
                const qreal dy = v - blob.centre.y();
                const qreal weight = blob.weight * std::exp(-(dx * dx + dy * dy) / (blob.radius * blob.radius) * 3);
                r += weight * blob.red;
                g += weight * blob.green;
                b += weight * blob.blue;
                total += weight;
            }
            if (total <= 1e-9) {
                line[x] = qRgb(0, 0, 0);
                continue;
            }
            line[x] = qRgb(int(255 * r / total), int(255 * g / total), int(255 * b / total));
        }
    }
    return m_frame;
}

FluidGradientView::Sample FluidGradientView::sampleAt(int i, int n, int cells) const
{
    const qreal u = ((i + 0.5) / n - 0.5) / m_scale + 0.5;
    const qreal s = std::clamp(u * cells - 0.5, 0.0, cells - 1.0);
    const int lower = std::min(int(s), cells - 1);
    return Sample{lower, std::min(lower + 1, cells - 1), uint(std::clamp(int((s - lower) * 256), 0, 256))};
}

void FluidGradientView::widen(QSize pixels)
{
    // Bilinear enlargement of the cells, the view showing the middle 1/scale of the field: each
    // cell row is widened once, then every screen row mixes two widened rows.
    const QImage &small = frame();
    if (!m_wideStale && m_wideFor == pixels)
        return;
    m_wideStale = false;
    m_wideFor = pixels;
    const int sw = small.width(), sh = small.height();
    const int dw = pixels.width();
    m_wide.resize(size_t(sh) * size_t(dw));
    for (int x = 0; x < dw; ++x) {
        const Sample c = sampleAt(x, dw, sw);
        for (int y = 0; y < sh; ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(small.constScanLine(y));
            m_wide[size_t(y) * size_t(dw) + size_t(x)] = mixPixels(row[c.lower], row[c.upper], c.weight);
        }
    }
}

void FluidGradientView::mixRow(quint32 *out, int y, int left, int right, const uchar *alpha) const
{
    const int dw = m_wideFor.width();
    const Sample r = sampleAt(y, m_wideFor.height(), int(m_wide.size() / size_t(dw)));
    const quint32 *top = m_wide.data() + size_t(r.lower) * size_t(dw);
    const quint32 *bottom = m_wide.data() + size_t(r.upper) * size_t(dw);
    if (!alpha) {
        for (int x = left; x < right; ++x)
            *out++ = mixPixels(top[x], bottom[x], r.weight) | 0xFF000000u;
        return;
    }
    for (int x = left; x < right; ++x) {
        // Scaling all four channels by the mask's alpha premultiplies the opaque colour.
        const quint32 opaque = mixPixels(top[x], bottom[x], r.weight) | 0xFF000000u;
        *out++ = mixPixels(0, opaque, uint(alpha[x]) + (alpha[x] >> 7));
    }
}

const QImage &FluidGradientView::framePixels(const QImage &mask)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_pixelsStale && m_pixels.size() == pixels)
        return m_pixels;
    m_pixelsStale = false;
    if (m_pixels.size() != pixels)
        m_pixels = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_pixels.setDevicePixelRatio(ratio);
    if (pixels.isEmpty())
        return m_pixels;
    widen(pixels);
    for (int y = 0; y < pixels.height(); ++y)
        mixRow(reinterpret_cast<quint32 *>(m_pixels.scanLine(y)), y, 0, pixels.width(), mask.constScanLine(y));
    return m_pixels;
}

void FluidGradientView::paintEvent(QPaintEvent *event)
{
    if (m_colors.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    widen(pixels);
    // Only the rows and columns asked for are worked out, a band at a time into one picture that
    // every gradient shares, so a page's background keeps no full-size copy of its own.
    const QRect asked = event->rect() & rect();
    const int left = std::max(0, int(std::floor(asked.left() * ratio)));
    const int right = std::min(pixels.width(), int(std::ceil((asked.right() + 1) * ratio)));
    const int first = std::max(0, int(std::floor(asked.top() * ratio)));
    const int end = std::min(pixels.height(), int(std::ceil((asked.bottom() + 1) * ratio)));
    if (left >= right || first >= end)
        return;
    QPainter p(this);
    const int logicalRows = RasterBands::bandRows(p);
    const int bandRows = logicalRows > 0 ? std::max(1, int(logicalRows * ratio)) : end - first;
    const int width = right - left;
    static std::vector<quint32> storage;
    storage.resize(std::max(storage.size(), size_t(width) * size_t(bandRows)));
    // A large view (a page's background) takes every other row from the one above: the colours
    // change too slowly across two pixels for anyone to see the difference.
    const bool halfRows = qint64(pixels.width()) * pixels.height() > kHalfRowsAbovePixels;
    for (int top = first; top < end; top += bandRows) {
        const int rows = std::min(bandRows, end - top);
        for (int i = 0; i < rows; ++i) {
            const int y = top + i;
            quint32 *out = storage.data() + size_t(i) * size_t(width);
            if (halfRows && (y & 1) && i > 0)
                std::memcpy(out, out - width, size_t(width) * sizeof(quint32));
            else
                mixRow(out, halfRows ? (y & ~1) : y, left, right, nullptr);
        }
        // The whole of a picture exactly the band's size: the engine copies it row by row.
        QImage band(reinterpret_cast<const uchar *>(storage.data()), width, rows, qsizetype(width) * 4, QImage::Format_RGB32);
        band.setDevicePixelRatio(ratio);
        p.drawImage(QPointF(left / ratio, top / ratio), band);
    }
}
