#include "app/shell/AirplaneLoadingLayer.h"

#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/GlobalKeys.h"
#include "AppBasic/AfterFirstPaint.h"
#include "AppBasic/RasterBands.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr qreal kCornerRadius = 20;
} // namespace

AirplaneLoadingLayer::AirplaneLoadingLayer(QWidget *host, GlobalKeys &keys)
    : FadingOverlay(host, layer)
{
    setObjectName(QStringLiteral("AirplaneLoadingLayer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first page brings the layer up with the window, still faded out: the animation is read,
    // and its renderer's threads started, only once the window's first frame is out.
    afterFirstPaint(host->window(), [self = QPointer<AirplaneLoadingLayer>(this), layout] {
        if (!self)
            return;
        self->m_animation = new AirplaneLoadingView(side, self);
        layout->addWidget(self->m_animation, 0, Qt::AlignCenter);
        self->m_animation->show();
    });
    connect(&keys, &GlobalKeys::showAirplaneLoadingViewChanged, this, [this](bool shown) { setShown(shown); });
    setShown(keys.showAirplaneLoadingView());
}

QRect AirplaneLoadingLayer::placement(const QSize &hostSize) const
{
    return QRect((hostSize.width() - side) / 2, (hostSize.height() - side) / 2, side, side);
}

void AirplaneLoadingLayer::paintEvent(QPaintEvent *)
{
    // The animation in the card repaints it at every one of its frames: the rounded card is
    // filled once per colour and copied after.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92f);
    QPainter p(this);
    RasterBands::drawShapesPicture(p, QStringLiteral("loading card r%1 %2").arg(kCornerRadius).arg(fill.name(QColor::HexArgb)), size(),
                                   devicePixelRatioF(), [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        q.fillPath(card, fill);
    });
}
