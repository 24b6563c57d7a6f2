#include "app/shell/AirplaneLoadingView.h"

#include "UIKit/ActivityIndicator.h"
#include "app/shell/GlobalKeys.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kCornerRadius = 20;
} // namespace

AirplaneLoadingView::AirplaneLoadingView(QWidget *host, GlobalKeys &keys) : FadingOverlay(host, layer)
{
    setObjectName(QStringLiteral("AirplaneLoadingView"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new ActivityIndicator(48, this), 0, Qt::AlignCenter);
    connect(&keys, &GlobalKeys::showAirplaneLoadingViewChanged, this, [this](bool shown) { setShown(shown); });
    setShown(keys.showAirplaneLoadingView());
}

QRect AirplaneLoadingView::placement(const QSize &hostSize) const
{
    return QRect((hostSize.width() - side) / 2, (hostSize.height() - side) / 2, side, side);
}

void AirplaneLoadingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    p.fillPath(card, fill);
}
