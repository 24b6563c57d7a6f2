#include "app/shell/FadingOverlay.h"

#include "AppBasic/RasterBands.h"
#include "overlay/OverlayContainer.h"
#include "platform/Prefault.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

// The fade of a layer with children: a picture of the layer blended at the fade's opacity, in bands
// (see RasterBands.h), since a layer may cover the whole window and every frame blends all of it.
// While it holds its picture, the frames blend the one it took first; else each frame takes it anew
// into the same picture.
class FadingOverlay::Effect : public QGraphicsOpacityEffect
{
public:
    explicit Effect(QWidget *layer) : QGraphicsOpacityEffect(layer), m_layer(layer) { }

    void setHolding(bool holding)
    {
        m_holding = holding;
        m_taken = false;
    }

    // A fade starts: its first frame finds the picture it draws into made and mapped in.
    void preparePicture()
    {
        if (ensureCanvas((QSizeF(m_layer->size()) * m_layer->devicePixelRatioF()).toSize(), m_layer->devicePixelRatioF()))
            prefaultPages(m_canvas.constBits(), m_canvas.sizeInBytes());
    }

    // The fade is over: nothing is held, and the picture it drew into goes until the next fade.
    void releasePicture()
    {
        setHolding(false);
        m_canvas = {};
    }

protected:
    void draw(QPainter *painter) override
    {
        const qreal shown = opacity();
        if (qFuzzyIsNull(shown))
            return;
        if (qFuzzyCompare(shown, 1.0) && !m_holding) {
            drawSource(painter);
            return;
        }
        if (!m_taken) {
            if (!takeLayerPicture(*painter, &m_offset))
                return;
            m_taken = m_holding;
        }
        painter->save();
        painter->setOpacity(shown);
        painter->setWorldTransform(QTransform());
        RasterBands::drawImage(*painter, m_offset, m_canvas);
        painter->restore();
    }

private:
    // What sourcePixmap() draws, into the canvas, in device pixels with its top left at `offset`.
    // Qt's effect source also puts each such picture, most often a whole window's, into the pixmap
    // cache, never to find it there again: it pushes the cache's icons and pictures out, and it
    // lives on until the layer next changes, when freeing it holds up whatever turn that falls in.
    // The frames of one fade draw into the same picture: a new one the size of a window is a few
    // thousand pages the kernel must map and clear, at every frame.
    bool takeLayerPicture(const QPainter &painter, QPoint *offset)
    {
        const QRect area = painter.worldTransform().mapRect(QRectF(m_layer->rect())).toAlignedRect();
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
        if (!ensureCanvas((QSizeF(area.size()) * ratio).toSize(), ratio))
            return false;
        m_canvas.fill(Qt::transparent);
        // Asked inside the effect's own drawing, the layer draws itself and its children as usual.
        m_layer->render(&m_canvas, painter.worldTransform().map(QPoint()) - area.topLeft(), QRegion(), QWidget::DrawChildren);
        *offset = area.topLeft();
        return true;
    }

    // Whether the picture to draw into is there, made anew when the layer's size or ratio changed.
    bool ensureCanvas(const QSize &pixels, qreal ratio)
    {
        if (m_canvas.size() != pixels || !qFuzzyCompare(m_canvas.devicePixelRatio(), ratio)) {
            m_canvas = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_canvas.setDevicePixelRatio(ratio);
        }
        return !m_canvas.isNull();
    }

    QWidget *m_layer;
    bool m_holding = false;
    bool m_taken = false; // the canvas holds the picture this fade blends
    QPoint m_offset;
    QImage m_canvas;
};

FadingOverlay::FadingOverlay(QWidget *host, int layer) : QWidget(host), m_host(host)
{
    m_effect = new Effect(this);
    m_effect->setOpacity(0);
    setGraphicsEffect(m_effect);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOpacity(v.toReal()); });
    connect(m_fade, &QVariantAnimation::finished, this, &FadingOverlay::settle);
    hide();
    host->installEventFilter(this);
    OverlayLayer::setLayer(this, layer);
    place();
}

void FadingOverlay::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    m_fade->stop();
    // Before the window is on screen there is nothing to fade from: the layer is in place, or
    // gone, from the window's first frame, and that frame draws it once rather than into a
    // picture of it at each step of a fade no one sees whole.
    const bool fades = window()->isVisible();
    if (shown) {
        place();
        show();
        raise();
        OverlayLayer::restack(parentWidget());
    }
    if (!fades) {
        setOpacity(shown ? 1.0 : 0.0);
        settle();
        return;
    }
    if (m_effect) {
        m_effect->setHolding(m_holdsPicture && !shown);
        m_effect->preparePicture();
    }
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

// The fade is over, or there was none: no picture is held any more, and a layer put away is hidden.
void FadingOverlay::settle()
{
    if (m_effect)
        m_effect->releasePicture();
    if (!m_shown)
        hide();
}

void FadingOverlay::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    if (m_effect)
        m_effect->setOpacity(m_opacity);
    else
        update();
}

bool FadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void FadingOverlay::holdPictureWhileFadingOut()
{
    m_holdsPicture = true;
}

void FadingOverlay::paintFadeItself()
{
    setGraphicsEffect(nullptr); // deletes it
    m_effect = nullptr;
}

QRect FadingOverlay::placement(const QSize &hostSize) const
{
    return QRect(QPoint(0, 0), hostSize);
}

void FadingOverlay::place()
{
    if (!m_host)
        return;
    const QRect placed = placement(m_host->size());
    // A picture of the layer at another size or place would be blended in the wrong spot.
    if (m_effect && placed != geometry())
        m_effect->setHolding(m_holdsPicture && !m_shown && m_fade->state() == QAbstractAnimation::Running);
    setGeometry(placed);
}

void DimmingOverlay::paintEvent(QPaintEvent *event)
{
    QColor black(Qt::black);
    black.setAlphaF(m_opacity * fadeOpacity());
    QPainter p(this);
    RasterBands::fillRect(p, event->rect(), black);
}
