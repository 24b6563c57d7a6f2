#include "UIKit/RemoteImageView.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/RepaintBatch.h"
#include "platform/ImageCanvas.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

// One clock drives every fade-in. When many pictures of one container fade at once (a grid
// filling up), their repaints go to the container as a few merged rectangles per frame, which
// keeps a frame cheap however many cells there are.
class RemoteImageView::FadeClock
{
public:
    static FadeClock &shared()
    {
        static FadeClock clock;
        return clock;
    }

    void start(RemoteImageView *view)
    {
        m_fading.insert(view, m_clock.elapsed());
        view->m_opacity = 0.0;
        if (!m_timer.isActive())
            m_timer.start();
    }
    void stop(RemoteImageView *view) { m_fading.remove(view); }

private:
    FadeClock()
    {
        m_clock.start();
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void tick()
    {
        const qint64 now = m_clock.elapsed();
        for (auto it = m_fading.begin(); it != m_fading.end();) {
            RemoteImageView *view = it.key();
            const qreal t = view->m_fadeMs > 0 ? qreal(now - it.value()) / view->m_fadeMs : 1.0;
            view->m_opacity = std::clamp(t, 0.0, 1.0);
            RepaintBatch::shared().add(view);
            if (t >= 1.0)
                it = m_fading.erase(it);
            else
                ++it;
        }
        if (m_fading.isEmpty())
            m_timer.stop();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    QHash<RemoteImageView *, qint64> m_fading;
};

RemoteImageView::RemoteImageView(QWidget *parent) : QWidget(parent) {}

RemoteImageView::~RemoteImageView()
{
    FadeClock::shared().stop(this);
    RepaintBatch::shared().remove(this);
    cancelRequest();
}

ImageLoader &RemoteImageView::loader() const { return m_loader ? *m_loader : ImageLoader::shared(); }

void RemoteImageView::setLoader(ImageLoader *loader)
{
    cancelRequest();
    m_loader = loader;
    request();
}

void RemoteImageView::setUrl(const QUrl &url) { setSource(url, false); }
void RemoteImageView::setPickedFile(const QString &path) { setSource(QUrl::fromLocalFile(path), true); }
void RemoteImageView::clear() { setSource(QUrl(), false); }

void RemoteImageView::setSource(const QUrl &url, bool pickedFile)
{
    if (url == m_url && pickedFile == m_pickedFile && m_state != State::Failed)
        return;
    cancelRequest();
    m_url = url;
    m_pickedFile = pickedFile;
    m_image = QImage();
    m_display = QImage();
    m_opacity = 1.0;
    FadeClock::shared().stop(this);
    m_error.clear();
    m_requestedPoints = QSize();
    m_state = url.isEmpty() ? State::Empty : State::Loading;
    updateSoon();
    request();
    Q_EMIT urlChanged(url);
}

void RemoteImageView::cancelRequest()
{
    if (m_ticket) {
        const auto t = m_ticket;
        m_ticket = 0;
        loader().cancel(t);
    }
}

void RemoteImageView::request()
{
    if (m_url.isEmpty() || size().isEmpty() || m_ticket)
        return;
    // A picture at least as large as the widget needs no new request.
    if (!m_image.isNull() && m_requestedPoints.isValid() && m_requestedPoints.width() >= width()
        && m_requestedPoints.height() >= height())
        return;
    ImageRequest req = m_pickedFile ? ImageRequest::pickedFile(m_url.toLocalFile()) : ImageRequest::remote(m_url);
    req.pointSize = size();
    req.devicePixelRatio = devicePixelRatioF();
    req.aspectMode = m_mode == ContentMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    req.canvas = true;
    req.cornerRadius = m_radius;
    m_requestedPoints = size();

    const QImage cached = loader().cachedImage(req);
    if (!cached.isNull()) {
        m_image = cached;
        m_display = QImage();
        m_state = State::Loaded;
        m_opacity = 1.0;
        updateSoon();
        Q_EMIT loaded();
        return;
    }
    m_ticket = loader().load(req, this, [this](const ImageResult &result) {
        // Cancelled or owner gone: this widget is changing its address or being destroyed.
        if (result.status == ImageResult::Status::Cancelled || result.status == ImageResult::Status::OwnerGone)
            return;
        m_ticket = 0;
        if (!result.ok()) {
            // Keep an earlier, smaller picture if there was one.
            if (m_image.isNull()) {
                m_state = State::Failed;
                m_error = result.error;
                updateSoon();
                Q_EMIT failed(result.error);
            }
            return;
        }
        const bool first = m_image.isNull();
        m_image = result.image;
        m_display = QImage();
        m_state = State::Loaded;
        if (first && m_fadeMs > 0 && !result.fromMemoryCache && isVisible())
            FadeClock::shared().start(this);
        else
            m_opacity = 1.0;
        updateSoon();
        Q_EMIT loaded();
    });
}

void RemoteImageView::setPlaceholderSymbol(const QString &symbolName, const QColor &tint)
{
    m_placeholder = symbolName;
    m_placeholderTint = tint;
    m_placeholderCache = QPixmap();
    update();
}

void RemoteImageView::setPlaceholderBackground(const QColor &color)
{
    m_placeholderBackground = color;
    m_placeholderCache = QPixmap();
    update();
}

void RemoteImageView::setContentMode(ContentMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    restyle();
}

void RemoteImageView::setCornerRadius(qreal radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    m_placeholderCache = QPixmap();
    restyle();
}

void RemoteImageView::restyle()
{
    // The loader delivers pictures already cut to shape: ask again for the new one.
    m_display = QImage();
    m_requestedPoints = QSize();
    cancelRequest();
    request();
    update();
}

void RemoteImageView::setFadeDuration(int milliseconds) { m_fadeMs = qMax(0, milliseconds); }

void RemoteImageView::updateSoon() { RepaintBatch::shared().add(this); }

void RemoteImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_requestedPoints.isValid()
        && (m_requestedPoints.width() < width() || m_requestedPoints.height() < height())) {
        // Grown past the requested size: ask again, keeping what is shown until then.
        cancelRequest();
        m_requestedPoints = QSize();
    }
    request();
}

void RemoteImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    request();
}

void RemoteImageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A row scrolled away or closed stops loading; showing it again asks again.
    if (m_ticket && !event->spontaneous()) {
        cancelRequest();
        m_requestedPoints = QSize();
    }
}

const QImage &RemoteImageView::displayImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Usually already fitted and rounded by the loader: painted as it is, without a copy.
    if (m_image.size() == pixels)
        return m_image;
    if (!m_display.isNull() && m_display.size() == pixels)
        return m_display;
    // Fit or fill, crop and round once per picture and size, so painting is one blit.
    m_display = imageOnCanvas(m_image, pixels,
                              m_mode == ContentMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio,
                              m_radius * ratio);
    m_display.setDevicePixelRatio(ratio);
    return m_display;
}

namespace {

// What a placeholder looks like; cells of one grid share one.
struct PlaceholderLook
{
    QSize pixels;
    qreal ratio = 1;
    qreal radius = 0;
    QRgb background = 0;
    QString symbolName;
    QRgb tint = 0;

    bool operator==(const PlaceholderLook &) const = default;
};

size_t qHash(const PlaceholderLook &look, size_t seed = 0)
{
    return qHashMulti(seed, look.pixels.width(), look.pixels.height(), look.ratio, look.radius, look.background,
                      look.symbolName, look.tint);
}

// Placeholders of one look are drawn once and shared: a grid of hundreds of cells that opens
// would otherwise draw the same symbol for every cell within its first frame.
QPixmap sharedPlaceholder(QSize pixels, qreal ratio, qreal radius, const QColor &background, const QString &symbolName,
                          const QColor &tint)
{
    constexpr int kLooks = 32; // a few sizes and tints per screen; forgotten wholesale when more
    static QHash<PlaceholderLook, QPixmap> looks;
    const PlaceholderLook key{pixels, ratio, radius, background.isValid() ? background.rgba() : 0u, symbolName, tint.rgba()};
    if (const auto it = looks.constFind(key); it != looks.cend())
        return *it;
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(QPointF(0, 0), QSizeF(pixels));
        if (radius > 0)
            p.setClipPath(roundedRectPath(bounds, radius * ratio));
        if (background.isValid())
            p.fillRect(bounds, background);
        if (!symbolName.isEmpty()) {
            const qreal side = std::floor(std::min(bounds.width(), bounds.height()) * 0.4);
            const QPointF origin = bounds.center() - QPointF(side / 2, side / 2);
            const QImage symbol = kitIconImage(symbolName, QSize(int(side), int(side)), 1.0, tint);
            if (!symbol.isNull())
                p.drawImage(origin, symbol);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(canvas);
    pixmap.setDevicePixelRatio(ratio);
    if (looks.size() >= kLooks)
        looks.clear();
    looks.insert(key, pixmap);
    return pixmap;
}

} // namespace

const QPixmap &RemoteImageView::placeholderPixmap()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_placeholderCache.isNull() || m_placeholderCache.size() != pixels)
        m_placeholderCache = sharedPlaceholder(pixels, ratio, m_radius, m_placeholderBackground, m_placeholder, m_placeholderTint);
    return m_placeholderCache;
}

void RemoteImageView::paintEvent(QPaintEvent *)
{
    if (size().isEmpty())
        return;
    QPainter p(this);
    // The placeholder goes when the picture arrives; the picture fades in over the background.
    if (m_image.isNull()) {
        RasterBands::drawPixmap(p, QPoint(0, 0), placeholderPixmap());
        return;
    }
    p.setOpacity(m_opacity);
    RasterBands::drawImage(p, QPoint(0, 0), displayImage());
}
