/*
 * Drives the round picture well through its public calls and checks its pixels, geometry and
 * signals. A local image server supplies the pictures and counts requests, which lets a case prove
 * that nothing was fetched. Clicks toggle the media picker flag, but only once the gesture is
 * enabled.
 */
#include "UIKit/Color.h"
#include "UIKit/RemoteImageView.h"
#include "app/shell/ImageUploadView.h"

#include "../../platform/ImageTestServer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tells the theme colour from the text background. The theme set below has red 56 and blue 205, a
// lead of 149, while white or grey has none.
bool bluish(const QColor &c)
{
    return c.blue() > c.red() + 60 && c.alpha() > 200;
}

} // namespace

// The round picture well: placeholder, circle, picture and click.
class tst_ImageUploadView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Color::setAppThemeColor(QColor(0x38, 0xB2, 0xCD)); }

    // Without showAvatar the well loads nothing and shows its plus on the text background.
    void defaultPlaceholder()
    {
        ImageTestServer server;
        ImageUploadView well(server.url(QStringLiteral("/img/1")), QSizeF(100, 100), false);
        well.show();
        QVERIFY(QTest::qWaitForWindowExposed(&well));
        QTest::qWait(100);
        QCOMPARE(well.imageView()->state(), RemoteImageView::State::Empty);
        QCOMPARE(server.hits(), 0);
        const QImage shot = well.grab().toImage();
        QVERIFY(bluish(shot.pixelColor(50, 50))); // the plus crosses the centre
        // About 28 px from the centre: inside the circle of radius 50, but clear of the plus,
        // whose 30 px run from 35 to 65.
        QCOMPARE(shot.pixelColor(30, 30), well.palette().color(QPalette::Base));
        QVERIFY(!bluish(shot.pixelColor(50, 20))); // the plus is 30 % of the well
    }

    void oblongFrameGivesACircleOfTheShorterSide()
    {
        ImageUploadView well(std::nullopt, QSizeF(120, 80), true);
        // The circle takes the shorter side, 80, and is centred: (120 - 80) / 2 = 20 from the
        // left.
        QCOMPARE(well.circle(), QRectF(20, 0, 80, 80));
        QCOMPARE(well.imageView()->geometry(), QRect(20, 0, 80, 80));
    }

    void showsThePicture()
    {
        ImageTestServer server;
        auto *placeholder = new QLabel(QStringLiteral("+"));
        ImageUploadView well(server.url(QStringLiteral("/img/2")), QSizeF(80, 80), true, placeholder);
        well.show();
        QVERIFY(placeholder->isVisible());
        QTRY_VERIFY(well.showsPicture());
        QVERIFY(!placeholder->isVisible());
        // Clearing the address must bring the same placeholder back, so the well may hide it but
        // not delete it.
        well.setUrl(std::nullopt);
        QVERIFY(!well.showsPicture());
        QVERIFY(placeholder->isVisible());
    }

    void clickFlipsThePickerOnlyWhenEnabled()
    {
        ImageUploadView well(std::nullopt, QSizeF(80, 80), true);
        well.show();
        QSignalSpy flips(&well, &ImageUploadView::isShowingMediaPickerChanged);
        QTest::mouseClick(&well, Qt::LeftButton);
        QVERIFY(!well.isShowingMediaPicker());
        well.setEnableImagePickerGesture(true);
        QTest::mouseClick(&well, Qt::LeftButton);
        QVERIFY(well.isShowingMediaPicker());
        QTest::mouseClick(&well, Qt::LeftButton);
        QVERIFY(!well.isShowingMediaPicker());
        QCOMPARE(flips.count(), 2);
    }
};

QTEST_MAIN(tst_ImageUploadView)
#include "tst_ImageUploadView.moc"
