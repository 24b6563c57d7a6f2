/*
 * Provides two picture widgets, a large one with rounded corners and a round thumbnail, each
 * wrapping a remote image view and adding what is seen without a picture. In both, m_url decides
 * between the missing-picture drawing and the image view, whose state then decides on spinner and
 * placeholder. The large one can also learn the picture's proportions through a separate small
 * request and announce them by signal. Everything antialiased is drawn once into an image and
 * copied at later repaints, so whatever affects the look must be part of the key it is stored
 * under.
 */
#include "app/faceswap/TaskPictures.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/RemoteImageView.h"
#include "platform/ImageLoader.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kShadowGrey(0x8E, 0x8E, 0x93, int(255 * 0.3));
constexpr qreal kSpinnerShare = 0.4;
// The picture's proportions are read from a copy this small.
constexpr int kAspectProbeSide = 64;

// Read from the palette at each painting and put into the keys, so a change of theme leads to a
// new drawing.
QColor placeholderColor(const QWidget *widget) { return widget->palette().color(QPalette::Window); }

// The "photo" symbol at a size and tint, drawn once: pictures without an address repaint under
// every clock tick and moving bar above them.
QImage photoSymbol(QSize size, qreal ratio, const QColor &tint)
{
    // Pixel ratio and tint belong to the key: the same symbol on a denser screen or in another
    // colour is a different image.
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2@%3/%4").arg(size.width()).arg(size.height()).arg(ratio).arg(tint.rgba());
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, kitIconImage(QStringLiteral("photo"), size, ratio, tint));
    return *it;
}

// Centres a spinner of 0.4 times the shorter side, held between 10 and the maximum. A disc of 38
// gives 15, one of 20 gives 8 and so 10, and a 400 x 600 picture gives 160, cut to 32.
void placeSpinner(ActivityIndicator *spinner, const QRect &area, int maximum)
{
    const int side = std::clamp(int(std::min(area.width(), area.height()) * kSpinnerShare), 10, maximum);
    spinner->setGeometry(QRect(0, 0, side, side).translated(area.center() - QPoint(side / 2, side / 2)));
}

} // namespace

BigRoundedImage::BigRoundedImage(QWidget *parent)
    : QWidget(parent), m_image(new RemoteImageView(this)), m_spinner(new ActivityIndicator(24, this))
{
    m_image->setContentMode(RemoteImageView::ContentMode::Fill);
    m_image->setPlaceholderSymbol(QString());
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->hide();
    m_spinner->hide();
    // The spinner is settled before the callback runs, so the callback finds the widget in its
    // final state. A failed load stops the spinner but does not call it.
    connect(m_image, &RemoteImageView::loaded, this, [this] {
        syncSpinner();
        if (m_block)
            m_block(m_image->image());
    });
    connect(m_image, &RemoteImageView::failed, this, [this] { syncSpinner(); });
}

// The order matters: the old proportions and their pending request have to go before
// learnAspect(), which does nothing while either is there, and the image view needs its new
// address before the spinner reads its state.
void BigRoundedImage::setImageURL(const std::optional<QUrl> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    if (m_aspectTicket) {
        ImageLoader::shared().cancel(m_aspectTicket);
        m_aspectTicket = 0;
    }
    m_aspect.reset();
    m_image->setVisible(url.has_value());
    if (url)
        m_image->setUrl(*url);
    else
        m_image->clear();
    syncSpinner();
    learnAspect();
    updateGeometry();
    update();
}

void BigRoundedImage::setCornerRadius(qreal radius)
{
    m_radius = radius;
    m_image->setCornerRadius(radius);
    update();
}

void BigRoundedImage::setFollowsPictureAspect(bool follow)
{
    m_follow = follow;
    learnAspect();
    updateGeometry();
}

// The address is tested as well as the state, so a widget without one counts as neither loaded nor
// loading, whatever the image view reports.
bool BigRoundedImage::showsPicture() const { return m_url && m_image->state() == RemoteImageView::State::Loaded; }

bool BigRoundedImage::isLoading() const { return m_url && m_image->state() == RemoteImageView::State::Loading; }

// The stored proportion is height divided by width: at 1.5 a width of 200 gives 300. While it is
// unknown the picture counts as square.
int BigRoundedImage::heightForWidth(int width) const
{
    return m_aspect ? qRound(width * *m_aspect) : width;
}

QSize BigRoundedImage::sizeHint() const { return QSize(200, hasHeightForWidth() ? heightForWidth(200) : 200); }

