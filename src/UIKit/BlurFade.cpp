/*
 * Blurs widgets and animates them in and out. A transition does not animate the widget itself: it
 * grabs a picture of it, hides it, and lets an overlay in the same parent draw that picture with
 * changing opacity, blur and scale, then sets the widget's final visibility and removes the
 * overlay. The image blur serves both these pictures and the edge band, which grabs the top of a
 * viewport when it repaints. A lasting blur of a live widget goes through Qt's graphics effect
 * instead.
 */
#include "UIKit/BlurFade.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// Averages along rows, then columns, three times over; a running sum keeps the work per pixel
// independent of the radius. The radius is in image pixels, so callers multiply by the device
// pixel ratio. Radius 50 gives r = 17, a window of 35 pixels; below 1.5 the source comes back
// unchanged.
QImage blurredImage(const QImage &source, qreal radius)
{
    const int r = int(std::round(radius / 3.0)); // three box passes come close to a Gaussian of that radius
    if (r < 1 || source.isNull())
        return source;
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    std::vector<quint32> line(size_t(std::max(w, h)));
    const auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, count = horizontal ? h : w;
        for (int k = 0; k < count; ++k) {
            const auto at = [&](int i) -> quint32 & {
                return horizontal ? reinterpret_cast<quint32 *>(img.scanLine(k))[i]
                                  : reinterpret_cast<quint32 *>(img.scanLine(i))[k];
            };
            for (int i = 0; i < n; ++i)
                line[size_t(i)] = at(i);
            for (int c = 0; c < 4; ++c) {
                const int shift = c * 8;
                long sum = 0;
                // The window at pixel 0; places outside the line repeat its edge pixel, so the
                // borders do not darken.
                for (int i = -r; i <= r; ++i)
                    sum += (line[size_t(std::clamp(i, 0, n - 1))] >> shift) & 0xFF;
                for (int i = 0; i < n; ++i) {
                    quint32 &px = at(i);
                    px = (px & ~(0xFFu << shift)) | (quint32(sum / (2 * r + 1)) << shift);
                    // Slides the window using the copy in `line`, since the pixels behind are
                    // already overwritten: with r = 1 and values 10, 20, 30, 40 the sum goes from
                    // 40 to 40 + 30 - 10 = 60.
                    sum += (line[size_t(std::min(i + r + 1, n - 1))] >> shift) & 0xFF;
                    sum -= (line[size_t(std::max(i - r, 0))] >> shift) & 0xFF;
                }
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return img;
}

namespace {

// Draws the widget's snapshot over it while an effect runs; the widget itself waits hidden with
// its place kept.
class SnapshotOverlay : public QWidget
{
public:
    SnapshotOverlay(QWidget *target, qreal blur, qreal scale)
        : QWidget(target->parentWidget()), m_target(target), m_scale(scale)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("tovix-transition-overlay"));
        m_sharp = target->grab().toImage();
        // The radius is in logical pixels, the snapshot in device pixels. Without blur the image
        // stays null, which paintEvent() takes as a plain fade.
        m_blurred = blur > 0 ? blurredImage(m_sharp, blur * m_sharp.devicePixelRatio()) : QImage();
        m_blurred.setDevicePixelRatio(m_sharp.devicePixelRatio());
        // Room for the larger scale.
        const QRect g = target->geometry();
        const int dx = int(g.width() * (scale - 1) / 2) + 2, dy = int(g.height() * (scale - 1) / 2) + 2;
        setGeometry(g.adjusted(-dx, -dy, dx, dy));
        raise();
        show();
    }

    // 0 = the effect's active end (blurred, transparent, scaled), 1 = the widget as it is.
    void setProgress(qreal p)
    {
        m_progress = p;
        update();
    }

    QPointer<QWidget> target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal s = 1 + (m_scale - 1) * (1 - m_progress);
        const QSizeF size = m_sharp.deviceIndependentSize() * s;
        const QRectF box(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        // With blur the sharp picture weighs p² and the blurred one p(1 - p), which add up to p:
        // at 0.5, 0.25 each.
        p.setOpacity(m_blurred.isNull() ? m_progress : m_progress * m_progress);
        p.drawImage(box, m_sharp);
        if (!m_blurred.isNull()) {
            // The blur weighs 1 at the active end and 0 at rest, under the overall opacity.
            p.setOpacity(std::clamp(1 - m_progress, 0.0, 1.0) * m_progress);
            p.drawImage(box, m_blurred);
        }
    }

private:
    QPointer<QWidget> m_target;
    QImage m_sharp, m_blurred;
    qreal m_scale;
    qreal m_progress = 0;
};

// Shared by the transitions below. A null widget returns without calling `done`; a widget with no
// parent to hold the overlay, or a duration of 0 or less, switches at once and calls it before
// returning. If the parent is destroyed midway, the overlay and animation go with it and `done` is
// not called.
void run(QWidget *widget, bool appearing, qreal blur, qreal scale, int ms, std::function<void()> done)
{
    if (!widget)
        return;
    if (!widget->parentWidget() || ms <= 0) {
        widget->setVisible(appearing);
        if (done)
            done();
        return;
    }
    QSizePolicy policy = widget->sizePolicy();
    // Keeps the layout from closing the gap while the widget is hidden; the policy is not reset
    // here, so a faded-out widget still holds its place.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    // Shown before the snapshot so that Qt lays it out and the picture has its real size.
    if (appearing)
        widget->show();
    auto *overlay = new SnapshotOverlay(widget, blur, scale);
    widget->hide();
    auto *animation = new QVariantAnimation(overlay);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(appearing ? 0.0 : 1.0);
    animation->setEndValue(appearing ? 1.0 : 0.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant &v) { overlay->setProgress(v.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, overlay, [overlay, appearing, done] {
        if (QWidget *t = overlay->target())
            t->setVisible(appearing);
        // Deferred, because the animation now emitting this signal is a child of the overlay.
        overlay->deleteLater();
        if (done)
            done();
    });
    overlay->setProgress(appearing ? 0.0 : 1.0);
    animation->start();
}

} // namespace

namespace KitTransition {

void blurFadeIn(QWidget *w, int ms) { run(w, true, 50, 1.0, ms, {}); }
void blurFadeOut(QWidget *w, std::function<void()> done, int ms) { run(w, false, 50, 1.0, ms, std::move(done)); }
void fadeIn(QWidget *w, int ms) { run(w, true, 0, 1.0, ms, {}); }
void fadeOut(QWidget *w, std::function<void()> done, int ms) { run(w, false, 0, 1.0, ms, std::move(done)); }
void blurScaleIn(QWidget *w, qreal intensity, qreal scale, int ms) { run(w, true, intensity, scale, ms, {}); }
void blurScaleOut(QWidget *w, std::function<void()> done, qreal intensity, qreal scale, int ms)
{
    run(w, false, intensity, scale, ms, std::move(done));
}

// Recognises a running transition by an overlay beside the widget that targets it. The overlay's
// deletion is deferred, so this is still true inside the `done` of an animated run.
bool isAnimating(const QWidget *widget)
{
    if (!widget || !widget->parentWidget())
        return false;
    const auto children = widget->parentWidget()->findChildren<QWidget *>(QStringLiteral("tovix-transition-overlay"),
                                                                           Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        auto *overlay = dynamic_cast<SnapshotOverlay *>(child);
        if (overlay && overlay->target() == widget)
            return true;
    }
    return false;
}

} // namespace KitTransition

void setBlurred(QWidget *widget, bool blurred)
{
    auto *effect = qobject_cast<QGraphicsBlurEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsBlurEffect(widget);
        effect->setBlurRadius(0);
        widget->setGraphicsEffect(effect);
    }
    auto *animation = new QPropertyAnimation(effect, "blurRadius", effect);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // No start value is set, so it runs on from the current radius and a reversal midway does not
    // jump.
    animation->setEndValue(blurred ? 20.0 : 0.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// One step for each 4 units of length, held between 1 and 10: 30 gives 7, 2 gives 1, 100 gives 10.
// Non-finite lengths are handled first, as converting NaN to int is undefined.
int magicEdgeSteps(double progressiveBlurLength)
{
    if (!std::isfinite(progressiveBlurLength))
        return progressiveBlurLength > 0 ? 10 : 1;
    const double quarter = std::trunc(progressiveBlurLength * 0.25);
    return int(std::clamp(quarter, 1.0, 10.0));
}

// Becomes a sibling of the viewport where that has a parent, so grabbing the viewport does not
// take in the band itself.
MagicEdge::MagicEdge(QWidget *viewport, qreal blurRadius, qreal fullBlurLength, qreal progressiveBlurLength)
    : QWidget(viewport->parentWidget() ? viewport->parentWidget() : viewport),
      m_viewport(viewport),
      m_radius(blurRadius),
      m_full(fullBlurLength),
      m_progressive(progressiveBlurLength),
      m_steps(magicEdgeSteps(progressiveBlurLength))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    viewport->installEventFilter(this);
    const QPoint origin = viewport->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(origin, QSize(viewport->width(), int(std::ceil(m_full + m_progressive)))));
    raise();
}

