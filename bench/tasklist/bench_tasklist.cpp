// The task list with 1,000 tasks, the newest 100 still running, side by side in one run:
//   tasklist/app   TaskListView: cards only for the rows on screen, reused as the list scrolls;
//                  clocks on one shared second, gradients moving only while on screen
//   tasklist/bare  the plain way: a QScrollArea with a column of all 1,000 TaskCards
// Both get the same tasks from a loopback service (its own thread) and the same pictures. For each:
// the GUI time taken when the 1,000 tasks arrive, then the list scrolled from top to bottom and
// back in steps of 120 points (three wheel notches), each step timed up to its painted frame (the
// worst is the worst GUI stall), then the process's CPU time per second while it idles at the top
// with three running cards in view. Interleaved repetitions; the first pass of each also loads
// the pictures.

#include "BenchSupport.h"
#include "ThreadedHttpServer.h"

#include "AppBasic/DateUtilities.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/TaskCard.h"
#include "app/faceswap/TaskDetailView.h"
#include "app/faceswap/TaskListView.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/ThreeStore.h"
#include "UIKit/RecyclingListView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 1000;
constexpr int kRunning = 100;
constexpr int kPictures = 24;
constexpr int kStep = 120;
constexpr int kIdleMs = 5000;
constexpr int kRepetitions = 3;
const QSize kWindow(480, 900);

QByteArray jpeg(int n, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv((n * 37) % 360, 160, 230));
    p.setBrush(QColor::fromHsv((n * 37 + 180) % 360, 200, 160));
    p.drawEllipse(image.rect().adjusted(size.width() / 4, size.height() / 5, -size.width() / 4, -size.height() / 3));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Answers "/tasks" with every task from the offset on (a service may send more than asked), and
// the pictures under "/img/<n>" and "/thumb/<n>".
class TaskServer
{
public:
    QString origin() const { return m_server.origin(); }

private:
    QByteArray tasksFrom(int offset) const
    {
        QJsonArray data;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = std::max(0, offset); i < kTasks; ++i) {
            const bool running = i < kRunning;
            QJsonObject task{{"ID", QStringLiteral("task-%1").arg(i, 4, 10, QLatin1Char('0'))},
                             {"UserID", "u_bench"},
                             {"Source", origin() + QStringLiteral("/thumb/%1").arg(i % kPictures)},
                             {"TargetURL", origin() + QStringLiteral("/thumb/%1").arg((i + 7) % kPictures)},
                             {"TaskStatus", running ? "processing" : (i % 17 == 0 ? "fail" : "success")},
                             {"CreatedTime", kit::standardText(now.addSecs(-(i * 37 + 5)), QTimeZone::utc())}};
            if (!running) {
                task.insert("OutputURL", origin() + QStringLiteral("/img/%1").arg(i % kPictures));
                task.insert("Duration", 3.0 + (i % 9) * 0.25);
            }
            data.append(task);
        }
        return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact);
    }
    static QHttpServerResponse picture(const QByteArray &bytes) { return ThreadedHttpServer::cacheable("image/jpeg", bytes); }
    void route(QHttpServer &server)
    {
        for (int n = 0; n < kPictures; ++n) {
            m_big.push_back(jpeg(n, QSize(600, 800)));
            m_small.push_back(jpeg(n + 3, QSize(160, 160)));
        }
        server.route("/tasks", [this](const QHttpServerRequest &request) {
            const int offset = QUrlQuery(request.url()).queryItemValue(QStringLiteral("offset")).toInt();
            return QHttpServerResponse("application/json", tasksFrom(offset));
        });
        server.route("/img/<arg>", [this](int n) { return picture(m_big.at(size_t(n % kPictures))); });
        server.route("/thumb/<arg>", [this](int n) { return picture(m_small.at(size_t(n % kPictures))); });
    }

    std::vector<QByteArray> m_big, m_small;
    ThreadedHttpServer m_server{[this](QHttpServer &server) { route(server); }};
};

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The plain way: every card of the list alive in one column of a scroll area.
class BareList : public QScrollArea
{
public:
    explicit BareList(CreateTaskViewModel &model) : m_model(model)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *column = new QWidget;
        m_layout = new QVBoxLayout(column);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        setWidget(column);
        QObject::connect(&model, &CreateTaskViewModel::tasksChanged, this, [this] { rebuild(); });
    }

private:
    void rebuild()
    {
        const QList<FaceTask> &tasks = m_model.tasks();
        for (int i = int(m_cards.size()); i < tasks.size(); ++i) {
            auto *card = new TaskCard(widget());
            card->setFixedHeight(TaskListView::rowHeight);
            m_layout->addWidget(card);
            m_cards.push_back(card);
        }
        for (int i = 0; i < tasks.size(); ++i)
            m_cards[size_t(i)]->setTask(tasks.at(i));
    }
    CreateTaskViewModel &m_model;
    QVBoxLayout *m_layout;
    std::vector<TaskCard *> m_cards;
};

