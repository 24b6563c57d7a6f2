#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace rlottie {
class Animation;
}

// Plays a bundled Lottie animation (":/animations/<name>.json") with rlottie. Frames are rendered
// on a worker thread, one at a time per widget: when a frame is not ready by the next tick, the
// tick is skipped, so a slow frame drops frames and never stalls the GUI thread. The clock runs
// only while the widget is visible and playing; a hidden widget costs nothing. A name without an
// asset, or an asset rlottie cannot read, draws nothing. GUI thread only.
class LottieWidget : public QWidget
{
    Q_OBJECT
public:
    enum class PlaybackState { playing, paused, stopped };
    Q_ENUM(PlaybackState)
    enum class LoopMode { playOnce, loop };
    Q_ENUM(LoopMode)

    // Loop mode and speed are fixed at creation; the playback state follows setPlaybackState().
    LottieWidget(const QString &name, double animationSpeed, LoopMode loopMode, PlaybackState state,
                 QWidget *parent = nullptr);
    ~LottieWidget() override;

    // Playing resumes from the current frame (re-applying playing changes nothing), paused keeps
    // the frame, stopped goes back to the first frame.
    void setPlaybackState(PlaybackState state);
    PlaybackState playbackState() const { return m_state; }

    QString name() const { return m_name; }
    bool hasAnimation() const { return m_animation != nullptr; }
    int totalFrames() const { return m_totalFrames; }
    // The frame on screen (or on its way there).
    int currentFrame() const { return m_frame; }
    // The clock is running: playing, visible and not at the end of a single play.
    bool isRunning() const { return m_clock.isActive(); }
    // Frames rendered since creation.
    quint64 renderedFrames() const { return m_rendered; }
    QImage frameImage() const { return m_image; }

    // Renders one frame of the animation into a transparent image of `pixels`, on the calling
    // thread. Null when the frame or the size is out of range.
    static QImage renderFrame(rlottie::Animation &animation, int frame, QSize pixels);
    // The asset parsed (cached by name, so each is read once per process); null without one.
    static std::unique_ptr<rlottie::Animation> load(const QString &name);

Q_SIGNALS:
    // A rendered frame has been put on screen.
    void frameShown(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tick();
    void requestFrame(int frame);
    void frameReady();
    void syncClock();
    int frameAtNow() const;

    QString m_name;
    double m_speed;
    LoopMode m_loop;
    PlaybackState m_state;
    std::shared_ptr<rlottie::Animation> m_animation;
    double m_frameRate = 0;
    int m_totalFrames = 0;

    QTimer m_clock;
    QElapsedTimer m_playing; // since playback (re)started at m_startFrame
    int m_startFrame = 0;
    int m_frame = 0;

    QFutureWatcher<QImage> m_render;
    int m_renderingFrame = -1;
    int m_wantedFrame = -1; // asked for while a render was running (a resize, a stop)
    QSize m_renderingPixels;
    QImage m_image;
    quint64 m_rendered = 0;
};
