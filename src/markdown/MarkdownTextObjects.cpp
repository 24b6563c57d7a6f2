/*
 * Paints the list markers and pictures of a text document as inline objects and keeps the state of
 * each picture under its address. install() registers one handler with the document's layout for
 * both object types; the layout then asks intrinsicSize() for the room and calls drawObject() to
 * paint. The state setters only change what the next paint reads, so the caller has to ask for the
 * repaint. Calling install() again drops the picture states, which must then be set anew.
 */
#include "markdown/MarkdownTextObjects.h"

#include "markdown/MarkdownFormat.h"
#include "markdown/MarkdownStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Three box passes over the alpha of a premultiplied image: close to a Gaussian of the radius.
void blurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // One scratch line serves rows and columns alike, so it takes the longer side.
    std::vector<int> line(std::max(w, h));
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            const auto at = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(o))[i]
                                  : reinterpret_cast<QRgb *>(image.scanLine(i))[o];
            };
            // The alphas are copied first because the sliding window still needs the old values of
            // pixels already overwritten.
            for (int i = 0; i < inner; ++i)
                line[i] = qAlpha(at(i));
            // The first window is centred on pixel 0; positions outside the image count as alpha
            // 0, so the shadow fades towards the edges.
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[i] : 0;
            for (int i = 0; i < inner; ++i) {
                // With radius 2 the window is 5 wide, so a lone alpha of 200 turns into 40 on five
                // pixels.
                const int a = sum / (2 * radius + 1);
                at(i) = qRgba(0, 0, 0, a);
                // Slides the window by one: with radius 2 at i = 3 it covers 1 to 5, so 6 is added
                // and 1 dropped.
                const int add = i + radius + 1;
                const int drop = i - radius;
                sum += (add < inner ? line[add] : 0) - (drop >= 0 ? line[drop] : 0);
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(true);
        pass(false);
    }
}

} // namespace

// Having the document as parent ends this object's life with it and lets of() find it again as a
// direct child.
MarkdownTextObjects::MarkdownTextObjects(QTextDocument *document)
    : QObject(document)
{
}

MarkdownTextObjects *MarkdownTextObjects::of(const QTextDocument *document)
{
    return document ? document->findChild<MarkdownTextObjects *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

MarkdownTextObjects *MarkdownTextObjects::install(QTextDocument *document, const MarkdownStyle &style)
{
    MarkdownTextObjects *objects = of(document);
    // The handler is registered only on creation, with the layout the document has at that moment;
    // later calls just refresh the style.
    if (!objects) {
        objects = new MarkdownTextObjects(document);
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        layout->registerHandler(MarkdownFormat::SymbolObject, objects);
        layout->registerHandler(MarkdownFormat::ImageObject, objects);
    }
    objects->m_palette = style.palette;
    objects->m_provider = style.imageProvider;
    objects->m_em = style.em();
    objects->m_markerWidth = style.markerWidth();
    objects->m_images.clear();
    // shadowFor() compares only size and pixel ratio, so a shadow in the old palette's colour
    // would otherwise stay in use.
    objects->m_shadow = QImage();
    return objects;
}

void MarkdownTextObjects::setImage(const QString &url, const QImage &image, qreal opacity)
{
    m_images.insert(url, ImageState{image, image.isNull(), opacity});
}

void MarkdownTextObjects::setPending(const QString &url)
{
    // Pending has no flag of its own: it is a null image with failed unset, which is what
    // hasPendingImages() looks for.
    m_images.insert(url, ImageState{QImage(), false, 1});
}

void MarkdownTextObjects::setFailed(const QString &url)
{
    m_images.insert(url, ImageState{QImage(), true, 1});
}

void MarkdownTextObjects::setOpacity(const QString &url, qreal opacity)
{
    auto it = m_images.find(url);
    // An unknown address is ignored; adding an entry here would make it count as pending.
    if (it != m_images.end())
        it->opacity = opacity;
}

bool MarkdownTextObjects::hasPendingImages() const
{
    return std::any_of(m_images.cbegin(), m_images.cend(),
                       [](const ImageState &s) { return s.image.isNull() && !s.failed; });
}

QSizeF MarkdownTextObjects::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    // The room comes from the provider and not from the loaded picture, so the arrival of a
    // picture does not change this size.
    if (format.objectType() == MarkdownFormat::ImageObject)
        return m_provider.frameSize();
    const QFontMetricsF metrics(format.toCharFormat().font());
    return {m_markerWidth, metrics.ascent()};
}

void MarkdownTextObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                     const QTextFormat &format)
{
    if (format.objectType() == MarkdownFormat::ImageObject)
        drawImage(painter, rect, format);
    else
        drawSymbol(painter, rect, format);
}

