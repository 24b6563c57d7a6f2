// The shapes that reached Qt's shared pool on the journey, drawn on a 1280x800 premultiplied
// picture from the GUI thread, clipped to two rects side by side as a paint event's region often
// is, side by side in one run:
//   ours   RasterBands: fills and copies in bands, antialiased shapes drawn once into a cached
//          picture and copied unscaled
//   plain  the one QPainter call
// For each: the median, 90th percentile and worst time of a draw, and the thread's waits per draw
// (each hand-off to the pool blocks the thread: a voluntary context switch). Interleaved rounds.

#include "BenchSupport.h"

#include "AppBasic/RasterBands.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QRegion>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr int kDrawsPerRound = 20;
const QSize kWindow(1280, 800);

long waits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

using Draw = std::function<void(QPainter &)>;

struct Side
{
    explicit Side(Draw d) : draw(std::move(d)) {}
    Draw draw;
    std::vector<double> us;
    long waited = 0;
};

struct Case
{
    Case(const char *n, Draw o, Draw p) : name(n), ours(std::move(o)), plain(std::move(p)) {}
    const char *name;
    Side ours;
    Side plain;
};

void run(QImage &canvas, const QRegion &region, Side &side)
{
    const long before = waits();
    for (int i = 0; i < kDrawsPerRound; ++i) {
        QPainter p(&canvas);
        p.setClipRegion(region);
        QElapsedTimer timer;
        timer.start();
        side.draw(p);
        side.us.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    side.waited += waits() - before;
}

double at(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// The account badge: five antialiased shadow rings and the white outline.
void badge(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(210, 110, 120, 120);
    p.setPen(Qt::NoPen);
    for (int i = 10; i > 0; i -= 2) {
        p.setBrush(QColor(128, 128, 128, int(0.3 * 255 * (1.0 - i / 10.0) / 3)));
        p.drawEllipse(circle.adjusted(-i, -i, i, i));
    }
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
}

// The soft backdrop behind it: a radial gradient in an antialiased ellipse.
void backdrop(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area(135, 68, 270, 204);
    QRadialGradient glow(area.center(), 135);
    glow.setColorAt(0, QColor(0x2E, 0xC4, 0xB6));
    glow.setColorAt(0.55, QColor(0x0B, 0x4F, 0x5C));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(area);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QImage canvas(kWindow, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    const QRegion region = QRegion(0, 0, 560, 800) + QRegion(600, 0, 680, 800);

    QImage layer(kWindow, QImage::Format_ARGB32_Premultiplied);
    layer.fill(QColor(0, 0, 0, 90));
    QImage tile(67, 67, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(0, 0, 0, 40));
    QLinearGradient poster(QPointF(0, 0), QPointF(kWindow.width(), kWindow.height()));
    poster.setColorAt(0, QColor(0x1B, 0x1F, 0x3B));
    poster.setColorAt(1, QColor(0x08, 0x2F, 0x3A));
    const QSize badgeSize(560, 340);
    const QColor dim(0, 0, 0, 100);

    std::vector<Case> cases;
    const QRect window(QPoint(), kWindow);
    cases.emplace_back(
        "translucent window fill", [&](QPainter &p) { RasterBands::fillRect(p, window, dim); },
        [&](QPainter &p) { p.fillRect(window, dim); });
    cases.emplace_back(
        "window gradient fill", [&](QPainter &p) { RasterBands::fillRect(p, window, poster); },
        [&](QPainter &p) { p.fillRect(window, poster); });
    cases.emplace_back(
        "window-sized picture, unscaled", [&](QPainter &p) { RasterBands::drawImage(p, QPoint(0, 0), layer); },
        [&](QPainter &p) { p.drawImage(QPointF(0, 0), layer); });
    const QRect side(40, 50, 33, 700);
    const QRectF oneRow(0, 33, 33, 1);
    cases.emplace_back(
        "nine-patch side stretched 700 rows",
        [&](QPainter &p) { RasterBands::clipped(p, side, [&] { p.drawImage(side, tile, oneRow); }); },
        [&](QPainter &p) { p.drawImage(side, tile, oneRow); });
    const auto copied = [&](const char *key, const Draw &draw) {
        return Draw([&, key, draw](QPainter &p) {
            RasterBands::drawPixmap(p, QPoint(0, 0), RasterBands::picture(QString::fromLatin1(key), badgeSize, 1.0, draw));
        });
    };
    cases.emplace_back("account badge (shadow rings, outline)", copied("bench badge", badge), badge);
    cases.emplace_back("avatar backdrop (radial gradient ellipse)", copied("bench backdrop", backdrop), backdrop);

    for (int round = 0; round < kRounds; ++round) {
        for (Case &c : cases) {
            // Alternate which side goes first, so a drifting machine hits both alike.
            if (round % 2) {
                run(canvas, region, c.ours);
                run(canvas, region, c.plain);
            } else {
                run(canvas, region, c.plain);
                run(canvas, region, c.ours);
            }
        }
    }

    const double draws = double(kRounds * kDrawsPerRound);
    std::printf("%-42s %28s   %28s\n", "", "ours: median / p90 / worst us", "plain: median / p90 / worst us");
    for (const Case &c : cases) {
        std::printf("%-42s %8.1f %8.1f %8.1f %4.2fw   %8.1f %8.1f %8.1f %4.2fw\n", c.name, at(c.ours.us, 0.5),
                    at(c.ours.us, 0.9), at(c.ours.us, 1.0), double(c.ours.waited) / draws, at(c.plain.us, 0.5),
                    at(c.plain.us, 0.9), at(c.plain.us, 1.0), double(c.plain.waited) / draws);
        const std::string measure = std::string("paint: ") + c.name + ", median (pool waits a draw)";
        bench::figure(measure.c_str(),
                      bench::format("%.1f us", at(c.ours.us, 0.5)) + bench::format(" (%.2f)", double(c.ours.waited) / draws),
                      bench::format("%.1f us", at(c.plain.us, 0.5)) + bench::format(" (%.2f)", double(c.plain.waited) / draws),
                      at(c.ours.us, 0.5) / at(c.plain.us, 0.5), "no waits");
    }
    return 0;
}
