#include "AppBasic/RasterBands.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <functional>

// Drawn in bands, a fill or a picture gives the very pixels the painter gives in one call: at band
// edges, with the painter's opacity, at a device pixel ratio of 2, with odd sizes and offsets.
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

private Q_SLOTS:
    void sameAsOneCall_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<int>("format");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("opacity");
        for (const bool fill : {true, false}) {
            for (const int format : {int(QImage::Format_ARGB32_Premultiplied), int(QImage::Format_RGB32)}) {
                for (const qreal ratio : {1.0, 2.0}) {
                    for (const qreal opacity : {1.0, 0.37}) {
                        QTest::addRow("%s, %s, ratio %g, opacity %g", fill ? "fill" : "picture",
                                      format == QImage::Format_RGB32 ? "RGB32" : "ARGB32PM", ratio, opacity)
                            << fill << format << ratio << opacity;
                    }
                }
            }
        }
    }
    void sameAsOneCall()
    {
        QFETCH(bool, fill);
        QFETCH(int, format);
        QFETCH(qreal, ratio);
        QFETCH(qreal, opacity);
        const QRect area(7, 3, 283, 509); // taller than several bands, not a whole number of them
        const QColor color(20, 140, 200, 150);
        const QPixmap pixmap = picture();
        const QPoint at(11, 67);
        const Draw once = fill ? Draw([&](QPainter &p) { p.fillRect(area, color); })
                               : Draw([&](QPainter &p) { p.drawPixmap(at, pixmap); });
        const Draw banded = fill ? Draw([&](QPainter &p) { RasterBands::fillRect(p, area, color); })
                                 : Draw([&](QPainter &p) { RasterBands::drawPixmap(p, at, pixmap); });
        const auto f = QImage::Format(format);
        QCOMPARE(paintedWith(banded, f, ratio, opacity), paintedWith(once, f, ratio, opacity));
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
