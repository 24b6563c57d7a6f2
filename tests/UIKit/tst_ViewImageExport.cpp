/*
 * Checks how the picture of a view is trimmed and given a footer: uniform rows at the top and
 * bottom are counted, those beyond a margin are cut, and a banner with an icon and a QR code goes
 * underneath. Painted images with known band heights let the expected rows be worked out by
 * arithmetic. The last test registers a live widget and exports it, which runs the whole path from
 * screen to finished image.
 */
#include "UIKit/ViewImageExport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// White bands of `top` and `bottom` rows around a striped middle.
QImage banded(int w, int h, int top, int bottom)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    // Stripes are 10 px wide and start with blue, so x = 5, the column the tests sample, is blue
    // in each striped row.
    for (int y = top; y < h - bottom; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, (x / 10) % 2 ? QColor(Qt::black) : QColor(Qt::blue));
    return img;
}

QImage icon()
{
    QImage i(30, 30, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::red);
    return i;
}

} // namespace

class tst_ViewImageExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bandsAreCounted()
    {
        const QImage img = banded(300, 1000, 200, 100);
        QCOMPARE(uniformRowsFromTop(img), 200);
        QCOMPARE(uniformRowsFromBottom(img), 100);

        // One differing pixel makes a row not uniform; alpha alone does not.
        QImage row(50, 3, QImage::Format_ARGB32);
        row.fill(Qt::white);
        // Row 1 ends the count at 1, although row 2 is uniform again: only the unbroken run from
        // the edge counts.
        row.setPixelColor(30, 1, QColor(254, 255, 255));
        QCOMPARE(uniformRowsFromTop(row), 1);
        QImage alpha(50, 2, QImage::Format_RGBA8888_Premultiplied);
        alpha.fill(Qt::black);
        uchar *line = alpha.scanLine(0);
        line[4 * 20 + 3] = 100; // alpha byte only; RGB of black stays 0 when premultiplied
        QCOMPARE(uniformRowsFromTop(alpha), 2);
    }

    void cropKeepsMarginsAndAddsTheFooter()
    {
        const QImage out = croppedWithFooter(banded(300, 1000, 200, 100), exportFooterText(), icon(), 50, 1.0);
        QVERIFY(!out.isNull());
        const QFont font = [] {
            QFont f = QApplication::font();
            f.setPixelSize(15);
            f.setWeight(QFont::Medium);
            return f;
        }();
        // The footer's height depends on the fonts of the machine, so it is measured from a banner
        // made with the same text, icon and scale instead of being written as a number.
        const QImage footer = footerBanner(exportFooterText(), font, Qt::black, Qt::transparent, icon(), 1.0);
        QCOMPARE(out.width(), 300);
        // With a margin of 50, 200 - 50 = 150 rows go at the top and 100 - 50 = 50 at the bottom:
        // 1000 - 200 = 800. Source row 200 becomes row 50, and source row 899 becomes row 749.
        QCOMPARE(out.height(), 800 + footer.height());
        // 50 white rows, then the content.
        QCOMPARE(out.pixelColor(5, 49), QColor(Qt::white));
        QCOMPARE(out.pixelColor(5, 50), QColor(Qt::blue));
        QCOMPARE(out.pixelColor(5, 749), QColor(Qt::blue));
        QCOMPARE(out.pixelColor(5, 750), QColor(Qt::white));
        // The icon sits in the footer's leading corner.
        QCOMPARE(out.pixelColor(10 + 15, 800 + footer.height() / 2), QColor(Qt::red));
        // The bundle's QR code lies in the bottom-right corner, 10 px in: opaque dark and light
        // modules inside its square, the footer's own transparent ground just outside it.
        bool dark = false, light = false;
        for (int y = out.height() - 40; y < out.height() - 10; ++y) {
            for (int x = out.width() - 40; x < out.width() - 10; ++x) {
                const QColor c = out.pixelColor(x, y);
                dark = dark || (c.alpha() == 255 && c.lightness() < 60);
                light = light || (c.alpha() == 255 && c.lightness() > 200);
            }
        }
        QVERIFY(dark);
        QVERIFY(light);
        QCOMPARE(out.pixelColor(out.width() - 5, out.height() - 5).alpha(), 0);
    }

    void contentNearTheEdgeKeepsEverythingAbove()
    {
        // The top band of 20 rows is thinner than the margin of 50, so there is nothing to cut and
        // source rows keep their positions.
        const QImage out = croppedWithFooter(banded(100, 400, 20, 0), exportFooterText(), icon(), 50, 1.0);
        QCOMPARE(out.pixelColor(5, 0), QColor(Qt::white));
        QCOMPARE(out.pixelColor(5, 20), QColor(Qt::blue));
    }

    void footerMetricsAtScaleTwo()
    {
        QFont font = QApplication::font();
        font.setPixelSize(30);
        const QImage footer = footerBanner(QStringLiteral("x"), font, Qt::black, Qt::transparent, icon(), 2.0);
        QVERIFY(footer.height() >= 100); // icon 60 + 2 × 20
        // At scale 2 the inset is 20 px and the icon is 60 px wide, so its centre is at x = 50 and
        // column 19 is the last one before it.
        QCOMPARE(footer.pixelColor(20 + 30, footer.height() / 2), QColor(Qt::red));
        QCOMPARE(footer.pixelColor(19, footer.height() / 2).alpha(), 0);
    }

    void allOnePlainColourIsNotCut()
    {
        QImage plain(120, 200, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::white);
        // All 200 rows count as uniform from both ends. Cutting 150 at each end would leave 200 -
        // 300 = -100 rows, so the image has to stay whole, with the footer added to its 200 rows.
        const QImage out = croppedWithFooter(plain, exportFooterText(), icon(), 50, 1.0);
        QVERIFY(!out.isNull());
        QVERIFY(out.height() > 200);
    }

    void exportingAWidget()
    {
        QVERIFY(exportViewImage(nullptr, icon()).isNull());
        QWidget screen;
        screen.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&screen);
        auto *label = new QLabel(QStringLiteral("<h1>Tovix 图秀</h1>"));
        layout->addWidget(label);
        screen.resize(320, 480);
        screen.show();
        setExportable(&screen);
        QCOMPARE(exportHostView().data(), &screen);
        const QImage out = exportViewImage(exportHostView(), icon());
        QVERIFY(!out.isNull());
        QVERIFY(!out.hasAlphaChannel()); // it went through JPEG
        QCOMPARE(out.width(), 320);
        QVERIFY(out.height() < 480 + 80); // the plain bands around the label were cut
    }
};

// Widgets and QApplication::font() need a QApplication, which this macro creates.
QTEST_MAIN(tst_ViewImageExport)
#include "tst_ViewImageExport.moc"
