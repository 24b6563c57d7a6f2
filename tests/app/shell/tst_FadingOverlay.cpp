#include "app/shell/FadingOverlay.h"

#include <QLabel>
#include <QPixmapCache>
#include <QTest>

class tst_FadingOverlay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A layer's fade draws a picture of it at every frame: none of them goes into Qt's pixmap
    // cache, where each would push out pictures that others keep there.
    void fadeLeavesThePixmapCacheAlone_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::newRow("fading in") << false;
        QTest::newRow("fading out on one picture") << true;
    }
    void fadeLeavesThePixmapCacheAlone()
    {
        QFETCH(bool, holding);
        class Layer : public FadingOverlay
        {
        public:
            Layer(QWidget *host, bool holding) : FadingOverlay(host, 0)
            {
                if (holding)
                    holdPictureWhileFadingOut();
                auto *label = new QLabel(QStringLiteral("layer"), this);
                label->setAutoFillBackground(true);
                label->setGeometry(20, 20, 200, 40);
            }
        };
        QWidget window;
        window.resize(640, 400);
        auto *layer = new Layer(&window, holding);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (holding) {
            layer->setShown(true);
            QTRY_VERIFY(layer->isVisible());
            QTest::qWait(FadingOverlay::fadeMs + 100);
        }

        // Room for the probe and less than one picture of the layer besides.
        const int limit = QPixmapCache::cacheLimit();
        QPixmap probe(100, 100);
        probe.fill(Qt::red);
        const int layerKB = int(qint64(layer->width()) * layer->height() * 4 / 1024);
        QPixmapCache::setCacheLimit(layerKB);
        QVERIFY(QPixmapCache::insert(QStringLiteral("probe"), probe));

        layer->setShown(!holding);
        QTRY_COMPARE(layer->isVisible(), !holding);
        QTest::qWait(FadingOverlay::fadeMs + 100); // and the fade is over
        QPixmap found;
        QVERIFY(QPixmapCache::find(QStringLiteral("probe"), &found));
        QPixmapCache::setCacheLimit(limit);
    }

    // The frames of a fade in draw into one picture of the layer: each shows the layer as it is
    // at that frame, nothing of what an earlier frame drew where the layer has since changed.
    void fadeInShowsTheLayerAsItIsNow()
    {
        QWidget window;
        window.resize(640, 400);
        const auto filled = [](QWidget *widget, const QColor &colour) {
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, colour);
            widget->setPalette(palette);
            return widget;
        };
        filled(new QWidget(&window), Qt::white)->setGeometry(window.rect());
        auto *layer = new FadingOverlay(&window, 0);
        auto *block = filled(new QWidget(layer), Qt::red);
        block->setGeometry(20, 20, 200, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Green is what the red block takes away from the white under it.
        const auto greenAtBlock = [&] { return window.grab().toImage().pixelColor(120, 40).green(); };
        const int without = greenAtBlock();
        QVERIFY(without > 100);
        layer->setShown(true);
        QTRY_VERIFY(greenAtBlock() < without); // a frame of the fade has drawn the block
        if (greenAtBlock() == 0)
            QSKIP("the fade was over before a frame of it could be looked at");
        block->hide();
        QCOMPARE(greenAtBlock(), without);
        QTest::qWait(40); // a later frame
        QCOMPARE(greenAtBlock(), without);
    }
};

QTEST_MAIN(tst_FadingOverlay)
#include "tst_FadingOverlay.moc"
