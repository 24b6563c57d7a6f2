#include "AppBasic/RasterBands.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QRegion>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <sys/resource.h>

// Drawn in bands, a fill or a picture gives the very pixels the painter gives in one call: at band
// edges, with the painter's opacity, at a device pixel ratio of 2, with odd sizes and offsets, in a
// clip of several rects.
class tst_RasterBands : public QObject
{
    Q_OBJECT

    using Draw = std::function<void(QPainter &)>;

    static QImage paintedWith(const Draw &draw, QImage::Format format, qreal ratio, qreal opacity)
    {
        QImage canvas(QSize(301, 517) * ratio, format);
        canvas.setDevicePixelRatio(ratio);
        // A backdrop that changes along every row and column, so a misplaced band shows.
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                canvas.setPixel(x, y, qRgba(x % 251, y % 241, (x + y) % 239, 255));
        QPainter p(&canvas);
        p.setOpacity(opacity);
        draw(p);
        p.end();
        return canvas;
    }

    static QPixmap picture()
    {
        QImage image(173, 389, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qPremultiply(qRgba(255 - x % 256, y % 256, 90, (x * 7 + y * 3) % 256)));
        return QPixmap::fromImage(image);
    }

    enum Kind { Fill, Gradient, Pixmap, Image };

    // Two rects side by side and one below, as a paint event's region can be.
    static QRegion pieces() { return QRegion(0, 0, 120, 400) + QRegion(150, 30, 100, 300) + QRegion(0, 450, 301, 40); }

    // Pool hand-offs on this thread: each one blocks it, so it shows as a voluntary switch.
    static long waits()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }

