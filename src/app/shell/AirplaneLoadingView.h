#pragma once

#include "app/shell/FadingOverlay.h"

class GlobalKeys;

// The window's loading layer: a 150-point spinner card in the middle of the window, shown while
// GlobalKeys::showAirplaneLoadingView, above the toasts and the upload layer.
class AirplaneLoadingView : public FadingOverlay
{
    Q_OBJECT
public:
    AirplaneLoadingView(QWidget *host, GlobalKeys &keys);

    static constexpr int layer = 300;
    static constexpr int side = 150;

protected:
    QRect placement(const QSize &hostSize) const override;
    void paintEvent(QPaintEvent *event) override;
};