bool MagicEdge::eventFilter(QObject *watched, QEvent *event)
{
    // The grab in paintEvent() sends the viewport a paint event through this filter; without the
    // flag that would schedule another update, and so another grab, without end.
    if (watched == m_viewport && !m_grabbing) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            const QPoint origin = m_viewport->mapTo(parentWidget(), QPoint(0, 0));
            setGeometry(QRect(origin, QSize(m_viewport->width(), int(std::ceil(m_full + m_progressive)))));
        }
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
    }
    return QWidget::eventFilter(watched, event);
}

void MagicEdge::paintEvent(QPaintEvent *)
{
    // What lies under the band, blurred in steps: full at the top, falling off downwards.
    m_grabbing = true;
    const QImage under = m_viewport->grab(QRect(0, 0, width(), height())).toImage();
    m_grabbing = false;
    const qreal ratio = under.devicePixelRatio();
    QPainter p(this);
    const qreal stepLength = m_progressive / m_steps;
    const QImage full = blurredImage(under, m_radius * ratio);
    p.drawImage(QRectF(0, 0, width(), m_full), full, QRectF(0, 0, width() * ratio, m_full * ratio));
    for (int i = 0; i < m_steps; ++i) {
        // Works from the bottom up: i = 0 is the lowest band, drawn sharp, and the last one starts
        // at m_full. With m_full 20 and 10 steps of 4, the tops run from 56 up to 20. A band is 2
        // taller than its step, and the next one drawn covers the overlap, so no gap shows between
        // them.
        const qreal top = m_full + (m_steps - 1 - i) * stepLength;
        const QImage band = i == 0 ? under : blurredImage(under, stepRadius(i) * ratio);
        p.drawImage(QRectF(0, top, width(), stepLength + 2), band,
                    QRectF(0, top * ratio, width() * ratio, (stepLength + 2) * ratio));
    }
}