struct Figures
{
    double landMs = 0;      // GUI time from the reply to the first painted frame of the list
    double worstStepMs = 0; // worst scroll step, painted
    double worstStepRanMs = 0; // the GUI thread's own time in that step: the rest it waited
    double busiestStepRanMs = 0; // the most the GUI thread ran in any one step
    double meanStepMs = 0;
    int slowSteps = 0;      // steps over 16 ms
    int stepCount = 0;
    double idleCpuPercent = 0;    // process, of one core
    double idleGuiCpuPercent = 0; // GUI thread alone
    int widgets = 0;
};

Figures measure(bool app, const QString &origin)
{
    Figures out;
    NetworkAPIInteractor::shared().setBaseURL(origin);
    GlobalKeys keys;
    CreateTaskViewModel model(keys);
    ThreeStore store;
    // The tasks arrive: timed from before the list hears of them to the frame that shows them.
    QElapsedTimer land;
    bool arrived = false;
    QObject::connect(&model, &CreateTaskViewModel::tasksChanged, &model, [&] {
        if (!arrived)
            land.start();
        arrived = true;
    });
    std::unique_ptr<QWidget> list;
    QAbstractScrollArea *area = nullptr;
    if (app) {
        auto *view = new TaskListView(model, store);
        list.reset(view);
        area = view->list();
    } else {
        auto *bare = new BareList(model);
        list.reset(bare);
        area = bare;
    }
    list->resize(kWindow);
    list->show();
    // The first page: asked by the app's page when shown, by hand for the bare list.
    if (!app)
        model.fetchTasks(0, TaskListView::pageSize);
    while (!arrived)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
    out.landMs = land.nsecsElapsed() / 1e6;
    runFor(300);

    // Down and back up, step by step, each step including its painted frame.
    QScrollBar *bar = area->verticalScrollBar();
    std::vector<double> steps, ran;
    const auto step = [&](int value) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        bar->setValue(value);
        QCoreApplication::processEvents();
        steps.push_back(t.nsecsElapsed() / 1e6);
        ran.push_back(threadCpuMs() - cpu);
    };
    for (int v = 0; v <= bar->maximum(); v += kStep)
        step(v);
    for (int v = bar->maximum(); v >= 0; v -= kStep)
        step(v);
    step(0);
    const auto worst = std::max_element(steps.begin(), steps.end());
    out.worstStepMs = *worst;
    out.worstStepRanMs = ran[size_t(worst - steps.begin())];
    out.busiestStepRanMs = *std::max_element(ran.begin(), ran.end());
    double sum = 0;
    for (double s : steps)
        sum += s;
    out.meanStepMs = sum / double(steps.size());
    out.stepCount = int(steps.size());
    out.slowSteps = int(std::count_if(steps.begin(), steps.end(), [](double ms) { return ms > 16.0; }));
    out.widgets = int(list->findChildren<QWidget *>().size());

    // At rest at the top, with the running cards in view.
    runFor(1000);
    const double cpu0 = processCpuMs(), gui0 = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    runFor(kIdleMs);
    const double seconds = wall.nsecsElapsed() / 1e9;
    out.idleCpuPercent = (processCpuMs() - cpu0) / seconds / 10.0;
    out.idleGuiCpuPercent = (threadCpuMs() - gui0) / seconds / 10.0;
    return out;
}

// A running task's page at rest: its clock, its moving bar and the moving background.
double detailIdleCpuPercent(const QString &origin)
{
    GlobalKeys keys;
    CreateTaskViewModel model(keys);
    NetworkAPIInteractor::shared().setBaseURL(origin);
    FaceTask task;
    task.ID = QStringLiteral("task-0000");
    task.TaskStatus = FaceTaskStatus::processing;
    task.CreatedTime = QDateTime::currentDateTimeUtc().addSecs(-30);
    task.Source = QUrl(origin + QStringLiteral("/thumb/1"));
    task.TargetURL = QUrl(origin + QStringLiteral("/thumb/2"));
    TaskDetailView page(task, model);
    page.resize(560, 900);
    page.show();
    runFor(1500);
    const double cpu0 = processCpuMs();
    QElapsedTimer wall;
    wall.start();
    runFor(kIdleMs);
    return (processCpuMs() - cpu0) / (wall.nsecsElapsed() / 1e9) / 10.0;
}

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
}

