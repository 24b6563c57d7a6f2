#pragma once

#include "app/shell/FadingOverlay.h"

class GlobalKeys;

// The window's upload layer: while a face-swap submission uploads, a dark backdrop with a spinner
// covers the window; a click on the backdrop puts it away (the upload goes on). At rest it lets
// every click through.
class AirplaneUploadingView : public FadingOverlay
{
    Q_OBJECT
public:
    AirplaneUploadingView(QWidget *host, GlobalKeys &keys);

    static constexpr int layer = 200;
    static constexpr qreal backdropOpacity = 0.8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    GlobalKeys &m_keys;
};