// Can be called at any time. It asks just when the proportions are wanted, there is an address,
// and they are neither known nor already on their way.
void BigRoundedImage::learnAspect()
{
    if (!m_follow || !m_url || m_aspect || m_aspectTicket)
        return;
    // A small fitted copy tells the proportions; the loader fetches the bytes once for both.
    m_aspectTicket = ImageLoader::shared().load(
        ImageRequest::remote(*m_url, QSize(kAspectProbeSide, kAspectProbeSide)), this, [this](const ImageResult &result) {
            // With the owner gone no member may be touched. After a cancel, m_aspectTicket may
            // already belong to the request for the next address, and clearing it here would lose
            // track of that one.
            if (result.status == ImageResult::Status::OwnerGone || result.status == ImageResult::Status::Cancelled)
                return;
            // Cleared on failure too, so a later call may try again; until then the square shape
            // stays.
            m_aspectTicket = 0;
            if (result.ok() && result.image.width() > 0) {
                // A 600 x 800 picture fitted into 64 x 64 becomes 48 x 64, which gives 1.33, so a
                // width of 300 leads to a height of 400.
                m_aspect = qreal(result.image.height()) / result.image.width();
                updateGeometry();
                Q_EMIT pictureAspectChanged();
            }
        });
}

// The repaint is needed besides the spinner, because the background under a picture that has
// arrived differs from the one before.
void BigRoundedImage::syncSpinner()
{
    m_spinner->setVisible(isLoading());
    placeSpinner(m_spinner, rect(), 32);
    update();
}

void BigRoundedImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
    placeSpinner(m_spinner, rect(), 32);
}

void BigRoundedImage::paintEvent(QPaintEvent *)
{
    // Drawn once per size and state, then copied: a moving background repaints this often.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The state is 0 without an address, 1 while the picture is not there, and 2 once it is.
    // Loading and failed share 1 because they are painted alike.
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                            .arg(pixels.width()).arg(pixels.height()).arg(ratio).arg(m_radius)
                            .arg(m_url ? (showsPicture() ? 2 : 1) : 0).arg(placeholderColor(this).rgba());
    if (key != m_backgroundFor) {
        // Noted even when no image results, so a loaded picture costs one comparison per repaint.
        m_backgroundFor = key;
        const bool missing = !m_url;
        const bool underPicture = !missing && !showsPicture();
        // Under a picture that has arrived there is nothing to draw.
        m_background = QImage();
        if (missing || underPicture) {
            m_background = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            // Set before painting, so the drawing below uses widget coordinates: a 200 x 300
            // widget at ratio 1.5 has 300 x 450 pixels but is still painted as 200 x 300.
            m_background.setDevicePixelRatio(ratio);
            // A new QImage has undefined contents, and the corners outside the rounded shape are
            // never painted.
            m_background.fill(Qt::transparent);
            const QPainterPath shape = roundedRectPath(rect(), m_radius);
            const QSize side(missingSymbolSide, missingSymbolSide);
            const QImage symbol = missing ? photoSymbol(side, ratio, Qt::white) : QImage();
            const QRectF symbolArea(QPointF(rect().center()) - QPointF(side.width() / 2.0, side.height() / 2.0),
                                    QSizeF(side));
            const QColor placeholder = placeholderColor(this);
            // In the engine's pool, where the antialiased edge blends in place (see RasterBands.h).
            RasterBands::inRasterPool([&] {
                QPainter p(&m_background);
                p.setRenderHint(QPainter::Antialiasing);
                if (missing) {
                    QLinearGradient fade = LinearGradient::appGrayFade();
                    // Stretches the gradient over the shape, whatever its size.
                    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
                    p.fillPath(shape, fade);
                    // Set after the fill, so it fades the symbol and not the grey behind it.
                    p.setOpacity(missingSymbolOpacity);
                    p.drawImage(symbolArea, symbol);
                } else {
                    // Under the picture: the window colour until it has arrived (and for good if it cannot).
                    p.fillPath(shape, placeholder);
                }
            });
        }
    }
    if (!m_background.isNull()) {
        QPainter p(this);
        RasterBands::drawImage(p, QPoint(0, 0), m_background);
    }
}