private Q_SLOTS:
    void sameAsOneCall_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("format");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<bool>("region");
        static const char *const names[] = {"fill", "gradient", "pixmap", "image"};
        for (const int kind : {Fill, Gradient, Pixmap, Image}) {
            for (const int format : {int(QImage::Format_ARGB32_Premultiplied), int(QImage::Format_RGB32)}) {
                for (const qreal ratio : {1.0, 2.0}) {
                    for (const qreal opacity : {1.0, 0.37}) {
                        for (const bool region : {false, true}) {
                            QTest::addRow("%s, %s, ratio %g, opacity %g%s", names[kind],
                                          format == QImage::Format_RGB32 ? "RGB32" : "ARGB32PM", ratio, opacity,
                                          region ? ", clipped to pieces" : "")
                                << kind << format << ratio << opacity << region;
                        }
                    }
                }
            }
        }
    }
    void sameAsOneCall()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        QFETCH(qreal, ratio);
        QFETCH(qreal, opacity);
        QFETCH(bool, region);
        const QRect area(7, 3, 283, 509); // taller than several bands, not a whole number of them
        const QColor color(20, 140, 200, 150);
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, QColor(250, 250, 250, 200));
        gradient.setColorAt(1, QColor(30, 60, 90, 120));
        const QPixmap pixmap = picture();
        const QImage image = pixmap.toImage();
        const QPoint at(11, 67);
        Draw once, banded;
        switch (Kind(kind)) {
        case Fill:
            once = [&](QPainter &p) { p.fillRect(area, color); };
            banded = [&](QPainter &p) { RasterBands::fillRect(p, area, color); };
            break;
        case Gradient:
            once = [&](QPainter &p) { p.fillRect(area, gradient); };
            banded = [&](QPainter &p) { RasterBands::fillRect(p, area, gradient); };
            break;
        case Pixmap:
            once = [&](QPainter &p) { p.drawPixmap(at, pixmap); };
            banded = [&](QPainter &p) { RasterBands::drawPixmap(p, at, pixmap); };
            break;
        case Image:
            once = [&](QPainter &p) { p.drawImage(at, image); };
            banded = [&](QPainter &p) { RasterBands::drawImage(p, at, image); };
            break;
        }
        const auto inClip = [region](const Draw &draw) {
            return Draw([region, draw](QPainter &p) {
                if (region)
                    p.setClipRegion(pieces());
                draw(p);
            });
        };
        const auto f = QImage::Format(format);
        QCOMPARE(paintedWith(inClip(banded), f, ratio, opacity), paintedWith(inClip(once), f, ratio, opacity));
    }

    // A window-sized translucent fill and picture, clipped to a region of several rects as a paint
    // event is: the plain calls hand each blend to the pool and wait, the banded ones never do.
    void bandsNeverWaitForThePool()
    {
        QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QImage layer(1280, 800, QImage::Format_ARGB32_Premultiplied);
        layer.fill(QColor(0, 0, 0, 90));
        const QRegion region = QRegion(0, 0, 600, 800) + QRegion(700, 0, 580, 800);
        const auto waitsFor = [&](const Draw &draw) {
            const long before = waits();
            for (int i = 0; i < 20; ++i) {
                QPainter p(&canvas);
                p.setClipRegion(region);
                draw(p);
            }
            return waits() - before;
        };
        const QColor dim(0, 0, 0, 100);
        const long plain = waitsFor([&](QPainter &p) {
            p.fillRect(canvas.rect(), dim);
            p.drawImage(QPoint(0, 0), layer);
        });
        if (plain < 20)
            QSKIP("this Qt blends a window in place");
        const long banded = waitsFor([&](QPainter &p) {
            RasterBands::fillRect(p, canvas.rect(), dim);
            RasterBands::drawImage(p, QPoint(0, 0), layer);
        });
        QCOMPARE_LE(banded, 4); // a stray wait of the thread's own, not one a draw
    }

    // An antialiased shape drawn once into a cached picture and copied: the same pixels as drawing
    // it in place, up to the rounding of blending twice, and drawn only once per key, size and ratio.
    // Shapes pictures are drawn in the engine's pool, the others where they are asked for.
    void pictureLooksLikeTheShape_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("shapes");
        QTest::newRow("ratio 1") << 1.0 << false;
        QTest::newRow("ratio 2") << 2.0 << false;
        QTest::newRow("shapes, ratio 1") << 1.0 << true;
        QTest::newRow("shapes, ratio 2") << 2.0 << true;
    }
    void pictureLooksLikeTheShape()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, shapes);
        const auto picture = shapes ? &RasterBands::shapesPicture : &RasterBands::picture;
        const QSize size(160, 140);
        const auto shape = [](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient glow(QPointF(80, 70), 75);
            glow.setColorAt(0, QColor(30, 200, 160));
            glow.setColorAt(1, QColor(0, 0, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QRectF(5.5, 3.5, 150, 130));
            p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(30, 20, 100, 100));
        };
        const QString key = QStringLiteral("test glow ") + QLatin1String(QTest::currentDataTag());
        int drawn = 0;
        const auto cached = [&] {
            return picture(key, size, ratio, [&](QPainter &p) {
                ++drawn;
                shape(p);
            });
        };
        const QPixmap first = cached();
        QCOMPARE(first.size(), size * ratio);
        QCOMPARE(first.devicePixelRatio(), ratio);
        QCOMPARE(cached().cacheKey(), first.cacheKey());
        QCOMPARE(drawn, 1);
        const auto f = QImage::Format_ARGB32_Premultiplied;
        const QImage copied = paintedWith([&](QPainter &p) { RasterBands::drawPixmap(p, QPoint(0, 0), first); }, f, ratio, 1.0);
        const QImage direct = paintedWith(shape, f, ratio, 1.0);
        int worst = 0;
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                const QRgb a = copied.pixel(x, y), b = direct.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QCOMPARE_LE(worst, 2);
        // Another ratio is another picture.
        QVERIFY(picture(key, size, ratio + 1, shape).cacheKey() != first.cacheKey());
    }

    // Many antialiased rings in one shapes picture: drawn where the engine blends them in place,
    // the asking thread waits once for the whole picture, not once a ring.
    void shapesPictureWaitsOnce()
    {
        const auto rings = [](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 24; ++i) {
                p.setBrush(QColor(128, 128, 128, 10 + i));
                p.drawEllipse(QRectF(4.5 + i, 4.5 + i, 280 - 2 * i, 280 - 2 * i));
            }
        };
        const QSize size(290, 290);
        long before = waits();
        RasterBands::picture(QStringLiteral("test rings here"), size, 1.0, rings);
        const long here = waits() - before;
        if (here < 24)
            QSKIP("this Qt blends antialiased shapes in place");
        before = waits();
        RasterBands::shapesPicture(QStringLiteral("test rings in the pool"), size, 1.0, rings);
        QCOMPARE_LE(waits() - before, 4); // the picture's one wait, and a stray one of the thread's own
    }

    // Asked for from the pool's own thread (as a picture drawn there asks for a symbol), the work
    // runs at once: waiting for a free thread of a full pool would wait for ever.
    void poolWorkNestsInPlace()
    {
        QThreadPool &pool = *QThreadPool::globalInstance();
        const int threads = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        bool inner = false;
        bool onPoolThread = false;
        RasterBands::inRasterPool([&] {
            onPoolThread = pool.contains(QThread::currentThread());
            RasterBands::inRasterPool([&] { inner = true; });
        });
        pool.setMaxThreadCount(threads);
        QVERIFY(onPoolThread);
        QVERIFY(inner);
    }

    // What a style draws: a gradient, an antialiased rounded outline and text, in clipped bands.
    void clippedSameAsOneCall_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }
    void clippedSameAsOneCall()
    {
        QFETCH(qreal, ratio);
        const QRect area(5, 9, 40, 497);
        const auto styleLike = [area](QPainter &p) {
            QLinearGradient gradient(area.topLeft(), area.topRight());
            gradient.setColorAt(0, QColor(250, 250, 250, 200));
            gradient.setColorAt(1, QColor(30, 60, 90, 120));
            p.fillRect(area, gradient);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(10, 10, 10, 180), 1.5));
            p.drawRoundedRect(QRectF(area).adjusted(2.5, 40.5, -2.5, -60.5), 6, 6);
            p.drawText(area, Qt::AlignCenter, QStringLiteral("≡"));
            // A picture's single row stretched down the side, as a nine-patch's edge is.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(area.left() + 3, area.top() + 20, 17, 400), picture().toImage(), QRectF(40, 100, 17, 1));
        };
        const Draw banded = [&](QPainter &p) { RasterBands::clipped(p, area, [&] { styleLike(p); }); };
        const auto f = QImage::Format_ARGB32_Premultiplied;
        QCOMPARE(paintedWith(banded, f, ratio, 1.0), paintedWith(styleLike, f, ratio, 1.0));
    }

    void bandsStayUnderTheThreshold_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("rows");
        QTest::newRow("1:1") << 1.0 << RasterBands::deviceRows;
        QTest::newRow("twice") << 2.0 << RasterBands::deviceRows / 2;
        QTest::newRow("a third") << 1.0 / 3 << RasterBands::deviceRows;
    }
    void bandsStayUnderTheThreshold()
    {
        QFETCH(qreal, scale);
        QFETCH(int, rows);
        QImage canvas(10, 10, QImage::Format_RGB32);
        QPainter p(&canvas);
        p.scale(scale, scale);
        QCOMPARE(RasterBands::bandRows(p), rows);
        p.rotate(30);
        QCOMPARE(RasterBands::bandRows(p), 0); // drawn in one go
    }
};

QTEST_MAIN(tst_RasterBands)
#include "tst_RasterBands.moc"
