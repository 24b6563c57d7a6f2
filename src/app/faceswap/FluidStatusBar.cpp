#include "app/faceswap/FluidStatusBar.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QCache>
#include <QPainter>

namespace {

constexpr int kSymbolSpacing = 1;
// Looks of bar kept for other bars: the states of a few sizes.
constexpr int kSharedLooks = 24;

// The symbol in white with its inner marks cut out, so the colours behind show through them (a
// filled circle's tick or cross would otherwise be white on white).
QImage knockedOutSymbol(const QString &symbolName, const QSize &size, qreal ratio)
{
    QImage image = kitIconImage(symbolName, size, ratio, Qt::black);
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int alpha = qAlpha(c) * (255 - qGray(c)) / 255; // dark: symbol; light: cut-out
            line[x] = qRgba(255, 255, 255, alpha);
        }
    }
    return image;
}

} // namespace

const QList<QColor> &FluidStatusBar::statusColorPool()
{
    // Blue, green, yellow, orange, red, pink, purple, teal, indigo.
    static const QList<QColor> pool{
        QColor(0x00, 0x7A, 0xFF), QColor(0x34, 0xC7, 0x59), QColor(0xFF, 0xCC, 0x00),
        QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0x2D, 0x55),
        QColor(0xAF, 0x52, 0xDE), QColor(0x30, 0xB0, 0xC7), QColor(0x58, 0x56, 0xD6),
    };
    return pool;
}

FluidStatusBar::FluidStatusBar(QWidget *parent) : FluidGradientView(statusColorPool(), 0, parent)
{
    setMasked();
    setFrameInterval(frameMs);
    setFont(roundedSystemFont(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void FluidStatusBar::setState(const QString &symbolName, const QString &textKey, bool finished, bool running)
{
    const bool resized = finished != m_finished || textKey != m_textKey || symbolName != m_symbol;
    m_symbol = symbolName;
    m_textKey = textKey;
    m_finished = finished;
    setSizePolicy(finished ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSpeed(running ? runningSpeed : 0);
    retranslateUi();
    if (resized)
        updateGeometry();
    update();
}

void FluidStatusBar::retranslateUi()
{
    const QString text = m_textKey.isEmpty() ? QString() : localized(m_textKey);
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize FluidStatusBar::contentSize() const
{
    // The symbol is as tall as a line of text, and as wide.
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.height() + kSymbolSpacing + metrics.horizontalAdvance(m_text), metrics.height());
}

QSize FluidStatusBar::sizeHint() const
{
    const QSize content = contentSize();
    return QSize(content.width() + int(2 * padding) + 1, content.height() + int(2 * padding));
}

QSize FluidStatusBar::minimumSizeHint() const { return sizeHint(); }

void FluidStatusBar::refreshLayers()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QString key = QStringLiteral("%1|%2|%3x%4@%5|%6")
                            .arg(m_symbol, m_text)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(font().key());
    if (key == m_layersFor)
        return;
    m_layersFor = key;
    // Bars of one look (the cards of a list, as a rule) share their layers: drawn once.
    struct Layers
    {
        QImage mask;
        QImage overlay;
    };
    static QCache<QString, Layers> shared(kSharedLooks);
    if (const Layers *kept = shared.object(key)) {
        m_mask = kept->mask;
        m_overlay = kept->overlay;
        return;
    }
    const QRectF bounds = rect();
    const QPainterPath pill = roundedRectPath(bounds, std::min(cornerRadius, bounds.height() / 2));

    // Where the colours show: the pill, antialiased.
    m_mask = QImage(pixels, QImage::Format_Alpha8);
    m_mask.setDevicePixelRatio(ratio);
    m_mask.fill(0);
    {
        QPainter p(&m_mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(pill, Qt::black);
    }

    // What lies over them, the same in every frame: symbol, text and ring.
    m_overlay = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_overlay.setDevicePixelRatio(ratio);
    m_overlay.fill(Qt::transparent);
    QPainter p(&m_overlay);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    p.setClipPath(pill);
    const QFontMetrics metrics = fontMetrics();
    const QSize content = contentSize();
    const QPointF origin(bounds.center().x() - content.width() / 2.0, bounds.center().y() - content.height() / 2.0);
    const int symbol = metrics.height();
    const QImage icon = knockedOutSymbol(m_symbol, QSize(symbol, symbol) * 0.85, ratio);
    if (!icon.isNull())
        p.drawImage(origin + QPointF(symbol * 0.075, (content.height() - symbol * 0.85) / 2), icon);
    p.setPen(Qt::white);
    p.drawText(QRectF(origin.x() + symbol + kSymbolSpacing, origin.y(), metrics.horizontalAdvance(m_text) + 1,
                      content.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_text);
    // The ring lies inside the clip, so half of the stroke shows, as the clipped shape has it.
    p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.6)), strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pill);
    p.end();
    shared.insert(key, new Layers{m_mask, m_overlay});
}

void FluidStatusBar::paintEvent(QPaintEvent *)
{
    refreshLayers();
    QPainter p(this);
    if (!colors().isEmpty())
        RasterBands::drawImage(p, QPoint(0, 0), framePixels(m_mask));
    RasterBands::drawImage(p, QPoint(0, 0), m_overlay);
}
