#include "UIKit/RemoteImageView.h"

#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "platform/ImageCanvas.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

// One clock drives every fade-in. When many pictures of one container fade at once (a grid
// filling up), the part of the container they cover is repainted once per frame instead of each
// picture on its own, which keeps a frame cheap however many cells there are.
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
        QHash<QWidget *, QList<RemoteImageView *>> byParent;
        for (auto it = m_fading.begin(); it != m_fading.end();) {
            RemoteImageView *view = it.key();
            const qreal t = view->m_fadeMs > 0 ? qreal(now - it.value()) / view->m_fadeMs : 1.0;
            view->m_opacity = std::clamp(t, 0.0, 1.0);
            byParent[view->parentWidget()].append(view);
            if (t >= 1.0)
                it = m_fading.erase(it);
            else
                ++it;
        }
        for (auto it = byParent.cbegin(); it != byParent.cend(); ++it) {
            if (it.key() && it->size() > 24) {
                // One rectangle around the fading cells (a band of a grid filling in order).
                QRect band;
                for (RemoteImageView *view : *it)
                    band |= view->geometry();
                it.key()->update(band);
            } else {
                for (RemoteImageView *view : *it)
                    view->update();
            }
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
    m_display = QPixmap();
    m_opacity = 1.0;
    FadeClock::shared().stop(this);
    m_error.clear();
    m_requestedPoints = QSize();
    m_state = url.isEmpty() ? State::Empty : State::Loading;
    update();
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
        m_display = QPixmap();
        m_state = State::Loaded;
        m_opacity = 1.0;
        update();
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
                update();
                Q_EMIT failed(result.error);
            }
            return;
        }
        const bool first = m_image.isNull();
        m_image = result.image;
        m_display = QPixmap();
        m_state = State::Loaded;
        if (first && m_fadeMs > 0 && !result.fromMemoryCache && isVisible())
            FadeClock::shared().start(this);
        else
            m_opacity = 1.0;
        update();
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
    m_display = QPixmap();
    m_requestedPoints = QSize();
    cancelRequest();
    request();
    update();
}

void RemoteImageView::setFadeDuration(int milliseconds) { m_fadeMs = qMax(0, milliseconds); }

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

const QPixmap &RemoteImageView::displayPixmap()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (!m_display.isNull() && m_display.size() == pixels)
        return m_display;
    if (m_image.size() == pixels) {
        // Already fitted and rounded by the loader.
        m_display = QPixmap::fromImage(m_image);
        m_display.setDevicePixelRatio(ratio);
        return m_display;
    }
    // Fit or fill, crop and round once per picture and size, so painting is one blit.
    const QImage canvas = imageOnCanvas(m_image, pixels,
                                        m_mode == ContentMode::Fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio,
                                        m_radius * ratio);
    m_display = QPixmap::fromImage(canvas);
    m_display.setDevicePixelRatio(ratio);
    return m_display;
}

namespace {

// Placeholders of one look are drawn once and shared: a grid of hundreds of cells that opens
// would otherwise draw the same symbol for every cell within its first frame.
QPixmap sharedPlaceholder(QSize pixels, qreal ratio, qreal radius, const QColor &background, const QString &symbolName,
                          const QColor &tint)
{
    constexpr int kLooks = 32; // a few sizes and tints per screen; forgotten wholesale when more
    static QHash<QString, QPixmap> looks;
    const QString key = QStringLiteral("%1x%2@%3 r%4 %5 %6 %7")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(radius)
                            .arg(background.isValid() ? background.rgba() : 0u)
                            .arg(symbolName)
                            .arg(tint.rgba());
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
        p.drawPixmap(0, 0, placeholderPixmap());
        return;
    }
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, displayPixmap());
}
