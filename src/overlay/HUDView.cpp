/*
 * Measures and paints a toast: a capsule-shaped card with an optional tinted icon, a title and an
 * optional subtitle, over a soft shadow. naturalCardWidth() finds the width the text would like,
 * measure() wraps the text for a given card width, and the size hints, cardRect() and paintCard()
 * build on these two, so layout and painting agree. The widget is larger than the card by the
 * shadow's room and topPadding. Widths, metrics, the finished card and the blurred shadows are
 * cached, because a moving toast is repainted often; a font change clears the first three.
 */
#include "overlay/HUDView.h"

#include "AppBasic/AfterFirstPaint.h"
#include "AppBasic/RasterBands.h"
#include "language/ColorScheme.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHorizontalPadding = 24;
constexpr int kVerticalPadding = 8;
constexpr int kMinimumCardHeight = 50;
constexpr int kIconSide = 20;
constexpr int kIconGap = 16;
constexpr int kLineGap = 2;
constexpr int kTitlePixels = 15;
constexpr int kSubtitlePixels = 13;
// Room for the card's shadow (radius 5, 6 px down).
constexpr int kShadowRadius = 5;
constexpr int kShadowOffsetY = 6;
constexpr int kSideRoom = kShadowRadius;
// The blur reaches 5 px past the capsule and the capsule's shadow lies 6 px lower, hence 11 px
// below the card.
constexpr int kBottomRoom = kShadowRadius + kShadowOffsetY;

QString normalised(const QString &text)
{
    QString t = text;
    // QTextLayout does not break lines at a newline character, only at the Unicode line separator.
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

// Lays `text` out centred in lines at most `width` wide; the height it takes.
double layoutText(QTextLayout &layout, const QString &text, const QFont &font, double width)
{
    layout.setText(normalised(text));
    layout.setFont(font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line width has to be set before position and height are read, since it decides where
        // the line breaks.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::ceil(y);
}

double naturalWidth(const QString &text, const QFont &font)
{
    QTextLayout layout;
    // The width is so large that only the text's own line breaks count; the widest resulting line
    // is the natural width.
    layoutText(layout, text, font, 1e6);
    double w = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        w = std::max(w, layout.lineAt(i).naturalTextWidth());
    return std::ceil(w);
}

QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(kTitlePixels);
    f.setBold(true);
    return f;
}

QFont subtitleFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(kSubtitlePixels);
    f.setWeight(QFont::Normal);
    return f;
}