void MarkdownTextObjects::drawSymbol(QPainter *painter, const QRectF &rect, const QTextFormat &format) const
{
    const QString name = format.stringProperty(MarkdownFormat::SymbolName);
    const QTextCharFormat charFormat = format.toCharFormat();
    const QFont font = charFormat.font();
    const QColor colour = charFormat.foreground().style() != Qt::NoBrush ? charFormat.foreground().color() : m_palette.text;
    // The marker sits trailing-aligned in a 1.5 em box; the rest of the width is the gap.
    const qreal boxWidth = 1.5 * m_em;
    const QRectF box(rect.left(), rect.top(), boxWidth, rect.height());

    // The layout goes on using this painter, so its font, pen, brush and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (name == QLatin1String(MarkdownFormat::numberSymbol)) {
        painter->setFont(font);
        painter->setPen(colour);
        const QFontMetricsF metrics(font);
        // The text area starts one box width further left, so a long number grows to the left
        // while its right edge stays put. At 15 px em the box is 22.5 wide and the area 45. Top
        // alignment puts the baseline one ascent down, at the bottom of the height intrinsicSize()
        // reserves.
        painter->drawText(QRectF(box.left() - boxWidth, box.top(), 2 * boxWidth, metrics.height()),
                          Qt::AlignRight | Qt::AlignTop, format.stringProperty(MarkdownFormat::MarkerText));
    } else {
        const QFontMetricsF metrics(font);
        // An x-height of 8 gives 15.2, rounded to 15. The circle's centre lies half an x-height
        // above the bottom edge, level with the middle of lower-case letters.
        const qreal diameter = std::round(metrics.xHeight() * 1.9);
        const QRectF circle(box.right() - diameter, rect.bottom() - metrics.xHeight() / 2 - diameter / 2, diameter, diameter);
        if (name == QLatin1String(MarkdownFormat::checkedSymbol)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_palette.accent);
            painter->drawEllipse(circle);
            QPen tick(Qt::white, std::max(1.5, diameter / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(tick);
            painter->setBrush(Qt::NoBrush);
            const QPointF c = circle.center();
            // The tick's corners are fractions of the radius around the centre, so it scales with
            // the circle.
            const qreal s = diameter / 2;
            painter->drawPolyline(QPolygonF{c + QPointF(-0.45 * s, 0.02 * s), c + QPointF(-0.12 * s, 0.35 * s),
                                            c + QPointF(0.45 * s, -0.3 * s)});
        } else {
            // Any other symbol name ends up here as an open circle. The minimum keeps the line
            // visible at small sizes: a diameter of 11 would give only 1.
            painter->setPen(QPen(colour, std::max(1.2, diameter / 11)));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    painter->restore();
}

// Returns a reference to the single cached shadow, good until a call with another size or ratio
// replaces it or install() clears it.
const QImage &MarkdownTextObjects::shadowFor(QSizeF size, qreal devicePixelRatio)
{
    // The blur is counted in device pixels: 4 at ratio 1, 5 at ratio 1.25.
    const int blur = int(std::ceil(MarkdownStyle::imageShadowRadius * devicePixelRatio / 2));
    // Each of the three blur passes spreads the shadow by up to one radius, so every side gets a
    // margin of three. At ratio 1 a 100 by 50 frame needs 124 by 74 pixels.
    const QSize pixels = (size * devicePixelRatio).toSize() + QSize(6 * blur, 6 * blur);
    if (m_shadow.size() == pixels && qFuzzyCompare(m_shadow.devicePixelRatio(), devicePixelRatio))
        return m_shadow;
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before blurAlpha() writes to the pixels directly.
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, m_palette.imageShadow.alpha()));
        const qreal radius = MarkdownStyle::imageBlockCornerRadius * devicePixelRatio;
        p.drawRoundedRect(QRectF(QPointF(3 * blur, 3 * blur), size * devicePixelRatio), radius, radius);
    }
    blurAlpha(shadow, blur);
    // Set only now because the drawing above already uses device pixels; an earlier ratio would
    // make the painter scale them a second time.
    shadow.setDevicePixelRatio(devicePixelRatio);
    m_shadow = shadow;
    return m_shadow;
}

void MarkdownTextObjects::drawImage(QPainter *painter, const QRectF &rect, const QTextFormat &format)
{
    const QString url = format.stringProperty(MarkdownFormat::ImageUrl);
    // An address without an entry yields the default state: a null image at full opacity.
    const ImageState state = m_images.value(url);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QImage &shadow = shadowFor(rect.size(), ratio);
    const QSizeF shadowSize = shadow.deviceIndependentSize();
    // The margins are equal on all sides, so matching the centres lines the shadow up with the
    // frame before it is moved down.
    painter->drawImage(QPointF(rect.center().x() - shadowSize.width() / 2,
                               rect.center().y() - shadowSize.height() / 2 + MarkdownStyle::imageShadowOffsetY),
                       shadow);
    m_provider.paint(painter, rect, state.image, state.opacity, m_spinnerTurn, m_palette);
}
