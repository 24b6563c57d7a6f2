// The app's face check against bare OpenCV, side by side in one run, on the same decoded
// 12-megapixel photo (4000 × 3000, one face):
//   facecheck/app          FaceDetectionManager::countFaces (the app's path: grey, shrink to
//                          1024 px, equalise, detect, under the classifier's lock)
//   facecheck/bare_opencv  the same steps written straight against OpenCV with its own classifier
//   facecheck/bare_full    bare detectMultiScale on the full-size grey picture, for scale
// Then the whole job as the app runs it (read the JPEG, detect, encode the upload) on its worker
// while the GUI thread ticks every millisecond: the longest gap between ticks is the worst stall,
// beside the same ticker's worst gap while nothing is checked.

#include "PictureFixtures.h"
#include "platform/FaceDetectionManager.h"
#include "platform/PictureFaceCheck.h"
#include "platform/PictureReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

QImage g_photo;
cv::CascadeClassifier *g_bareClassifier = nullptr;

cv::Mat bgraView(const QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

int bareDetect(const cv::Mat &bgra, int edge)
{
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    const int longer = std::max(grey.cols, grey.rows);
    if (edge > 0 && longer > edge) {
        cv::Mat smaller;
        const double scale = double(edge) / longer;
        cv::resize(grey, smaller, cv::Size(), scale, scale, cv::INTER_AREA);
        grey = smaller;
    }
    cv::equalizeHist(grey, grey);
    const int smallest = std::max(1, int(std::min(grey.cols, grey.rows) * 0.05));
    std::vector<cv::Rect> faces;
    g_bareClassifier->detectMultiScale(grey, faces, 1.1, 5, 0, cv::Size(smallest, smallest));
    return int(faces.size());
}

void appCheck(benchmark::State &state)
{
    int faces = 0;
    for (auto _ : state)
        faces = FaceDetectionManager::shared().countFaces(g_photo).faces;
    state.counters["faces"] = faces;
}

void bareOpenCV(benchmark::State &state)
{
    const cv::Mat view = bgraView(g_photo);
    int faces = 0;
    for (auto _ : state)
        faces = bareDetect(view, FaceDetectionManager::detectionEdge);
    state.counters["faces"] = faces;
}

void bareFullSize(benchmark::State &state)
{
    const cv::Mat view = bgraView(g_photo);
    int faces = 0;
    for (auto _ : state)
        faces = bareDetect(view, 0);
    state.counters["faces"] = faces;
}

BENCHMARK(appCheck)->Name("facecheck/app")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(bareOpenCV)->Name("facecheck/bare_opencv")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(bareFullSize)->Name("facecheck/bare_full")->Unit(benchmark::kMillisecond)->Iterations(2);

// Console output as usual, plus each benchmark's mean real and CPU time for the ratio.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto &t = times[run.run_name.function_name];
            t.real += run.GetAdjustedRealTime();
            t.cpu += run.GetAdjustedCPUTime();
            ++t.runs;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Times { double real = 0, cpu = 0; int runs = 0; };
    std::map<std::string, Times> times; // milliseconds, summed over repetitions
};

struct Stall
{
    double worstMs = 0;
    double jobMs = 0;
    bool face = false;
};

// Runs the whole job once while the GUI thread ticks (or, without a file, only ticks as long as a
// job took): the longest gap between two ticks.
Stall measureStall(const QString &file, double idleMs = 0)
{
    Stall out;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        out.worstMs = std::max(out.worstMs, (now - last) / 1e6);
        last = now;
    });
    ticker.start();
    const auto spin = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    spin(50); // the ticker settles; its first gap is no part of the figure
    out.worstMs = 0;
    last = clock.nsecsElapsed();

    QElapsedTimer job;
    job.start();
    if (file.isEmpty()) {
        spin(int(idleMs));
    } else {
        QFutureWatcher<CheckedPicture> watcher;
        bool done = false;
        QObject::connect(&watcher, &QFutureWatcher<CheckedPicture>::finished, [&] {
            out.face = watcher.result().hasFace;
            done = true;
        });
        watcher.setFuture(PictureFaceCheck::start(file));
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    out.jobMs = job.nsecsElapsed() / 1e6;
    spin(20); // handing the outcome over is GUI work too
    ticker.stop();
    return out;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVIX_TEST_SOURCE_DIR"))
        qputenv("TOVIX_TEST_SOURCE_DIR", TOVIX_SOURCE_DIR);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);

    // Three repetitions, interleaved at random, unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3", interleave = "--benchmark_enable_random_interleaving=true";
    bool hasRepetitions = false;
    for (int i = 1; i < argc; ++i)
        hasRepetitions |= std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!hasRepetitions) {
        args.push_back(repetitions.data());
        args.push_back(interleave.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    if (!PictureFixtures::write(file, PictureFixtures::jpeg(PictureFixtures::largePhoto(4000, 3000), 90))) {
        std::fprintf(stderr, "cannot write the photo\n");
        return 1;
    }
    const PictureReader::Result read = PictureReader::readFile(file);
    if (!read.ok()) {
        std::fprintf(stderr, "cannot read the photo: %s\n", qPrintable(read.error));
        return 1;
    }
    g_photo = read.image;
    cv::CascadeClassifier bare(FaceDetectionManager::defaultCascadePath().toStdString());
    g_bareClassifier = &bare;
    // Warm-up: both classifiers loaded, caches filled.
    FaceDetectionManager::shared().countFaces(g_photo);
    bareDetect(bgraView(g_photo), FaceDetectionManager::detectionEdge);
    std::printf("photo %d x %d (%.1f MP), format %d, JPEG %lld bytes\n", g_photo.width(), g_photo.height(),
                g_photo.width() * g_photo.height() / 1e6, int(g_photo.format()),
                static_cast<long long>(QFileInfo(file).size()));

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto mean = [&](const char *name) {
        const auto it = reporter.times.find(name);
        if (it == reporter.times.end() || it->second.runs == 0)
            return RecordingReporter::Times{};
        return RecordingReporter::Times{it->second.real / it->second.runs, it->second.cpu / it->second.runs, 1};
    };
    const auto ours = mean("facecheck/app"), bare_ = mean("facecheck/bare_opencv"), full = mean("facecheck/bare_full");
    if (ours.real > 0 && bare_.real > 0) {
        std::printf("face check on 12 MP: app %.1f ms (cpu %.1f), bare OpenCV %.1f ms (cpu %.1f), "
                    "ratio app/bare = %.2f (goal <= 1.20)\n",
                    ours.real, ours.cpu, bare_.real, bare_.cpu, ours.real / bare_.real);
    }
    if (full.real > 0)
        std::printf("bare detectMultiScale at full size: %.1f ms (cpu %.1f)\n", full.real, full.cpu);

    // The job and the bare ticker take turns, so both see the same load on the machine.
    Stall worst, idle;
    for (int i = 0; i < 5; ++i) {
        const Stall s = measureStall(file);
        if (!s.face)
            std::fprintf(stderr, "the job found no face\n");
        worst.worstMs = std::max(worst.worstMs, s.worstMs);
        worst.jobMs = std::max(worst.jobMs, s.jobMs);
        idle.worstMs = std::max(idle.worstMs, measureStall(QString(), s.jobMs).worstMs);
    }
    std::printf("whole check (read JPEG, detect, encode) on its worker: slowest %.1f ms; "
                "worst GUI stall %.2f ms over 5 runs (goal <= 16 ms); the same ticker with no check: %.2f ms\n",
                worst.jobMs, worst.worstMs, idle.worstMs);
    benchmark::Shutdown();
    return 0;
}
