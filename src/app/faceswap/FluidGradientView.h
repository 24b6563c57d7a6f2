#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QWidget>

#include <vector>

// Slowly moving soft colour blobs, behind the status bars and the detail pages. The blobs are
// worked out in a small picture and enlarged smoothly when painted, which is both the blur and
// what keeps a frame cheap. With a speed above 0 the view moves on a clock shared by every
// gradient, and only while it is visible; at speed 0 it draws one still frame.
class FluidGradientView : public QWidget
{
    Q_OBJECT
public:
    // The colours used once the view is first shown (it starts with none, as a fresh view does).
    explicit FluidGradientView(QList<QColor> colorPool = {}, qreal speed = 1.0, QWidget *parent = nullptr);

    void setColorPool(const QList<QColor> &pool);
    QList<QColor> colorPool() const { return m_pool; }
    QList<QColor> colors() const { return m_colors; }
    QList<QColor> highlights() const { return m_highlights; }

    void setSpeed(qreal speed);
    qreal speed() const { return m_speed; }
    // How often a moving gradient is redrawn (a big background needs fewer frames than a bar).
    void setFrameInterval(int milliseconds);
    // Paint the blobs this many times larger than the view, about its centre.
    void setScale(qreal scale);

    // Whether the view is now moving (speed above 0, shown, colours set).
    bool isAnimating() const { return m_animating; }

    static constexpr int defaultFrameMs = 40;
    // A whole page's background moves slowly and repaints everything over it: ten frames will do.
    static constexpr int backgroundFrameMs = 100;
    static constexpr qreal blur = 0.75;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // For a view that paints itself through framePixels(): it then covers only what its mask lets
    // through, and what lies behind it is painted as well.
    void setMasked();
    // The current frame at the view's pixel size, its alpha taken from `mask` (an 8-bit alpha
    // picture of that size), premultiplied. Enlarged here, not by the painter, so a frame costs
    // one plain copy to the screen.
    const QImage &framePixels(const QImage &mask);

private:
    struct Sample
    {
        int lower;
        int upper;
        uint weight; // of `upper`, out of 256
    };

    void followClock();
    void followOpacity();
    void advance();
    const QImage &frame();
    // Where screen pixel i of n falls among `cells`.
    Sample sampleAt(int i, int n, int cells) const;
    // The frame's rows widened to the view's pixel width, for a view of `pixels`.
    void widen(QSize pixels);
    // Screen row y, columns [left, right), of the widened frame; with `alpha` (the mask's row)
    // premultiplied by it.
    void mixRow(quint32 *out, int y, int left, int right, const uchar *alpha) const;

    QList<QColor> m_pool;
    QList<QColor> m_colors;
    QList<QColor> m_highlights;
    qreal m_speed;
    qreal m_scale = 1.0;
    int m_frameMs = defaultFrameMs;
    qreal m_time = 0;
    bool m_animating = false;
    bool m_onScreen = false;
    bool m_masked = false;
    QElapsedTimer m_sinceTick;
    QImage m_frame;
    bool m_frameStale = true;
    std::vector<quint32> m_wide;
    QSize m_wideFor;
    bool m_wideStale = true;
    QImage m_pixels;
    bool m_pixelsStale = true;
};
