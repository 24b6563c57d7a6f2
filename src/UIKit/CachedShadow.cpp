/*
 * Produces soft shadows for rounded shapes and draws them under a widget. Painting decides whether
 * a small tile drawn in nine parts will do or the exact size is needed, then reuses the picture
 * held by the object, then one from the process-wide cache. Failing both, it draws the shape's
 * coverage at half resolution, blurs it, colours it and scales it up. The effect class asks its
 * callback for the shape at each draw and paints the widget on top.
 */
#include "UIKit/CachedShadow.h"

#include "UIKit/KitStyles.h"

#include <QCache>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Every shadow of one shape, size and ratio is the same picture: a list of cards blurs it once.
QCache<QString, QImage> &sharedShadows()
{
    // The limit is in bytes, as insert() gives each picture's byte size as its cost; the least
    // recently used go first. There is no lock, so use it from one thread at a time.
    static QCache<QString, QImage> cache(32 * 1024 * 1024);
    return cache;
}

// The shape's coverage blurred with three box passes (close to a Gaussian of `radius`): a shadow
// is one colour, so only its alpha needs blurring, in place, a row or a column at a time.
QImage blurredCoverage(QImage coverage, qreal radius)
{
    // Each pass averages 2r + 1 pixels: a radius of 10 gives r = 3 and a span of 7. Below 1.5, r
    // is 0 and nothing is blurred.
    const int r = int(std::round(radius / 3.0));
    if (r < 1)
        return coverage;
    const int w = coverage.width(), h = coverage.height();
    const qsizetype stride = coverage.bytesPerLine();
    uchar *bits = coverage.bits();
    std::vector<int> line(size_t(std::max(w, h)));
    const int span = 2 * r + 1;
    const int inverse = ((1 << 16) + span / 2) / span; // sum / span as a multiplication
    const auto blurLine = [&](uchar *start, qsizetype step, int n) {
        // The sums must come from the values before this pass, so the line is copied before it is
        // overwritten. Past either end the edge pixel repeats.
        int *values = line.data();
        for (int i = 0; i < n; ++i)
            values[i] = start[i * step];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += values[std::clamp(i, 0, n - 1)];
        for (int i = 0; i < n; ++i) {
            start[i * step] = uchar(std::min(255, (sum * inverse) >> 16));
            sum += values[std::min(i + r + 1, n - 1)] - values[std::max(i - r, 0)];
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            blurLine(bits + y * stride, 1, w);
        for (int x = 0; x < w; ++x)
            blurLine(bits + x, stride, h);
    }
    return coverage;
}

QImage tinted(const QImage &coverage, const QColor &color)
{
    // The colour at each coverage, premultiplied.
    const QRgb rgb = color.rgba();
    QRgb shade[256];
    for (int c = 0; c < 256; ++c) {
        const int a = c * qAlpha(rgb) / 255;
        shade[c] = qRgba(qRed(rgb) * a / 255, qGreen(rgb) * a / 255, qBlue(rgb) * a / 255, a);
    }
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        const uchar *in = coverage.constScanLine(y);
        auto *px = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            px[x] = shade[in[x]];
    }
    return out;
}

} // namespace

CachedShadow::CachedShadow(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius)
    : m_color(color), m_blur(blurRadius), m_offset(offset), m_radius(cornerRadius)
{
}

void CachedShadow::setCornerRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    // paint() compares only size and ratio, so a new radius has to drop the picture here.
    m_image = QImage();
}

// For a blur of 20 and an offset of (0, 6) this gives 20 left, 14 above, 20 right and 26 below. An
// offset larger than the blur gives 0, not a negative margin.
QMarginsF CachedShadow::reach() const
{
    return QMarginsF(std::max(0.0, m_blur - m_offset.x()), std::max(0.0, m_blur - m_offset.y()),
                     std::max(0.0, m_blur + m_offset.x()), std::max(0.0, m_blur + m_offset.y()));
}

int CachedShadow::tileCorner() const
{
    // The margin, the corner's curve and the blur's spread into the shape, with a point to spare.
    return int(std::ceil(2 * m_blur + m_radius)) + 1;
}

QImage CachedShadow::shadowImage(QSizeF shape, qreal ratio) const
{
    // The key holds what the pixels depend on. The offset is left out because paint() applies it
    // to the position.
    const QString key = QStringLiteral("%1x%2@%3 r%4 b%5 %6")
                            .arg(shape.width()).arg(shape.height()).arg(ratio).arg(m_radius).arg(m_blur)
                            .arg(m_color.rgba());
    if (const QImage *shared = sharedShadows().object(key))
        return *shared;
    const QSizeF total = shape + QSizeF(2 * m_blur, 2 * m_blur);
    // A soft shadow loses nothing blurred at half the resolution, and takes a quarter of the work.
    const qreal scale = ratio / 2;
    QImage coverage((total * scale).toSize(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillPath(roundedRectPath(QRectF(QPointF(m_blur, m_blur), shape), m_radius), Qt::black);
    }
    QImage image = tinted(blurredCoverage(std::move(coverage), m_blur * scale), m_color)
                       .scaled((total * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    sharedShadows().insert(key, new QImage(image), int(std::min<qint64>(image.sizeInBytes(), INT_MAX)));
    return image;
}

void CachedShadow::paint(QPainter &painter, const QRectF &shape, qreal devicePixelRatio)
{
    if (shape.isEmpty())
        return;
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QRectF box = shape.translated(m_offset).adjusted(-m_blur, -m_blur, m_blur, m_blur);
    const int corner = tileCorner();
    // The tile needs two corners and one point between them: blur 20 and radius 12 give a corner
    // of 53, so the box must be at least 107 and the shape 67 each way. Fractional sizes take the
    // exact path, as the tile is drawn into a whole-number rectangle.
    const bool nineParts = box.width() >= 2 * corner + 1 && box.height() >= 2 * corner + 1
        && shape.width() == std::round(shape.width()) && shape.height() == std::round(shape.height());
    const QSizeF forSize = nineParts ? QSizeF() : shape.size();
    if (m_image.isNull() || m_forSize != forSize || m_forRatio != ratio) {
        const qreal side = 2 * corner + 1 - 2 * m_blur; // the tile's shape: as small as nine parts allow
        m_image = shadowImage(nineParts ? QSizeF(side, side) : shape.size(), ratio);
        m_forSize = forSize;
        m_forRatio = ratio;
    }
    if (nineParts)
        drawNinePatch(painter, box.toRect(), m_image, corner, true);
    else
        painter.drawImage(box.topLeft(), m_image);
}

CachedShadowEffect::CachedShadowEffect(const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius,
                                       Shape shape, QObject *parent)
    : QGraphicsEffect(parent), m_shadow(color, blurRadius, offset, cornerRadius), m_shape(std::move(shape))
{
}

// The reach does not depend on the corner radius, so that can change without a call to
// updateBoundingRect().
QRectF CachedShadowEffect::boundingRectFor(const QRectF &rect) const { return rect.marginsAdded(m_shadow.reach()); }

void CachedShadowEffect::draw(QPainter *painter)
{
    // The callback is evaluated before paint() starts, so a radius it sets counts for this very
    // draw.
    if (m_shape)
        m_shadow.paint(*painter, m_shape(), painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    drawSource(painter);
}
