/*
 * Plays a Lottie animation from the application's resources, drawing its frames off the GUI
 * thread. While the widget is visible and playing, a timer calls tick(), which works out the due
 * frame from elapsed time and passes it to requestFrame. That starts a job on the render pool, or
 * notes the frame if one is running; frameReady stores the picture, repaints and starts the noted
 * frame. The m_ fields are used on the GUI thread only, and a job works on captured copies.
 */
#include "platform/LottieWidget.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/RasterBands.h"

#include <rlottie.h>

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

Q_LOGGING_CATEGORY(lcLottie, "tovix.lottie")

namespace {

// Frames of every animation in the process are drawn here, apart from image decoding.
QThreadPool &renderPool()
{
    static QThreadPool &pool = lastingPool(QStringLiteral("LottieRender"), 2);
    return pool;
}

} // namespace

LottieWidget::LottieWidget(const QString &name, double animationSpeed, LoopMode loopMode, PlaybackState state,
                           QWidget *parent)
    : QWidget(parent), m_name(name), m_speed(animationSpeed > 0 ? animationSpeed : 1.0), m_loop(loopMode),
      m_state(state), m_animation(load(name))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without an animation the widget stays blank: requestFrame returns early and syncClock never
    // starts the timer.
    if (m_animation) {
        m_frameRate = m_animation->frameRate();
        m_totalFrames = int(m_animation->totalFrame());
        const double perSecond = m_frameRate * m_speed;
        // 30 frames a second at speed 1.5 give 45 and so an interval of 22 ms. The rounding causes
        // no drift, since frameAtNow measures real time. At least 1 ms is kept, as a 0 ms timer
        // would fire on every pass of the event loop.
        m_clock.setInterval(perSecond > 0 ? qMax(1, int(std::lround(1000.0 / perSecond))) : 1000);
    } else {
        qCWarning(lcLottie) << "No animation named" << name;
    }
    connect(&m_clock, &QTimer::timeout, this, &LottieWidget::tick);
    connect(&m_render, &QFutureWatcher<QImage>::finished, this, &LottieWidget::frameReady);
}

LottieWidget::~LottieWidget() = default;

std::unique_ptr<rlottie::Animation> LottieWidget::load(const QString &name)
{
    QFile file(QStringLiteral(":/animations/%1.json").arg(name));
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    // The key lets rlottie parse each asset once and share the model between players.
    auto animation = rlottie::Animation::loadFromData(file.readAll().toStdString(),
                                                      QStringLiteral("tovix:%1").arg(name).toStdString());
    // An animation without frames counts as missing; frameAtNow divides by the frame count.
    if (animation && animation->totalFrame() == 0)
        return nullptr;
    return animation;
}

QImage LottieWidget::renderFrame(rlottie::Animation &animation, int frame, QSize pixels)
{
    // The sign is tested before the cast, which would turn a negative frame into a huge one.
    if (frame < 0 || size_t(frame) >= animation.totalFrame() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels.
    image.fill(Qt::transparent);
    // The surface points straight into the image's memory, so nothing is copied; both sides use
    // premultiplied ARGB.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(image.width()),
                             size_t(image.height()), size_t(image.bytesPerLine()));
    animation.renderSync(size_t(frame), surface);
    return image;
}

void LottieWidget::setPlaybackState(PlaybackState state)
{
    if (state == m_state)
        return;
    m_state = state;
    // Only stopping rewinds. Any other state keeps m_frame, and playing resumes from there. A
    // hidden widget just records frame 0, which showEvent draws.
    if (state == PlaybackState::stopped) {
        m_frame = 0;
        if (isVisible())
            requestFrame(0);
    }
    syncClock();
}

// The one place that starts or stops the timer. Call it after any change to the state, the
// visibility or, at the end of a single run, the frame.
void LottieWidget::syncClock()
{
    const bool atEnd = m_loop == LoopMode::playOnce && m_frame >= m_totalFrames - 1;
    const bool run = m_animation && m_state == PlaybackState::playing && isVisible() && !atEnd;
    if (run == m_clock.isActive())
        return;
    if (run) {
        // Time is measured afresh from the current frame, so a pause or a hidden spell is not
        // counted: hidden at frame 20 for five seconds, it goes on from 20.
        m_startFrame = m_frame;
        m_playing.start();
        m_clock.start();
    } else {
        m_clock.stop();
    }
}

// With 60 frames at 30 a second, speed 2 and start frame 50, 500 ms advance 30 frames to 80: a
// loop shows frame 20, a single run stays on 59. Late ticks skip frames instead of slowing the
// animation.
int LottieWidget::frameAtNow() const
{
    const auto advanced = qint64(std::floor(double(m_playing.elapsed()) / 1000.0 * m_frameRate * m_speed));
    const qint64 frame = m_startFrame + advanced;
    if (m_loop == LoopMode::loop)
        return int(frame % m_totalFrames);
    return int(qMin<qint64>(frame, m_totalFrames - 1));
}

void LottieWidget::tick()
{
    const int frame = frameAtNow();
    if (frame != m_frame) {
        m_frame = frame;
        requestFrame(frame);
    }
    // m_frame already holds the last frame, so syncClock sees the end and stops the timer.
    if (m_loop == LoopMode::playOnce && frame >= m_totalFrames - 1)
        syncClock();
}

void LottieWidget::requestFrame(int frame)
{
    if (!m_animation)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
    if (pixels.isEmpty())
        return;
    if (m_render.isRunning()) {
        // Only the newest frame is kept, so slow drawing drops frames rather than queueing them.
        m_wantedFrame = frame; // drawn when the running one is done
        return;
    }
    m_wantedFrame = -1;
    m_renderingFrame = frame;
    m_renderingPixels = pixels;
    // The job keeps the animation alive; only this widget's one job at a time uses it.
    m_render.setFuture(QtConcurrent::run(&renderPool(), [animation = m_animation, frame, pixels, ratio] {
        QImage image = renderFrame(*animation, frame, pixels);
        image.setDevicePixelRatio(ratio);
        return image;
    }));
}

void LottieWidget::frameReady()
{
    const int frame = m_renderingFrame;
    m_image = m_render.result();
    ++m_rendered;
    update();
    Q_EMIT frameShown(frame);
    const QSize pixels(qRound(width() * devicePixelRatioF()), qRound(height() * devicePixelRatioF()));
    // The size test also catches a change of pixel ratio during the job, which need not come with
    // a resize.
    if (m_wantedFrame >= 0 || pixels != m_renderingPixels) {
        const int wanted = m_wantedFrame >= 0 ? m_wantedFrame : m_frame;
        if (isVisible())
            requestFrame(wanted);
        else
            m_wantedFrame = -1;
    }
}

void LottieWidget::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    // A frame made at the widget's size is copied in bands (see RasterBands.h); one of another
    // size (until the next is made after a resize) is stretched.
    if (m_image.deviceIndependentSize() == QSizeF(size())) {
        // Sizes are compared in points: a 120×120 pixel frame at ratio 1.5 matches an 80×80
        // widget.
        RasterBands::drawImage(p, QPoint(0, 0), m_image);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    RasterBands::clipped(p, rect(), [&] { p.drawImage(QRectF(rect()), m_image); });
}

void LottieWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Drawn anew on each show, because stops and resizes while hidden request no frame.
    requestFrame(m_frame);
    syncClock();
}

void LottieWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops the timer; a job already running still finishes, and frameReady keeps its picture.
    syncClock();
}

void LottieWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        requestFrame(m_frame);
}
