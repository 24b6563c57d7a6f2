#include "app/shell/AirplaneUploadingView.h"

#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/FadingOverlay.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/SpringEasing.h"
#include "overlay/OverlayContainer.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

// The progress panel's place: the whole width less the padding, 200 high, in the middle.
class PanelLayer : public FadingOverlay
{
public:
    explicit PanelLayer(QWidget *host) : FadingOverlay(host, 1)
    {
        // A click on the panel is no click on the backdrop.
        setAttribute(Qt::WA_NoMousePropagation);
        // The upload has ended when the panel goes: its lines no longer move, so the fade-out
        // blends one picture of it instead of drawing its lines and pictures again each frame.
        holdPictureWhileFadingOut();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    QRect placement(const QSize &hostSize) const override
    {
        const int pad = AirplaneUploadingView::panelPadding;
        const int height = AirplaneUploadingView::panelHeight;
        return QRect(pad, (hostSize.height() - height) / 2, qMax(0, hostSize.width() - 2 * pad), height);
    }
};

} // namespace

AirplaneUploadingView::AirplaneUploadingView(QWidget *host, GlobalKeys &keys, const PanelBuilder &panel,
                                             Scheduler scheduler)
    : QWidget(host), m_keys(keys), m_schedule(std::move(scheduler)), m_buildPanel(panel),
      // The backdrop takes no click of its own: its clicks reach this layer, which puts the upload away.
      m_backdrop(new DimmingOverlay(this, 0, backdropOpacity)), m_panelLayer(new PanelLayer(this))
{
    setObjectName(QStringLiteral("AirplaneUploadingView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    host->installEventFilter(this);
    setGeometry(QRect(QPoint(0, 0), host->size()));
    OverlayLayer::setLayer(this, layer);

    connect(&keys, &GlobalKeys::uploadingFlagChanged, this, &AirplaneUploadingView::uploadingChanged);
    if (keys.uploadingFlag())
        uploadingChanged(true);
}

QPointF AirplaneUploadingView::planeCenter(QSizeF size, bool uploading, bool needFly)
{
    const double w = size.width(), h = size.height();
    if (uploading)
        return {w * 0.5, h * 0.5 - planeHeight};
    if (needFly)
        return {w + 50, -150};
    return {-200, h * 0.5 + 450};
}

QPointF AirplaneUploadingView::planeTarget() const
{
    return planeCenter(size(), m_uploading, m_needFly);
}

AirplaneLoadingView *AirplaneUploadingView::plane()
{
    if (m_plane)
        return m_plane;
    m_plane = new AirplaneLoadingView(planeHeight, this);
    m_plane->setAttribute(Qt::WA_TransparentForMouseEvents);
    OverlayLayer::setLayer(m_plane, 2);
    m_flight = new QPropertyAnimation(m_plane, "pos", this);
    m_flight->setDuration(springDurationMs);
    m_flight->setEasingCurve(springEasing());
    connect(m_flight, &QPropertyAnimation::finished, this, [this] {
        if (!m_uploading && !m_needFly)
            m_plane->hide(); // parked: nothing to draw
    });
    // Parked, as a plane at rest is: an upload starting now flies it in from there.
    m_plane->move(planeTopLeft(planeCenter(size(), false, false)));
    m_plane->hide();
    return m_plane;
}

QPoint AirplaneUploadingView::planeTopLeft(QPointF center) const
{
    return (center - QPointF(planeHeight / 2.0, planeHeight / 2.0)).toPoint();
}

void AirplaneUploadingView::uploadingChanged(bool uploading)
{
    if (uploading == m_uploading)
        return; // announced again without a change
    m_uploading = uploading;
    setAttribute(Qt::WA_TransparentForMouseEvents, !uploading);
    if (uploading) {
        m_needFly = true;
        delete m_panel.data(); // the last upload's, still fading
        if (m_buildPanel) {
            m_panel = m_buildPanel(m_panelLayer);
            m_panelLayer->layout()->addWidget(m_panel);
        }
        // The layers are shown before this view when it comes back: each child shown in a shown
        // window asks the display server where the pointer is, and waits for the answer.
        plane()->show();
        m_backdrop->setShown(true);
        m_panelLayer->setShown(true);
        show();
        OverlayLayer::restack(parentWidget());
    } else {
        // Fixed now: the reset lands even when an upload has started again meanwhile.
        QPointer<AirplaneUploadingView> self(this);
        m_schedule(resetDelay, [self] {
            if (self)
                self->resetFlight();
        });
        m_backdrop->setShown(false);
        m_panelLayer->setShown(false);
    }
    placePlane(true);
}

void AirplaneUploadingView::resetFlight()
{
    m_needFly = false;
    if (m_uploading)
        return; // the plane stays in the middle; it goes straight to rest when this upload ends
    placePlane(false);
    if (m_plane)
        m_plane->hide();
    delete m_panel.data();
    hide();
}

void AirplaneUploadingView::placePlane(bool animated)
{
    if (!m_plane)
        return; // none yet: it is made parked, where a plane at rest is
    const QPoint topLeft = planeTopLeft(planeTarget());
    m_flight->stop();
    if (animated && isVisible()) {
        m_flight->setStartValue(m_plane->pos());
        m_flight->setEndValue(topLeft);
        m_flight->start();
    } else {
        m_plane->move(topLeft);
    }
}

bool AirplaneUploadingView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(QRect(QPoint(0, 0), parentWidget()->size()));
        // Follows the new size; a flight under way keeps flying, to the new place.
        if (m_flight && m_flight->state() == QAbstractAnimation::Running)
            m_flight->setEndValue(planeTopLeft(planeTarget()));
        else
            placePlane(false);
    }
    return QWidget::eventFilter(watched, event);
}

void AirplaneUploadingView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_uploading)
        m_keys.setUploadingFlag(false);
}