// A soft shadow of a capsule of the given height, blurred once per height and drawn in three slices
// (two caps and a stretched middle): three box blurs approximate a Gaussian. GUI thread only.
const QImage &capsuleShadow(int height, qreal dpr)
{
    // The returned reference points into this hash, and a later insertion may move the entries, so
    // use the image before asking for another one.
    static QHash<QPair<int, qreal>, QImage> cache;
    const auto key = qMakePair(height, dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const int pad = kShadowRadius * 2;
    // The two round ends take half the height each, which leaves 4 px of straight middle to
    // stretch. A height of 50 gives a 54 x 50 capsule in a 74 x 70 image with its padding.
    const QSize card(height + 4, height);
    QImage img(QSize(card.width() + 2 * pad, card.height() + 2 * pad) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 26)); // black at 10 %
        const QRectF r(pad, pad, card.width(), card.height());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    // The box radius is in device pixels, so the blur looks alike on each screen: 5 * 1 / 2 rounds
    // to 3 at scale 1, and scale 2 gives 5. The lower bound keeps some blur at small scales.
    const int radius = std::max(1, int(std::lround(kShadowRadius * dpr / 2)));
    const int w = img.width();
    const int h = img.height();
    std::vector<int> line(std::max(w, h));
    // One box blur along rows or columns, done in place. Only alpha is averaged, as the shadow is
    // pure black.
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h;
        const int m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto at = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(j))[i]
                                  : reinterpret_cast<QRgb *>(img.scanLine(i))[j];
            };
            // The old values are copied first because the loop below overwrites pixels that later
            // windows still need.
            for (int i = 0; i < n; ++i)
                line[i] = qAlpha(at(i));
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, n - 1)];
            for (int i = 0; i < n; ++i) {
                at(i) = qRgba(0, 0, 0, sum / (2 * radius + 1));
                // Slides the window by one instead of summing it again. With radius 3, going from
                // pixel 10 to 11 adds pixel 14 and drops pixel 7; past the ends the edge pixel is
                // repeated.
                sum += line[std::min(i + radius + 1, n - 1)] - line[std::max(i - radius, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return *cache.insert(key, img);
}

// Draws the cached shadow at the card's width by stretching only its middle. For a 200 x 50 card
// each cap is 10 + 25 = 35 wide and the target 220, so the 4 px middle of the 74 px image is
// stretched to 150. Source rectangles are in device pixels, target rectangles in logical ones.
void drawCapsuleShadow(QPainter &p, const QRect &card, qreal dpr)
{
    const QImage &img = capsuleShadow(card.height(), dpr);
    const int pad = kShadowRadius * 2;
    const double cap = pad + (card.height() + 1) / 2; // logical width of each end slice, whole pixels
    const double fullWidth = img.width() / dpr;
    const double fullHeight = img.height() / dpr;
    const QPointF origin(card.left() - pad, card.top() - pad + kShadowOffsetY);
    const double target = card.width() + 2.0 * pad;
    auto src = [&](double x, double width) { return QRectF(x * dpr, 0, width * dpr, fullHeight * dpr); };
    p.drawImage(QRectF(origin.x(), origin.y(), cap, fullHeight), img, src(0, cap));
    p.drawImage(QRectF(origin.x() + cap, origin.y(), std::max(0.0, target - 2 * cap), fullHeight), img,
                src(cap, std::max(0.01, fullWidth - 2 * cap)));
    p.drawImage(QRectF(origin.x() + target - cap, origin.y(), cap, fullHeight), img, src(fullWidth - cap, cap));
}

// One step of HUDView::prepareFonts: Latin, Chinese and emoji each come from their own face (or
// fallback), and the title and subtitle from their own sizes and weights: one face per turn.
void prepareFont(QPointer<QWidget> context, int step)
{
    static const QStringList samples{QStringLiteral("Tovix 0123456789"), QStringLiteral("上传成功"),
                                     QStringLiteral("✅🎉")};
    // Three samples in two fonts make six steps: step / 2 picks the sample, and odd steps use the
    // subtitle font. The chain ends early when the widget is gone.
    if (!context || step >= 2 * samples.size())
        return;
    const QFont base = context->font();
    QTextLayout layout;
    layoutText(layout, samples.at(step / 2), step % 2 ? subtitleFont(base) : titleFont(base), HUDView::maximumCardWidth);
    // Drawn once too, so the glyphs' cache is set up for the card's painting.
    QImage scratch(QSize(8, 8) * context->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(context->devicePixelRatio());
    QPainter p(&scratch);
    layout.draw(&p, QPointF(0, 0));
    // Each step returns to the event loop before the next, so input and painting can get in
    // between.
    QTimer::singleShot(0, context, [context, step] { prepareFont(context, step + 1); });
}

} // namespace

QMargins HUDView::shadowRoom()
{
    // No room is needed above: the blur reaches up 5 px, but the shadow is shifted down by 6.
    return QMargins(kSideRoom, 0, kSideRoom, kBottomRoom);
}

void HUDView::prepareFonts(QWidget *context)
{
    // The callback may run after the widget has been destroyed, so it holds a QPointer that
    // prepareFont() checks.
    afterFirstPaint(context->window(), [context = QPointer<QWidget>(context)] { prepareFont(context, 0); });
}

HUDView::HUDView(const QString &title, const std::optional<QString> &subTitle, const HUDImageInfo &imageInfo,
                 QWidget *parent)
    : QWidget(parent), m_title(title), m_subTitle(subTitle), m_imageInfo(imageInfo)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // DecoratedItem::contentSize() asks for the height at a width only when this flag is set;
    // without it, a toast squeezed to a narrower width would keep the height of its unwrapped
    // text.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(subTitle ? title + QLatin1Char('\n') + *subTitle : title);
}

// Measured once and kept until the font changes; a negative value means not measured yet. Text 200
// px wide with an icon gives 200 + 36 + 48 = 284, cut at maximumCardWidth, beyond which the text
// wraps.
int HUDView::naturalCardWidth() const
{
    if (m_naturalCardWidth >= 0)
        return m_naturalCardWidth;
    double text = naturalWidth(m_title, titleFont(font()));
    if (m_subTitle)
        text = std::max(text, naturalWidth(*m_subTitle, subtitleFont(font())));
    const int icon = m_imageInfo.image.isNull() ? 0 : kIconSide + kIconGap;
    m_naturalCardWidth = std::min(maximumCardWidth, int(text) + icon + 2 * kHorizontalPadding);
    return m_naturalCardWidth;
}

HUDView::Metrics HUDView::measure(int cardWidth) const
{
    // Only the last width is remembered, which is enough while layout and painting ask for the
    // same one.
    if (m_metrics && m_metrics->cardWidth == cardWidth)
        return *m_metrics;
    Metrics m;
    m.cardWidth = cardWidth;
    if (!m_imageInfo.image.isNull()) {
        const QSizeF s = m_imageInfo.image.deviceIndependentSize();
        // Scaled to fit the square with its proportions kept: a 40 x 20 image becomes 20 x 10.
        m.iconSize = s.scaled(QSizeF(kIconSide, kIconSide), Qt::KeepAspectRatio);
    }
    const double icon = m_imageInfo.image.isNull() ? 0 : m.iconSize.width() + kIconGap;
    // A 300 px card with a 20 px wide icon leaves 300 - 48 - 36 = 216 for the text. The lower
    // bound keeps very narrow cards from a zero or negative width.
    m.textWidth = std::max(1.0, cardWidth - 2.0 * kHorizontalPadding - icon);
    QTextLayout layout;
    m.titleHeight = layoutText(layout, m_title, titleFont(font()), m.textWidth);
    if (m_subTitle) {
        QTextLayout sub;
        m.subtitleHeight = layoutText(sub, *m_subTitle, subtitleFont(font()), m.textWidth);
    }
    const double text = m.titleHeight + (m_subTitle ? kLineGap + m.subtitleHeight : 0);
    const double content = std::max(text, m.iconSize.height()) + 2 * kVerticalPadding;
    // The taller of text and icon decides, but not below the minimum: a title 18 px high beside a
    // 20 px icon needs 36 and still gets 50.
    m.cardHeight = std::max(kMinimumCardHeight, int(std::ceil(content)));
    m_metrics = m;
    return m;
}

QSize HUDView::sizeHint() const
{
    const int card = naturalCardWidth();
    return QSize(card + 2 * kSideRoom, topPadding + measure(card).cardHeight + kBottomRoom);
}

QSize HUDView::minimumSizeHint() const
{
    // Asks for at most 48 + 40 = 88 px of card, so a long text does not force a wide container.
    const int card = std::min(naturalCardWidth(), 2 * kHorizontalPadding + 40);
    return QSize(card + 2 * kSideRoom, topPadding + kMinimumCardHeight + kBottomRoom);
}

int HUDView::heightForWidth(int width) const
{
    // Extra width beyond the natural card is not used: cardRect() centres the card in it, so the
    // height stops changing there.
    const int card = std::clamp(width - 2 * kSideRoom, 1, naturalCardWidth());
    return topPadding + measure(card).cardHeight + kBottomRoom;
}

QRect HUDView::cardRect() const
{
    const int card = std::clamp(width() - 2 * kSideRoom, 1, std::max(1, naturalCardWidth()));
    const Metrics m = measure(card);
    // The height comes from the metrics, not from the widget, so a widget given more height leaves
    // the card at the top.
    return QRect((width() - card) / 2, topPadding, card, m.cardHeight);
}

void HUDView::changeEvent(QEvent *event)
{
    // The measurements and the card's picture depend on the font, so they are dropped together.
    // Palette changes need nothing here, as paintEvent() compares the colours itself.
    if (event->type() == QEvent::FontChange) {
        m_card = QImage();
        m_metrics.reset();
        m_naturalCardWidth = -1;
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void HUDView::paintEvent(QPaintEvent *)
{
    const QRect card = cardRect();
    const qreal dpr = devicePixelRatioF();
    QPainter p(this);
    drawCapsuleShadow(p, card, dpr);
    // A toast moves and fades for a while after it comes and is drawn again at every frame; its
    // card only changes with its size or look, so it is drawn once and copied.
    const bool dark = colorSchemeOf(palette()) == ColorScheme::dark;
    const QColor textColor = palette().color(QPalette::WindowText);
    const QSize pixels = (QSizeF(card.size()) * dpr).toSize();
    // The scale is compared as well as the pixel size, because 300 x 50 at scale 2 and 600 x 100
    // at scale 1 have the same number of pixels but different text.
    if (m_card.isNull() || m_card.size() != pixels || m_card.devicePixelRatio() != dpr || m_cardDark != dark
        || m_cardText != textColor) {
        m_card = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_card.setDevicePixelRatio(dpr);
        m_card.fill(Qt::transparent);
        m_cardDark = dark;
        m_cardText = textColor;
        QPainter picture(&m_card);
        // The card is painted at the picture's origin; its place in the widget matters only when
        // the picture is copied.
        paintCard(picture, QRect(QPoint(0, 0), card.size()), dark, textColor);
    }
    RasterBands::drawImage(p, card.topLeft(), m_card);
}

void HUDView::paintCard(QPainter &p, const QRect &card, bool dark, const QColor &textColor) const
{
    const Metrics m = measure(card.width());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath capsule;
    // A corner radius of half the height makes both ends full half circles.
    capsule.addRoundedRect(QRectF(card), card.height() / 2.0, card.height() / 2.0);
    p.save();
    p.setClipPath(capsule);
    // The translucent material of a header: the window colour, mostly opaque.
    p.fillPath(capsule, dark ? QColor(0x2B, 0x2B, 0x2B, 217) : QColor(255, 255, 255, 217));

    const double icon = m_imageInfo.image.isNull() ? 0 : m.iconSize.width() + kIconGap;
    const double text = m.titleHeight + (m_subTitle ? kLineGap + m.subtitleHeight : 0);
    const double left = card.left() + kHorizontalPadding;
    const double midY = card.top() + card.height() / 2.0;

    if (!m_imageInfo.image.isNull()) {
        // A template image: only its shape counts, filled with the tint.
        const qreal dpr = devicePixelRatioF();
        // The icon is scaled in device pixels, so at scale 2 a 20 px icon has 40 real pixels and
        // stays sharp.
        QImage tinted = m_imageInfo.image
                            .scaled((m.iconSize * dpr).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        tinted.setDevicePixelRatio(dpr);
        {
            QPainter t(&tinted);
            // SourceIn keeps the icon's alpha and replaces its colour with the fill. Without a
            // tint, the green for the dark or the light scheme is used.
            t.setCompositionMode(QPainter::CompositionMode_SourceIn);
            t.fillRect(QRectF(QPointF(0, 0), m.iconSize), m_imageInfo.tint.value_or(dark ? QColor(0x30, 0xD1, 0x58)
                                                                                          : QColor(0x34, 0xC7, 0x59)));
        }
        p.drawImage(QPointF(left, midY - m.iconSize.height() / 2), tinted);
    }

    const double textLeft = left + icon;
    // Title and subtitle are centred as one block. With heights 18 and 16 the block is 36 and the
    // card 52, so the title starts at 26 - 18 = 8 and the subtitle at 8 + 18 + 2 = 28.
    double y = midY - text / 2;
    p.setPen(textColor);
    QTextLayout titleLayout;
    layoutText(titleLayout, m_title, titleFont(font()), m.textWidth);
    titleLayout.draw(&p, QPointF(textLeft, y));
    if (m_subTitle) {
        y += m.titleHeight + kLineGap;
        QTextLayout subLayout;
        layoutText(subLayout, *m_subTitle, subtitleFont(font()), m.textWidth);
        p.setOpacity(0.7);
        subLayout.draw(&p, QPointF(textLeft, y));
        // Back to full opacity, or the outline below would be drawn fainter too.
        p.setOpacity(1);
    }

    // The outline, clipped to the capsule so its inner half shows.
    p.setPen(QPen(QColor(128, 128, 128, 51), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(capsule);
    p.restore();
}
