// The template grid against the bare Qt way, side by side in one run, offscreen:
//   grid/app    the new-task page's template grid (TempletGridViewMac) with its view model, a
//               category of 600 templates from a loopback service, pictures through the app's
//               image loader (asked for near the screen, decoded off the GUI thread, let go far
//               off it). The first scroll starts cold (nothing downloaded), later ones warm.
//   grid/bare   a QListView in icon mode over a QStandardItemModel with the same 600 pictures,
//               downloaded and decoded into icons before the scroll (the view's best case).
// Each run scrolls its view from the top to the bottom in the same number of steps, running the
// event loop after each; the figures are the total time, the longest gap between two ticks of a
// 1 ms timer on the GUI thread (the worst stall), and the memory once the scroll has settled. A last
// pass of each goes at a person's pace, 100 points a frame every 16 ms from top to bottom, slow
// enough for the grid to ask for every picture as it goes: the stalls while they arrive, and the
// memory after.

#include "UIKit/MosaicGridView.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/TempletGridViewMac.h"
#include "app/shell/GlobalKeys.h"
#include "platform/ImageLoader.h"
#include "signin/MainUser.h"

#include "BenchSupport.h"
#include "StallMeter.h"
#include "ThreadedHttpServer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kTemplates = 600;
constexpr int kSteps = 400;
constexpr int kRuns = 3;
constexpr int kPacedPoints = 100; // a brisk scroll, 6,000 points a second: pictures come in as it goes
constexpr int kFrameMs = 16;
const QSize kWindow(900, 760);
const QSize kPicture(480, 640);
constexpr int kBareIcon = 200;
const QString kCategory = QStringLiteral("测试 & 模板+");

