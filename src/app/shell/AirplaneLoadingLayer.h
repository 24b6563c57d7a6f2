#pragma once

#include "app/shell/FadingOverlay.h"

class AirplaneLoadingView;
class GlobalKeys;

// The window's loading layer: the 150-point plane animation on a card in the middle of the window,
// shown while GlobalKeys::showAirplaneLoadingView, above the toasts and the upload layer.
class AirplaneLoadingLayer : public FadingOverlay
{
    Q_OBJECT
public:
    AirplaneLoadingLayer(QWidget *host, GlobalKeys &keys);

    // Null until the window's first frame is out.
    AirplaneLoadingView *animation() const { return m_animation; }

    static constexpr int layer = 300;
    static constexpr int side = 150;

protected:
    QRect placement(const QSize &hostSize) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    AirplaneLoadingView *m_animation = nullptr;
};
