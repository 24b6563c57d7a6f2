#pragma once

#include "app/shell/Scheduler.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class AirplaneLoadingView;
class FadingOverlay;
class GlobalKeys;
class QPropertyAnimation;

// The window's upload layer. While a face-swap submission uploads (GlobalKeys::uploadingFlag) it
// dims the window in black at 80 %, shows the upload progress panel in the middle and flies the
// paper plane to a point 150 above the middle; a click on the dark backdrop turns the flag off (the
// upload goes on). When the flag drops, the backdrop and panel fade and the plane flies off past
// the top-right corner; half a second later it is parked out of sight at the lower left, ready for
// the next upload. At rest the layer is hidden and the plane stands still.
class AirplaneUploadingView : public QWidget
{
    Q_OBJECT
public:
    // `panel` builds the upload progress panel (the face-swap screen's) afresh for each upload, so
    // it shows that upload's pictures; without one the layer shows the backdrop and the plane only.
    using PanelBuilder = std::function<QWidget *(QWidget *parent)>;
    AirplaneUploadingView(QWidget *host, GlobalKeys &keys, const PanelBuilder &panel = {},
                          Scheduler scheduler = mainQueueScheduler());

    // Where the plane's centre goes in an area of `size`: 150 above the middle while uploading,
    // beyond the top-right corner while it leaves, beyond the left edge, low, at rest.
    static QPointF planeCenter(QSizeF size, bool uploading, bool needFly);

    // True from the moment the flag turns on until 0.5 s after it turns off (never cancelled, so
    // an upload restarted within that time loses it early).
    bool needFly() const { return m_needFly; }
    // The centre the plane is at or flying to.
    QPointF planeTarget() const;
    // The plane, made at the first upload or the first ask: reading its animation is work the
    // window's start does not need.
    AirplaneLoadingView *plane();
    // This upload's panel (null at rest).
    QWidget *panel() const { return m_panel; }

    static constexpr int layer = 200;
    static constexpr qreal backdropOpacity = 0.8;
    static constexpr int planeHeight = 150;
    static constexpr int panelHeight = 200;
    static constexpr int panelPadding = 16;
    static constexpr double resetDelay = 0.5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void uploadingChanged(bool uploading);
    void resetFlight();
    // Puts the plane on its place for the current state: flown there (the spring) or at once.
    void placePlane(bool animated);
    QPoint planeTopLeft(QPointF center) const;

    GlobalKeys &m_keys;
    Scheduler m_schedule;
    PanelBuilder m_buildPanel;
    FadingOverlay *m_backdrop;
    FadingOverlay *m_panelLayer;
    QPointer<QWidget> m_panel;
    AirplaneLoadingView *m_plane = nullptr;
    QPropertyAnimation *m_flight = nullptr;
    bool m_uploading = false;
    bool m_needFly = false;
};