void print(const char *name, const Figures &f)
{
    std::printf("%-14s land %8.1f ms  worst step %7.2f ms (ran %5.2f)  busiest step ran %5.2f ms  mean step %6.2f ms  "
                "steps over 16 ms %d of %d  idle CPU %5.2f %% (GUI thread %5.2f %%)  widgets %d\n",
                name, f.landMs, f.worstStepMs, f.worstStepRanMs, f.busiestStepRanMs, f.meanStepMs, f.slowSteps,
                f.stepCount, f.idleCpuPercent, f.idleGuiCpuPercent, f.widgets);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler(quiet);
    TaskServer server;
    std::printf("%d tasks, %d running, window %d x %d, scroll step %d points, idle %d ms\n", kTasks, kRunning,
                kWindow.width(), kWindow.height(), kStep, kIdleMs);

    Figures worstApp, worstBare;
    const auto keepWorst = [](Figures &into, const Figures &f) {
        into.landMs = std::max(into.landMs, f.landMs);
        if (f.worstStepMs > into.worstStepMs) {
            into.worstStepMs = f.worstStepMs;
            into.worstStepRanMs = f.worstStepRanMs;
        }
        into.busiestStepRanMs = std::max(into.busiestStepRanMs, f.busiestStepRanMs);
        into.meanStepMs = std::max(into.meanStepMs, f.meanStepMs);
        into.idleCpuPercent = std::max(into.idleCpuPercent, f.idleCpuPercent);
        into.idleGuiCpuPercent = std::max(into.idleGuiCpuPercent, f.idleGuiCpuPercent);
        into.widgets = std::max(into.widgets, f.widgets);
        into.slowSteps += f.slowSteps;
        into.stepCount += f.stepCount;
    };
    for (int rep = 0; rep < kRepetitions; ++rep) {
        // Alternate which goes first, so neither always meets a cold or a warm cache.
        for (int k = 0; k < 2; ++k) {
            const bool app = (rep + k) % 2 == 0;
            // TOVIX_BENCH_ONLY=app (or bare) runs one side alone, for a profiler.
            const QByteArray only = qgetenv("TOVIX_BENCH_ONLY");
            if (!only.isEmpty() && only != (app ? "app" : "bare"))
                continue;
            const Figures f = measure(app, server.origin());
            print(app ? "tasklist/app" : "tasklist/bare", f);
            keepWorst(app ? worstApp : worstBare, f);
        }
    }
    std::printf("\nworst over %d runs:\n", kRepetitions);
    print("tasklist/app", worstApp);
    print("tasklist/bare", worstBare);
    const auto ratio = [](double ours, double reference) { return ours / std::max(1e-9, reference); };
    std::printf("worst GUI stall scrolling: app %.2f ms (goal <= 16 ms), bare %.2f ms, ratio app/bare = %.2f\n",
                worstApp.worstStepMs, worstBare.worstStepMs, ratio(worstApp.worstStepMs, worstBare.worstStepMs));
    // A step can be long while the thread ran little of it: it waited for a processor.
    std::printf("the GUI thread's own time: app ran %.2f ms of its worst step and at most %.2f ms in one step, "
                "bare %.2f and %.2f ms\n",
                worstApp.worstStepRanMs, worstApp.busiestStepRanMs, worstBare.worstStepRanMs, worstBare.busiestStepRanMs);
    std::printf("CPU per second idle with the clocks running: app %.2f %% of one core (goal <= 2 %%), bare %.2f %%, "
                "ratio app/bare = %.2f\n",
                worstApp.idleCpuPercent, worstBare.idleCpuPercent, ratio(worstApp.idleCpuPercent, worstBare.idleCpuPercent));
    std::printf("1,000 tasks arriving: app %.1f ms, bare %.1f ms, ratio app/bare = %.3f\n", worstApp.landMs,
                worstBare.landMs, ratio(worstApp.landMs, worstBare.landMs));
    bench::figure("task list, 1,000 tasks scrolled, worst GUI stall (ours / all cards)",
                  bench::format("%.1f ms", worstApp.worstStepMs), bench::format("%.1f ms", worstBare.worstStepMs),
                  ratio(worstApp.worstStepMs, worstBare.worstStepMs), "ours <= 16 ms");
    bench::figure("task list at rest, 100 running, CPU of one core (ours / all cards)",
                  bench::format("%.2f %%", worstApp.idleCpuPercent), bench::format("%.2f %%", worstBare.idleCpuPercent),
                  ratio(worstApp.idleCpuPercent, worstBare.idleCpuPercent), "ours <= 2 %");
    std::printf("a running task's page at rest (clock, moving bar and background): %.2f %% of one core\n",
                detailIdleCpuPercent(server.origin()));
    return 0;
}
