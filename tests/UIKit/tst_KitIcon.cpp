/*
 * Checks that icons asked for by symbol name come out drawn, tinted and at the right pixel size,
 * and that an icon made from a picture file keeps the picture's shape. The symbol tests go through
 * hasKitIcon, kitIcon and kitIconImage; the picture test writes its own files into a temporary
 * directory and loads them with svgPictureIcon. Results are judged by rendering to an image and
 * reading single pixels, mostly well inside a shape so that smoothed edges don't decide the
 * outcome.
 */
#include "UIKit/KitIcon.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class tst_KitIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everySymbolTheScreensUseIsBundled_data()
    {
        QTest::addColumn<QString>("name");
        // The name is also the row's tag, so a failure report tells which symbol is missing.
        for (const char *n : {"arrow.counterclockwise", "chevron.left", "chevron.right", "chevron.right.2", "plus",
                              "plus.circle", "minus.circle", "square.and.arrow.up", "checkmark.circle",
                              "checkmark.circle.fill", "xmark", "xmark.circle", "xmark.circle.fill", "circle",
                              "circle.fill", "square.fill", "sun.min.fill", "moon.fill", "questionmark",
                              "questionmark.app.dashed", "tray.2.fill", "sparkles.rectangle.stack.fill", "sparkles",
                              "hands.sparkles.fill", "bubbles.and.sparkles.fill",
                              "figure.stand.line.dotted.figure.stand", "person.circle", "pencil.line",
                              "door.right.hand.open", "hourglass", "eraser", "trash", "photo",
                              "arrowtriangle.down.fill", "doc.on.doc", "link", "square.and.arrow.down",
                              "arrow.up.forward.app"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void everySymbolTheScreensUseIsBundled()
    {
        QFETCH(QString, name);
        QVERIFY(hasKitIcon(name));
        const QIcon icon = kitIcon(name);
        QVERIFY(!icon.isNull());
        // Something is drawn in the tint colour.
        const QImage img = kitIconImage(name, QSize(24, 24), 1.0, Qt::red);
        QCOMPARE(img.size(), QSize(24, 24));
        // One matching pixel is enough, and both loops stop at the first.
        bool tinted = false;
        for (int y = 0; y < img.height() && !tinted; ++y)
            for (int x = 0; x < img.width() && !tinted; ++x) {
                const QColor c = img.pixelColor(x, y);
                // The limits leave room for smoothed edges. Full red (alpha 255, red 255, green 0)
                // passes, while an untinted black glyph fails on red and a white one on green.
                tinted = c.alpha() > 200 && c.red() > 200 && c.green() < 60;
            }
        QVERIFY(tinted);
    }

    void unknownNameIsNull()
    {
        QVERIFY(!hasKitIcon(QStringLiteral("no.such.symbol")));
        QVERIFY(kitIcon(QStringLiteral("no.such.symbol")).isNull());
    }

    void hiDpiPixmapHasDevicePixels()
    {
        const QIcon icon = kitIcon(QStringLiteral("chevron.left"), Qt::black);
        // 16 logical pixels at ratio 2.0 make 32 device pixels a side.
        const QPixmap pm = icon.pixmap(QSize(16, 16), 2.0);
        QCOMPARE(pm.size(), QSize(32, 32));
        QCOMPARE(pm.devicePixelRatio(), 2.0);
        // Asking the same icon again at ratio 1.0 would show a 32-pixel pixmap being handed out
        // for the wrong ratio.
        const QPixmap one = icon.pixmap(QSize(16, 16), 1.0);
        QCOMPARE(one.size(), QSize(16, 16));
    }

    void filledCircleIsSolidInTheMiddle()
    {
        const QImage filled = kitIconImage(QStringLiteral("circle.fill"), QSize(48, 48), 1.0, Qt::blue);
        const QImage outline = kitIconImage(QStringLiteral("circle"), QSize(48, 48), 1.0, Qt::blue);
        // (24, 24) is the middle of the 48-pixel image: full ink for the disc, nothing at all
        // inside the ring.
        QCOMPARE(filled.pixelColor(24, 24).alpha(), 255);
        QCOMPARE(outline.pixelColor(24, 24).alpha(), 0);
    }

    void untintedFollowsPaletteAndDisabledMode()
    {
        QPalette p = QApplication::palette();
        // Active and Inactive get the same green, so the result doesn't hang on whether a window
        // has the focus.
        p.setColor(QPalette::Active, QPalette::WindowText, Qt::green);
        p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::green);
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
        QApplication::setPalette(p);
        // No colour is passed here, so the tint has to come from the palette set above.
        const QIcon icon = kitIcon(QStringLiteral("circle.fill"));
        const QImage normal = icon.pixmap(QSize(32, 32), 1.0).toImage();
        QCOMPARE(normal.pixelColor(16, 16).rgb(), QColor(Qt::green).rgb());
        const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(disabled.pixelColor(16, 16).rgb(), QColor(128, 128, 128).rgb());
    }

    // A two-colour picture twice as wide as high: each size keeps the picture's shape and draws it
    // whole, at the painter's pixel ratio; a file that is no picture gives no icon.
    void pictureIconDrawsTheFileAtEverySize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.svg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
                   "<rect width='100' height='100' fill='#FF0000'/>"
                   "<rect x='100' width='100' height='100' fill='#0000FF'/></svg>");
        // Closing writes out buffered bytes before the file is read again by its path.
        file.close();
        const QIcon icon = svgPictureIcon(path);
        QVERIFY(!icon.isNull());
        // The 2:1 picture fitted into a 64 by 64 square is bound by its width, which leaves a
        // height of 32.
        QCOMPARE(icon.actualSize(QSize(64, 64)), QSize(64, 32));
        for (const int width : {16, 64, 128}) {
            const QImage image = icon.pixmap(QSize(width, width / 2), 1.0).toImage();
            QCOMPARE(image.size(), QSize(width, width / 2));
            // A quarter and three quarters across are the centres of the two halves. For width 16
            // these are (4, 4) in the red and (12, 4) in the blue.
            QCOMPARE(image.pixelColor(width / 4, width / 4).rgb(), QColor(Qt::red).rgb());
            QCOMPARE(image.pixelColor(3 * width / 4, width / 4).rgb(), QColor(Qt::blue).rgb());
        }
        // 160 by 80 device pixels at ratio 2 give the painter a logical area of 80 by 40, which
        // the icon fills.
        QImage canvas(QSize(80, 40) * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(0, 0, 80, 40));
        // Painting must end before the canvas is read.
        painter.end();
        QCOMPARE(canvas.pixelColor(158, 2).rgb(), QColor(Qt::blue).rgb()); // device pixels, sharp at the edge
        QCOMPARE(canvas.pixelColor(1, 78).rgb(), QColor(Qt::red).rgb());

        const QString text = dir.filePath(QStringLiteral("not.svg"));
        QFile other(text);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not a picture");
        other.close();
        // An existing file with unusable content and a path with no file both have to end in a
        // null icon.
        QVERIFY(svgPictureIcon(text).isNull());
        QVERIFY(svgPictureIcon(dir.filePath(QStringLiteral("missing.svg"))).isNull());
    }
};

QTEST_MAIN(tst_KitIcon)
#include "tst_KitIcon.moc"