// The image view of a thumbnail, which also draws the ring. That has to happen in this child,
// since anything its parent paints lies beneath it.
class SmallRoundImage::Picture : public RemoteImageView
{
public:
    explicit Picture(SmallRoundImage *owner) : RemoteImageView(owner), m_owner(owner)
    {
        setContentMode(ContentMode::Fill);
        setPlaceholderSymbol(QString());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Without an address, just the symbol is drawn. Otherwise the layers go from bottom to top:
    // the disc while the picture is not loaded, then the picture, then the ring, which is
    // therefore there during loading and after a failure too.
    void paintEvent(QPaintEvent *event) override
    {
        // The symbol, the disc and the ring are drawn once per size and colours and copied: an
        // antialiased circle goes to Qt's pool at every drawing (see RasterBands.h).
        const qreal ratio = devicePixelRatioF();
        const QRectF circle = rect();
        // Opens and closes a painter of its own for each layer. Qt allows one active painter per
        // widget, and the base class paints between two of these calls. The key must name the
        // colours, as size and ratio are passed separately.
        const auto copy = [&](const QString &key, const std::function<void(QPainter &)> &draw) {
            QPainter p(this);
            RasterBands::drawPicture(p, key, size(), ratio, [&](QPainter &q) {
                q.setRenderHint(QPainter::Antialiasing);
                draw(q);
            });
        };
        if (!m_owner->m_url) {
            const QColor tint = Color::appGray158();
            copy(QStringLiteral("round symbol ") + tint.name(QColor::HexArgb), [&](QPainter &q) {
                QPainterPath clip;
                clip.addEllipse(circle);
                q.setClipPath(clip);
                q.drawImage(circle, photoSymbol(size(), ratio, tint));
            });
            return;
        }
        if (state() != State::Loaded) {
            const QColor fill = placeholderColor(this);
            copy(QStringLiteral("round disc ") + fill.name(QColor::HexArgb), [&](QPainter &q) {
                q.setPen(Qt::NoPen);
                q.setBrush(fill);
                q.drawEllipse(circle);
            });
        }
        RemoteImageView::paintEvent(event);
        const qreal w = m_owner->m_borderWidth;
        // Width and colour stops are in the key because thumbnails of one size can have different
        // rings, like the portrait and template pair of a task.
        copy(QStringLiteral("round ring %1").arg(w) + RasterBands::keyOf(m_owner->m_border.stops()), [&](QPainter &q) {
            // A pen straddles its path, so the path moves in by half the width. For a disc of 80
            // and a width of 2.5 the circle is 77.5 across and the ring ends exactly at the disc's
            // edge instead of being cut by it.
            const QRectF path = circle.adjusted(w / 2, w / 2, -w / 2, -w / 2);
            // The given border supplies just its colour stops; the direction is set here, from
            // left to right across the disc.
            QLinearGradient stroke(path.topLeft(), path.topRight());
            stroke.setStops(m_owner->m_border.stops());
            q.setPen(QPen(QBrush(stroke), w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            q.setBrush(Qt::NoBrush);
            q.drawEllipse(path);
        });
    }

private:
    SmallRoundImage *m_owner;
};

// Half the length as corner radius turns both picture and shadow into circles. The widget's size
// is fixed at the disc plus the shadow's room on each side.
SmallRoundImage::SmallRoundImage(qreal length, const QLinearGradient &border, qreal borderWidth, QWidget *parent)
    : QWidget(parent),
      m_length(length),
      m_border(border),
      m_borderWidth(borderWidth),
      m_shadow(kShadowGrey, 8, QPointF(0, 0), length / 2),
      m_picture(new Picture(this)),
      m_spinner(new ActivityIndicator(16, this))
{
    m_picture->setCornerRadius(length / 2);
    m_picture->setGeometry(circleRect());
    placeSpinner(m_spinner, circleRect(), 20);
    m_spinner->hide();
    setFixedSize(sizeHint());
    // Also tied to urlChanged, so an address set directly through imageView() updates the spinner.
    // The spinner additionally needs m_url, which setImageURL() alone sets.
    const auto sync = [this] {
        m_spinner->setVisible(m_url && m_picture->state() == RemoteImageView::State::Loading);
        update();
    };
    connect(m_picture, &RemoteImageView::loaded, this, sync);
    connect(m_picture, &RemoteImageView::failed, this, sync);
    connect(m_picture, &RemoteImageView::urlChanged, this, sync);
}

// The disc lies shadowMargin in from the left and top, matching the room that sizeHint() adds on
// both sides.
QRect SmallRoundImage::circleRect() const
{
    const int side = qRound(m_length);
    return QRect(shadowMargin, shadowMargin, side, side);
}

RemoteImageView *SmallRoundImage::imageView() const { return m_picture; }

QSize SmallRoundImage::sizeHint() const
{
    const int side = qRound(m_length) + 2 * shadowMargin;
    return QSize(side, side);
}

void SmallRoundImage::setImageURL(const std::optional<QUrl> &url)
{
    if (url == m_url)
        return;
    m_url = url;
    if (url)
        m_picture->setUrl(*url);
    else
        m_picture->clear();
    // Read after the address has been handed over, since the image view's state before that
    // belongs to the old picture.
    m_spinner->setVisible(url && m_picture->state() == RemoteImageView::State::Loading);
    update();
    // The shadow is painted here and the symbol or ring in the child; both depend on m_url, so
    // both are repainted.
    m_picture->update();
}

bool SmallRoundImage::showsPicture() const { return m_url && m_picture->state() == RemoteImageView::State::Loaded; }

void SmallRoundImage::paintEvent(QPaintEvent *)
{
    if (!m_url)
        return; // the bare symbol has no shadow
    QPainter p(this);
    m_shadow.paint(p, circleRect(), devicePixelRatioF());
}
