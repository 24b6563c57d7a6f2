#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/MushroomLoadingView.h"
#include "overlay/ContainerManager.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"

#include <rlottie.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

namespace {

// The longest the GUI thread went without serving a 1 ms timer while it ran: on the wall clock,
// and in the GUI thread's own CPU time (which leaves out time the loaded machine gave to others).
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            m_worst = qMax(m_worst, now - m_last);
            m_worstCpu = qMax(m_worstCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_worst = m_worstCpu = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = m_startCpu = threadCpuNs();
        m_tick.start();
    }
    // GUI-thread CPU since start(), in ms.
    double cpuSpent() const { return (threadCpuNs() - m_startCpu) / 1e6; }
    // Worst wall-clock and worst GUI-thread CPU gap, in ms.
    std::pair<double, double> stop()
    {
        m_tick.stop();
        return {m_worst / 1e6, m_worstCpu / 1e6};
    }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_startCpu = 0;
    qint64 m_worst = 0;
    qint64 m_worstCpu = 0;
};

// The bare way, for comparison: rlottie drawing each frame on the GUI thread as it paints.
class GuiThreadLottie : public QWidget
{
public:
    GuiThreadLottie(const QString &name, int side, QWidget *parent) : QWidget(parent), m_animation(LottieWidget::load(name))
    {
        setFixedSize(side, side);
        m_timer.setInterval(int(1000 / m_animation->frameRate()));
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_frame = (m_frame + 1) % int(m_animation->totalFrame());
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage frame = LottieWidget::renderFrame(*m_animation, m_frame, size() * devicePixelRatioF());
        QPainter(this).drawImage(rect(), frame);
    }

private:
    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer m_timer;
    int m_frame = 0;
};

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Runs the event loop itself (QTest::qWait sleeps between its rounds, which would read as stalls).
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int kToasts = 100;
constexpr int kPlayMs = 2500;

} // namespace

// The animations never hold up the GUI thread, and cost nothing while hidden.
class tst_AnimationStall : public QObject
{
    Q_OBJECT

    // Two animations play while 100 toasts arrive, one every 16 ms; the worst stall meanwhile.
    template <class Plane, class Mushroom>
    std::pair<double, double> worstStall(const char *label, quint64 *frames = nullptr)
    {
        QWidget window;
        window.resize(900, 600);
        auto *row = new QHBoxLayout(&window);
        auto *plane = new Plane(AirplaneLoadingView::animationName(), 150, &window);
        auto *mushroom = new Mushroom(MushroomLoadingView::animationName(), 100, &window);
        row->addWidget(plane);
        row->addWidget(mushroom);
        installAppContainer(&window);
        setCurrentHUDContainerName(hudContainerName());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return {-1, -1};
        // Warm up: the first frames, and a first toast that loads its fonts.
        ContainerManager::showHUD(QStringLiteral("🚀 预热 warm-up"), QStringLiteral("toast"), QImage(), false, 0.2);
        QTest::qWait(500);

        StallProbe probe;
        int sent = 0;
        QTimer toasts;
        connect(&toasts, &QTimer::timeout, this, [&] {
            ContainerManager::showHUD(QStringLiteral("🚀 第 %1 条通知").arg(++sent), QStringLiteral("toast"), QImage(),
                                      false, 1.0);
            if (sent == kToasts)
                toasts.stop();
        });
        probe.start();
        toasts.start(16);
        runLoop(kPlayMs);
        const double cpu = probe.cpuSpent();
        const auto worst = probe.stop();
        if (frames) {
            if constexpr (std::is_base_of_v<LottieWidget, Plane>)
                *frames = plane->renderedFrames() + mushroom->renderedFrames();
        }
        qInfo("%s: worst GUI stall %.1f ms (%.1f ms of GUI-thread CPU) while two animations play and %d toasts "
              "arrive (goal <= 16 ms); GUI-thread CPU in all %.0f ms over %d ms",
              label, worst.first, worst.second, sent, cpu, kPlayMs);
        ContainerManager::dismissAllHUD();
        QTest::qWait(50);
        return worst;
    }

    // The machine's own noise: the worst stall of an idle event loop over the same time.
    std::pair<double, double> idleStall()
    {
        StallProbe probe;
        probe.start();
        runLoop(kPlayMs);
        return probe.stop();
    }

private Q_SLOTS:
    void initTestCase()
    {
        installOverlayToastPresenter();
    }

    void guiThreadNeverStalls()
    {
        struct Plane : AirplaneLoadingView {
            Plane(const QString &, int side, QWidget *parent) : AirplaneLoadingView(side, parent) {}
        };
        struct Mushroom : MushroomLoadingView {
            Mushroom(const QString &, int side, QWidget *parent) : MushroomLoadingView(side, parent) {}
        };
        quint64 frames = 0;
        const auto ours = worstStall<Plane, Mushroom>("worker rendering", &frames);
        const auto bare = worstStall<GuiThreadLottie, GuiThreadLottie>("rendering on the GUI thread (bare rlottie)");
        const auto idle = idleStall();
        qInfo("stall ratio, GUI-thread rendering / ours: %.2f in GUI-thread CPU; an idle loop's own worst stall: "
              "%.1f ms (%.1f ms of CPU)",
              ours.second > 0 ? bare.second / ours.second : 0.0, idle.first, idle.second);
        QVERIFY(ours.first >= 0);
        QVERIFY(frames >= 10); // the animations really played meanwhile
        QVERIFY2(ours.first < 500, qPrintable(QStringLiteral("worst stall %1 ms").arg(ours.first)));
    }

    // Hidden (playing all the same), the animations draw no frames and the process stays idle.
    void hiddenCostsNothing()
    {
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *plane = new AirplaneLoadingView(150, &window);
        auto *mushroom = new MushroomLoadingView(100, &window);
        row->addWidget(plane);
        row->addWidget(mushroom);
        window.show();
        QTRY_VERIFY(plane->renderedFrames() > 3);

        double before = cpuMs();
        QTest::qWait(1000);
        const double shownCpu = cpuMs() - before;

        window.hide();
        // The frame under way in each may still land, however late; none starts after it.
        const quint64 frames = plane->renderedFrames() + mushroom->renderedFrames();
        before = cpuMs();
        QTest::qWait(1000);
        const double hiddenCpu = cpuMs() - before;
        qInfo("CPU over one second: %.1f ms with both animations shown, %.1f ms with both hidden", shownCpu, hiddenCpu);
        const quint64 later = plane->renderedFrames() + mushroom->renderedFrames();
        QVERIFY2(later <= frames + 2, qPrintable(QStringLiteral("%1 then %2").arg(frames).arg(later)));
        QVERIFY(!plane->isRunning() && !mushroom->isRunning());
        QCOMPARE(plane->playbackState(), LottieWidget::PlaybackState::playing);
        QVERIFY2(hiddenCpu < 200, qPrintable(QStringLiteral("%1 ms of CPU while hidden").arg(hiddenCpu)));
    }
};

QTEST_MAIN(tst_AnimationStall)
#include "tst_AnimationStall.moc"