// A loopback stand-in of the service on its own thread: the category's page of templates, and
// 600 distinct JPEG pictures.
class TemplateServer
{
public:
    QString origin() const { return m_server.origin(); }
    QString picture(int n) const { return origin() + QStringLiteral("/img/%1/public").arg(n); }

private:
    static QByteArray jpeg(int n)
    {
        QImage image(kPicture, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient fill(0, 0, kPicture.width(), kPicture.height());
        fill.setColorAt(0, QColor::fromHsv((n * 37) % 360, 160, 230));
        fill.setColorAt(1, QColor::fromHsv((n * 37 + 120) % 360, 200, 120));
        p.fillRect(image.rect(), fill);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Sans"), 64, QFont::Bold));
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        return bytes;
    }
    void route(QHttpServer &server)
    {
        for (int n = 0; n < kTemplates; ++n)
            m_pictures.push_back(jpeg(n));
        server.route("/img/<arg>/<arg>", [this](int n, const QString &) {
            return ThreadedHttpServer::cacheable("image/jpeg", m_pictures.at(size_t(std::clamp(n, 0, kTemplates - 1))));
        });
        server.route("/getJINListByCategory", [this]() {
            QJsonArray page;
            for (int n = 0; n < kTemplates; ++n) {
                page.append(QJsonObject{{"ID", QStringLiteral("t%1").arg(n)}, {"category_id", "c_bench"},
                                        {"category_name", kCategory}, {"image_url", picture(n)}});
            }
            return QHttpServerResponse(QJsonObject{{"success", true}, {"data", page}});
        });
    }

    std::vector<QByteArray> m_pictures;
    ThreadedHttpServer m_server{[this](QHttpServer &server) { route(server); }};
};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// Runs the event loop for a while, sleeping when there is nothing to do.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures
{
    double totalMs = 0;
    double worstStallMs = 0;
    double p99StallMs = 0;
};

// Scrolls the view from its top to its bottom in `steps` steps, with the event loop run after each
// (for `paceMs` between steps: a person's scrolling, frame by frame; 0: as fast as it goes).
Figures scrollThrough(QAbstractScrollArea *view, int steps = kSteps, int paceMs = 0, int stepPoints = 0)
{
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    spin(300);
    QElapsedTimer total;
    total.start();
    StallMeter meter;
    if (stepPoints > 0)
        steps = (bar->maximum() + stepPoints - 1) / stepPoints;
    for (int i = 1; i <= steps; ++i) {
        bar->setValue(stepPoints > 0 ? std::min(bar->maximum(), i * stepPoints)
                                     : int(qint64(bar->maximum()) * i / steps));
        if (paceMs > 0)
            spin(paceMs);
        else
            QCoreApplication::processEvents();
    }
    meter.stop();
    return Figures{total.nsecsElapsed() / 1e6, meter.worstMs(), meter.percentileMs(0.99)};
}

template <class T>
T resultOf(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto then = task.then([&out](T value) { out = std::move(value); });
    QElapsedTimer t;
    t.start();
    while (!out && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return out.value_or(T());
}

void runToEnd(QCoro::Task<> task)
{
    bool done = false;
    auto then = task.then([&done] { done = true; });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No session bus: the signed-in token below stays in memory and never reaches a real keyring.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    TemplateServer server;
    NetworkAPIInteractor::shared().setBaseURL(server.origin());
    MainUser::setToken(QStringLiteral("bench")); // the lists are asked for only when signed in
    const qint64 rssStart = residentBytes();

    // The app: the real grid over the view model's cached page of the category.
    GlobalKeys keys;
    CreateTaskViewModel model(keys);
    const JIN_Category category{QStringLiteral("c_bench"), kCategory, {}};
    const QList<JIN> page = resultOf(model.fetchLatesJINs(0, kTemplates, category));
    if (page.size() != kTemplates) {
        std::fprintf(stderr, "the category came with %lld templates, not %d\n", qlonglong(page.size()), kTemplates);
        return 1;
    }
    QWidget appWindow;
    auto *appColumn = new QVBoxLayout(&appWindow);
    appColumn->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TempletGridViewMac(category, 10, 10, model, keys, &appWindow);
    appColumn->addWidget(grid);
    appWindow.resize(kWindow);
    appWindow.show();
    runToEnd(grid->loadJins(false));
    spin(200);
    ImageLoader &loader = ImageLoader::shared();

    // The first scroll is cold: nothing downloaded yet.
    const Figures cold = scrollThrough(grid->mosaic());
    spin(1500); // the pictures at the bottom arrive; what scrolled away is let go
    const qint64 loaderAfter = loader.memoryCacheCost();
    const qint64 rssAfterApp = residentBytes();
    const int heldAfter = grid->mosaic()->heldPictureCount();
    appWindow.hide();

    // The bare way: every picture downloaded and made an icon first.
    QWidget bareWindow;
    auto *bareColumn = new QVBoxLayout(&bareWindow);
    bareColumn->setContentsMargins(0, 0, 0, 0);
    auto *list = new QListView(&bareWindow);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setMovement(QListView::Static);
    list->setIconSize(QSize(kBareIcon, kBareIcon));
    list->setGridSize(QSize(kBareIcon + 10, kBareIcon + 10));
    QStandardItemModel items;
    for (int n = 0; n < kTemplates; ++n)
        items.appendRow(new QStandardItem);
    list->setModel(&items);
    bareColumn->addWidget(list);
    bareWindow.resize(kWindow);
    const qint64 rssBeforeBare = residentBytes();
    QElapsedTimer bareLoad;
    bareLoad.start();
    {
        QNetworkAccessManager manager;
        int left = kTemplates;
        for (int n = 0; n < kTemplates; ++n) {
            QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(server.picture(n))));
            QObject::connect(reply, &QNetworkReply::finished, &items, [reply, n, &items, &left] {
                const QImage image = QImage::fromData(reply->readAll());
                items.item(n)->setIcon(QIcon(QPixmap::fromImage(
                    image.scaled(kBareIcon, kBareIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
                reply->deleteLater();
                --left;
            });
        }
        QElapsedTimer t;
        t.start();
        while (left > 0 && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double bareLoadMs = bareLoad.elapsed();
    bareWindow.show();
    spin(200);
    const qint64 rssAfterBare = residentBytes();

    // Then the two side by side, in turns.
    std::vector<double> appTotal, appWorst, bareTotal, bareWorst;
    for (int run = 0; run < kRuns; ++run) {
        bareWindow.hide();
        appWindow.show();
        const Figures a = scrollThrough(grid->mosaic());
        appTotal.push_back(a.totalMs);
        appWorst.push_back(a.worstStallMs);
        appWindow.hide();
        bareWindow.show();
        const Figures b = scrollThrough(list);
        bareTotal.push_back(b.totalMs);
        bareWorst.push_back(b.worstStallMs);
        std::printf("run %d: app %.1f ms (worst stall %.1f, p99 %.1f)   bare %.1f ms (worst stall %.1f, p99 %.1f)\n",
                    run, a.totalMs, a.worstStallMs, a.p99StallMs, b.totalMs, b.worstStallMs, b.p99StallMs);
    }

    // At a person's pace: a frame every 16 ms, the pictures coming in while it moves.
    bareWindow.hide();
    appWindow.show();
    const Figures appPaced = scrollThrough(grid->mosaic(), 0, kFrameMs, kPacedPoints);
    spin(1500);
    const qint64 loaderAfterPaced = loader.memoryCacheCost();
    const qint64 rssAfterPaced = residentBytes();
    appWindow.hide();
    bareWindow.show();
    const Figures barePaced = scrollThrough(list, 0, kFrameMs, kPacedPoints);

    const double bare = median(bareTotal);
    std::printf("\n%d templates, %d scroll steps, window %dx%d, pictures %dx%d JPEG\n", kTemplates, kSteps,
                kWindow.width(), kWindow.height(), kPicture.width(), kPicture.height());
    std::printf("grid/app  cold scroll   %8.1f ms  worst stall %5.1f ms (goal <= 16)\n", cold.totalMs,
                cold.worstStallMs);
    std::printf("grid/app  warm scroll   %8.1f ms  worst stall %5.1f ms (median of %d)\n", median(appTotal),
                median(appWorst), kRuns);
    std::printf("grid/bare scroll        %8.1f ms  worst stall %5.1f ms (median of %d; its %d pictures took "
                "%.0f ms to load first)\n",
                bare, median(bareWorst), kRuns, kTemplates, bareLoadMs);
    std::printf("ratio app/bare: cold %.2f, warm %.2f (goal <= 1.5)\n", cold.totalMs / bare, median(appTotal) / bare);
    std::printf("at %d points a frame every %d ms, top to bottom: app worst stall %.1f ms (p99 %.1f), bare %.1f ms "
                "(p99 %.1f); then the loader's cache %.1f MiB, process %+.1f MiB since start\n",
                kPacedPoints, kFrameMs, appPaced.worstStallMs, appPaced.p99StallMs, barePaced.worstStallMs,
                barePaced.p99StallMs, loaderAfterPaced / 1048576.0, (rssAfterPaced - rssStart) / 1048576.0);
    std::printf("memory after the app's scroll: loader cache %.1f MiB of its %.1f MiB cap, %d pictures held "
                "by the grid, process %+.1f MiB since start\n",
                loaderAfter / 1048576.0, loader.memoryCacheLimit() / 1048576.0, heldAfter,
                (rssAfterApp - rssStart) / 1048576.0);
    std::printf("memory of the bare view's icons: process %+.1f MiB\n", (rssAfterBare - rssBeforeBare) / 1048576.0);

    bench::figure("600 templates scrolled top to bottom, total (grid / bare icon-mode QListView, warm)",
                  bench::format("%.0f ms", median(appTotal)), bench::format("%.0f ms", bare), median(appTotal) / bare,
                  "<= 1.5");
    bench::figure("the same, first scroll with nothing downloaded yet", bench::format("%.0f ms", cold.totalMs),
                  bench::format("%.0f ms", bare), cold.totalMs / bare, "<= 1.5");
    const double worst = std::max({cold.worstStallMs, median(appWorst), appPaced.worstStallMs});
    bench::figure("600-template scroll, worst GUI stall (fast and frame by frame)", bench::format("%.1f ms", worst),
                  "16 ms (a frame)", worst / 16, "<= 16 ms");
    const qint64 held = std::max(loaderAfter, loaderAfterPaced);
    bench::figure("memory after the scrolls: the loader's picture cache (of its cap)",
                  bench::format("%.1f MiB", held / 1048576.0),
                  bench::format("%.1f MiB", loader.memoryCacheLimit() / 1048576.0),
                  double(held) / double(loader.memoryCacheLimit()), "<= 1.00");
    return 0;
}
