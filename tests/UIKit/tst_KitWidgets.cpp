/*
 * Exercises the kit's small widgets and helpers one by one: column counts, size hints, painted
 * pixels, the press animation, layout and share menus. Each test builds what it needs as locals
 * and shares no members with the others. The one tie between them is that the sheet size test
 * needs no active window, which holds because widgets shown by earlier tests are destroyed when
 * those tests return.
 */
#include "UIKit/CardFrame.h"
#include "UIKit/DrawnImage.h"
#include "UIKit/KitStyles.h"
#include "UIKit/KitText.h"
#include "UIKit/LayoutHelpers.h"
#include "UIKit/ScaleButton.h"
#include "UIKit/Sharing.h"
#include "UIKit/SmallViews.h"
#include "UIKit/TagStyleLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTest>

class tst_KitWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void adaptiveColumns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        // The rows agree with width / 90 rounded down, but at least one: 449 gives 4, 450 gives 5,
        // 2000 gives 22 and 50 still gives 1.
        QTest::newRow("400 → 4") << 400.0 << 4;
        QTest::newRow("449 → 4") << 449.0 << 4;
        QTest::newRow("450 → 5") << 450.0 << 5;
        QTest::newRow("narrower than one") << 50.0 << 1;
        QTest::newRow("wide gets more, not wider") << 2000.0 << 22;
    }
    void adaptiveColumns()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        const AdaptiveGrid &grid = AdaptiveGrid::adaptiveDefault();
        QCOMPARE(grid.columnCount(width), columns);
        // The upper limit is checked for each row, including the one where a single column is
        // left.
        QVERIFY(grid.columnWidth(width) <= 200);
    }

    void tagStyleAddsPadding()
    {
        TagStyleLabel tag(QStringLiteral("完成"), Qt::green, 8);
        QLabel plain(QStringLiteral("完成"));
        // With equal fonts the text measures the same in both labels, so the difference is the
        // padding alone: 10 across and 6 down in total.
        plain.setFont(tag.font());
        QCOMPARE(tag.sizeHint(), plain.sizeHint() + QSize(10, 6));
    }

    void redDotRing()
    {
        QWidget back;
        auto *dot = new RedDotWithWhiteBorder(Qt::red, QSizeF(10, 10), 2, &back);
        // A ring 2 wide is centred on the edge of the dot, so 1 lies outside on each side: 1 + 10
        // + 1 = 12, and the dot itself starts at (1, 1).
        QCOMPARE(dot->size(), QSize(12, 12));
        QCOMPARE(dot->dotRect(), QRectF(1, 1, 10, 10));
        // The parent must paint its own black background, against which the ring and the outside
        // are told apart.
        back.setAutoFillBackground(true);
        QPalette p = back.palette();
        p.setColor(QPalette::Window, Qt::black);
        back.setPalette(p);
        back.resize(20, 20);
        dot->move(4, 4);
        const QImage img = back.grab().toImage();
        // Centre red, edge ring white (half of it outside the 10-point dot), outside black.
        QCOMPARE(img.pixelColor(10, 10), QColor(Qt::red));
        const QColor ring = img.pixelColor(4 + 6, 4 + 0); // top of the ring, outside the dot
        // The limit is loose because the ring's pixels are smoothed into what lies beside them.
        // Plain red or plain black would still fail.
        QVERIFY2(ring.red() > 100 && ring.green() > 100 && ring.blue() > 100, qPrintable(ring.name()));
        QCOMPARE(img.pixelColor(2, 2), QColor(Qt::black));
    }

    void emptyViewKeepsAspect()
    {
        OutOfBoxEmptyView empty(120);
        empty.resize(300, 120);
        const QRectF r = empty.pictureRect();
        QCOMPARE(r.height(), 120.0);
        // 120 high at 4:3 is 160 wide, centred in the 300-wide view with its middle at 150.
        QCOMPARE(r.width(), 160.0); // the picture is 4:3
        QCOMPARE(r.center().x(), 150.0);
    }

    void effectViewFollowsMaterial()
    {
        EffectView view(EffectView::Material::selection, EffectView::BlendingMode::withinWindow, true);
        const QColor selection = view.fillColor();
        // The third argument is left out here, and the emphasis given to the constructor has to
        // survive.
        view.update(EffectView::Material::sidebar, EffectView::BlendingMode::withinWindow);
        QVERIFY(view.fillColor() != selection);
        QVERIFY(view.emphasized());
        QVERIFY(view.fillColor().alpha() < 255);
        // The caller owns the returned widget. The check below also accepts null, since
        // qobject_cast of null is null.
        std::unique_ptr<QWidget> none(EffectView::selectionBackground(false));
        QVERIFY(!qobject_cast<EffectView *>(none.get()));
    }

    void drawnImages_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QSize>("pixels");
        // Fractions are cut, not rounded: 100.7 becomes 100.
        QTest::newRow("fractional") << 100.7 << 50.2 << QSize(100, 50);
        // An invalid QSize marks the rows where no image may be made.
        QTest::newRow("zero width") << 0.0 << 50.0 << QSize();
        QTest::newRow("below one") << 0.9 << 5.0 << QSize();
        QTest::newRow("negative") << -5.0 << 5.0 << QSize();
        QTest::newRow("not finite") << qQNaN() << 5.0 << QSize();
        QTest::newRow("infinite") << qInf() << 5.0 << QSize();
        QTest::newRow("huge") << 1e9 << 1e9 << QSize();
    }
    void drawnImages()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QSize, pixels);
        bool ran = false;
        const QImage img = drawnImage(w, h, [&](QPainter &p) {
            ran = true;
            p.fillRect(QRect(0, 0, 10, 10), Qt::red);
        });
        // The drawing callback must run exactly when there is an image to draw on.
        QCOMPARE(ran, pixels.isValid());
        // A null QImage reports 0 by 0, not the invalid QSize kept in the table, hence the
        // translation.
        QCOMPARE(img.size(), pixels.isValid() ? pixels : QSize(0, 0));
        if (pixels.isValid()) {
            QCOMPARE(img.pixelColor(5, 5), QColor(Qt::red));
            // (50, 30) lies outside the filled square and shows that the image starts out
            // transparent.
            QCOMPARE(img.pixelColor(50, 30).alpha(), 0);
        }
    }

    void scaleButtonShrinksWhilePressed()
    {
        ScaleButton button(QStringLiteral("go"));
        int clicks = 0;
        connect(&button, &QAbstractButton::clicked, this, [&] { ++clicks; });
        button.resize(80, 30);
        button.show();
        QTest::mousePress(&button, Qt::LeftButton);
        // The scale is reached while the event loop runs, so the comparison is retried, and the
        // release waits until the shrink is complete.
        QTRY_COMPARE(button.currentScale(), 0.8);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTRY_COMPARE(button.currentScale(), 1.0);
        QCOMPARE(clicks, 1);
    }

    void idealSheetSizeWithoutWindow()
    {
        // A precondition: an active window could give another size than the fallback tested here.
        QVERIFY(!QApplication::activeWindow());
        const QSizeF s = keyWindowIdealSize();
        QVERIFY(qAbs(s.width() - 666.667) < 0.01);
        QVERIFY(qAbs(s.height() - 933.333) < 0.01);
    }

    void hiddenKeepsItsPlace()
    {
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *a = new QLabel(QStringLiteral("aaaa"));
        auto *b = new QLabel(QStringLiteral("b"));
        layout->addWidget(a);
        layout->addWidget(b);
        // The stretch takes the spare width, so b's position depends on the room kept for a.
        layout->addStretch(1);
        row.resize(300, 40);
        row.show();
        const int x = b->x();
        setShown(a, false);
        QCoreApplication::processEvents();
        // Forces any pending layout to happen now. If hiding a gave up its room, b would have
        // moved by this point.
        row.layout()->activate();
        QVERIFY(!a->isVisible());
        QCOMPARE(b->x(), x);
        setShown(a, true);
        QVERIFY(a->isVisible());
    }

    void measuredSizeFollowsResizes()
    {
        QWidget w;
        QList<QSize> seen;
        measureSize(&w, [&](QSize s) { seen << s; });
        w.resize(120, 40);
        w.show();
        w.resize(200, 50);
        QTRY_VERIFY(!seen.isEmpty());
        // How many reports arrive is left open; only the newest has to match the final size.
        QCOMPARE(seen.last(), QSize(200, 50));
    }

    void cardOutlineWidthZeroDrawsNoOutline()
    {
        QImage none(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before anything is read from it.
        none.fill(Qt::transparent);
        {
            QPainter p(&none);
            // Width 0 needs its own case, because a QPen of width 0 draws a one-pixel line rather
            // than none.
            paintCardOutline(p, QRectF(0, 0, 40, 40), Qt::red, 8, 0);
        }
        QCOMPARE(none.pixelColor(20, 0).alpha(), 0);
        QImage two = none;
        {
            QPainter p(&two);
            paintCardOutline(p, QRectF(0, 0, 40, 40), Qt::red, 8, 2);
        }
        // (20, 0) is the middle of the top edge, clear of the corners rounded by 8.
        QCOMPARE(two.pixelColor(20, 0).red(), 255);
    }

    void shareMenusAreTitled()
    {
        QWidget host;
        QImage image(3, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QMenu *m = imageShareMenu(image, &host);
        // Comparing with the localised text keeps the test independent of the language in use.
        QCOMPARE(m->title(), kitLocalized(QStringLiteral("分享")));
        QVERIFY(!m->icon().isNull());
        QCOMPARE(m->actions().size(), 3);
        QVERIFY(!m->actions().first()->icon().isNull());
        QCOMPARE(textShareMenu(QStringLiteral("t"), &host)->actions().size(), 1);

        SharingButton button;
        QVERIFY(button.isHidden());
        button.setShareContent(ShareItem::ofText(QStringLiteral("t")));
        QVERIFY(!button.isHidden());
        // Taking the content away must hide the button again, not leave it with the old item.
        button.setShareContent(std::nullopt);
        QVERIFY(button.isHidden());
    }
};

QTEST_MAIN(tst_KitWidgets)
#include "tst_KitWidgets.moc"
