#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A layer over its host that fades in and out (0.3 s, ease in and out). It follows the host's
// size; while hidden it takes no clicks.
class FadingOverlay : public QWidget
{
    Q_OBJECT
public:
    // `layer` orders it among the host's overlay layers (see OverlayLayer).
    FadingOverlay(QWidget *host, int layer);

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    static constexpr int fadeMs = 300;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Where the layer sits inside its host; the whole host by default.
    virtual QRect placement(const QSize &hostSize) const;

    void place();
    // For a layer that only paints itself: it draws at fadeOpacity() in its own paint, so a frame
    // of the fade paints it once instead of into a picture of the whole layer first.
    void paintFadeItself();
    // For a layer whose look does not matter once it is going: the fade-out blends the one picture
    // of it taken at its first frame, instead of drawing the layer and its children again each frame.
    void holdPictureWhileFadingOut();
    qreal fadeOpacity() const { return m_opacity; }

private:
    class Effect;
    void setOpacity(qreal opacity);
    void settle();

    QPointer<QWidget> m_host;
    Effect *m_effect;
    QVariantAnimation *m_fade;
    bool m_shown = false;
    bool m_holdsPicture = false;
    qreal m_opacity = 0;
};

// A fading layer that dims its whole host in black at `opacity`.
class DimmingOverlay : public FadingOverlay
{
    Q_OBJECT
public:
    DimmingOverlay(QWidget *host, int layer, qreal opacity) : FadingOverlay(host, layer), m_opacity(opacity)
    {
        paintFadeItself();
    }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
};
