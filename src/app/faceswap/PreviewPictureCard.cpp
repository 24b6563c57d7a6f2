/*
 * Shows one picture at a given width, its height following the picture's proportions, with a
 * symbol in its place until a load succeeds. A new address or loader, a settled width and being
 * shown all lead to request(), which drops the load under way and starts another only if the card
 * is visible and lacks a picture made for its width. The result is kept in m_image, and painting
 * copies a fitted, rounded version of it. A nonzero m_ticket stands for the load under way.
 */
#include "app/faceswap/PreviewPictureCard.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int kFadeMs = 300;
constexpr int kResizeSettleMs = 120;
// A picture taller than this many widths is letterboxed.
constexpr int kTallest = 4;
constexpr qreal kSymbolShare = 0.25;
} // namespace

PreviewPictureCard::PreviewPictureCard(QWidget *parent)
    : CardFrame(Qt::white, cornerRadius, outlineWidth, parent), m_fade(new QVariantAnimation(this))
{
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    // Each change of width restarts this timer, so dragging a window edge leads to one load, 120
    // ms after the last change.
    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(kResizeSettleMs);
    connect(&m_resizeSettle, &QTimer::timeout, this, &PreviewPictureCard::request);
    resizeToContent();
}

PreviewPictureCard::~PreviewPictureCard()
{
    cancel();
}

ImageLoader &PreviewPictureCard::loader() const
{
    return m_loader ? *m_loader : ImageLoader::shared();
}

void PreviewPictureCard::setLoader(ImageLoader *loader)
{
    // Cancelling comes before the switch because the ticket belongs to the loader that issued it.
    cancel();
    m_loader = loader;
    request();
}

void PreviewPictureCard::setAddress(const std::optional<QUrl> &address)
{
    if (address == m_address)
        return;
    // The old load must end first, or its picture could arrive under the new address. Clearing
    // m_image also makes the next result count as a first picture, which may fade in.
    cancel();
    m_address = address;
    m_image = QImage();
    m_framed = QImage();
    m_imageWidth = 0;
    resizeToContent();
    request();
    update();
}

void PreviewPictureCard::setCardWidth(int width)
{
    width = std::max(1, width);
    if (width == m_width)
        return;
    m_width = width;
    resizeToContent();
    // The picture is made again for the new width once the width has settled.
    if (m_address)
        m_resizeSettle.start();
}

// Without an address the height is emptyHeight; while loading, or after a first load fails, the
// card is square. At width 300 a 400 x 600 picture gives 450, while a 100 x 1000 one would give
// 3000 and is held to 1200.
int PreviewPictureCard::cardHeight() const
{
    if (!m_address)
        return emptyHeight;
    if (m_image.isNull())
        return m_width;
    const QSizeF size = m_image.deviceIndependentSize();
    return std::clamp(qRound(m_width * size.height() / std::max<qreal>(1, size.width())), 1, kTallest * m_width);
}

void PreviewPictureCard::resizeToContent()
{
    setFixedSize(m_width, cardHeight());
}

void PreviewPictureCard::cancel()
{
    m_resizeSettle.stop();
    // The ticket is zeroed as it is taken, so a repeated cancel() does nothing.
    if (const ImageLoader::Ticket ticket = std::exchange(m_ticket, 0))
        loader().cancel(ticket);
}

void PreviewPictureCard::request()
{
    cancel();
    // A hidden card loads nothing; showEvent() asks again. After a failure m_image is still null,
    // so the next showing also retries.
    if (!m_address || !isVisible() || (!m_image.isNull() && m_imageWidth == m_width))
        return;
    // The box has the same limit as cardHeight(): a picture up to four times as tall as wide is
    // bounded by the width, a taller one by the height.
    const QSize points(m_width, kTallest * m_width);
    const qreal ratio = devicePixelRatioF();
    ImageRequest wanted = m_address->isLocalFile() ? ImageRequest::pickedFile(m_address->toLocalFile(), points, ratio)
                                                   : ImageRequest::remote(*m_address, points, ratio);
    wanted.aspectMode = Qt::KeepAspectRatio;
    // The width asked for is remembered because m_width may change during the load; the mismatch
    // then lets a later request() fetch the picture again.
    const int width = m_width;
    m_ticket = loader().load(wanted, this, [this, width](const ImageResult &result) {
        // These results leave m_ticket alone, since it may already belong to a newer load.
        if (result.status == ImageResult::Status::OwnerGone || result.status == ImageResult::Status::Cancelled)
            return;
        m_ticket = 0;
        if (!result.ok())
            return; // the symbol stays
        // A picture reloaded for a new width replaces the old one without a fade, as does one that
        // comes straight from the memory cache.
        const bool first = m_image.isNull();
        m_image = result.image;
        m_imageWidth = width;
        resizeToContent();
        if (first && !result.fromMemoryCache) {
            m_opacity = 0;
            m_fade->start();
        }
        update();
        Q_EMIT pictureLoaded();
    });
}

void PreviewPictureCard::paintEvent(QPaintEvent *event)
{
    CardFrame::paintEvent(event);
    QPainter p(this);
    if (m_image.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.setClipPath(clip);
        const qreal side = std::min(width(), height()) * kSymbolShare;
        const QRectF symbol(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
        p.drawImage(symbol, kitIconImage(QStringLiteral("photo"), symbol.size().toSize(), devicePixelRatioF(),
                                         Color::appGray158()));
        return;
    }
    // The fade affects only the picture; the frame beneath is already painted in full.
    p.setOpacity(m_opacity);
    RasterBands::drawImage(p, QPoint(0, 0), framedPicture());
}

const QImage &PreviewPictureCard::framedPicture()
{
    // The card repaints under every layer that passes over it (the upload's dimming fades over the
    // whole window): the picture is fitted and rounded once per picture and size, then copied.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The copy is remade when the size, the pixel ratio or the picture changes. A fade changes
    // none of these, so its frames reuse one copy.
    if (m_framed.size() == pixels && m_framed.devicePixelRatio() == dpr && m_framedKey == m_image.cacheKey())
        return m_framed;
    m_framed = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_framed.setDevicePixelRatio(dpr);
    m_framed.fill(Qt::transparent);
    m_framedKey = m_image.cacheKey();
    QPainter p(&m_framed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.setClipPath(clip);
    // In a card of 300 x 1200 a 100 x 1000 picture becomes 120 x 1200, with 90 left transparent on
    // either side.
    const QSizeF fitted = m_image.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_image);
    return m_framed;
}

void PreviewPictureCard::showEvent(QShowEvent *event)
{
    CardFrame::showEvent(event);
    request();
}

void PreviewPictureCard::hideEvent(QHideEvent *event)
{
    // The picture itself is kept, so showing the card again at the same width needs no load. If a
    // settling width was dropped here, request() notices the difference on the next showing.
    cancel();
    CardFrame::hideEvent(event);
}
