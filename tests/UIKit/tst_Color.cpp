/*
 * Checks the conversion between hex text and QColor, the fixed colours, the colours that depend on
 * light or dark appearance, the theme colour and the gradients. The palette, the theme and the
 * orange glow belong to the whole process. The palette is put back after use, but the theme and
 * the glow stay changed, so checks of their initial values must run before the lines that set
 * them.
 */
#include "UIKit/Color.h"

#include "AppBasic/KitResourceBundle.h"

#include <QGuiApplication>
#include <QTest>

class tst_Color : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The number of characters left after trimming selects the format: 3, 6 or 8. Any other length
    // gives the fixed fallback of red 1, green 1, blue 0, alpha 1 on the scale to 255, not an
    // invalid colour.
    void fromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("a");
        QTest::newRow("hash") << "#38B2CD" << 56 << 178 << 205 << 255;
        QTest::newRow("bare") << "38B2CD" << 56 << 178 << 205 << 255;
        QTest::newRow("lower, spaced") << "  #38b2cd  " << 56 << 178 << 205 << 255;
        QTest::newRow("short white") << "#FFF" << 255 << 255 << 255 << 255;
        // Each digit is doubled, so F0A reads as FF 00 AA, and AA is 170.
        QTest::newRow("short F0A") << "F0A" << 255 << 0 << 170 << 255;
        // With eight digits the first pair is alpha: 80 is 128, followed by red FF.
        QTest::newRow("alpha first") << "80FF0000" << 255 << 0 << 0 << 128;
        QTest::newRow("five digits") << "12345" << 1 << 1 << 0 << 1;
        QTest::newRow("empty") << "" << 1 << 1 << 0 << 1;
        QTest::newRow("no digits, six letters") << "GGGGGG" << 0 << 0 << 0 << 255;
        // All six characters count towards the length, but the value read is 0x1234, so red is 0.
        QTest::newRow("0x prefix counts as characters") << "0x1234" << 0 << 0x12 << 0x34 << 255;
        // Reading ends at the G with the value 0x12, which lands in the lowest byte, blue.
        QTest::newRow("stops at non-digit") << "12G456" << 0 << 0 << 0x12 << 255;
        // Trimming removes the outer "(#" and ")", leaving the six characters "12-456"; reading
        // then stops at the dash.
        QTest::newRow("inner punctuation stays") << "(#12-456)" << 0 << 0 << 0x12 << 255;
    }
    void fromHex()
    {
        QFETCH(QString, text);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, a);
        const QColor c = Color::fromHex(text);
        QCOMPARE(c.red(), r);
        QCOMPARE(c.green(), g);
        QCOMPARE(c.blue(), b);
        QCOMPARE(c.alpha(), a);
    }

    void toHex_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("red static") << Color::appRed() << "EF3A3A";
        // Half of 255 is 127.5, which rounds to 128, or 80 in hex. Alpha is written last here and
        // is left out for opaque colours, whereas fromHex() reads it first.
        QTest::newRow("half alpha rounds up") << QColor::fromRgbF(1, 0, 0, 0.5) << "FF000080";
        QTest::newRow("theme") << QColor(0x38, 0xB2, 0xCD) << "38B2CD";
        QTest::newRow("gray183 rounds") << Color::appGray183() << "B7B7B7";
    }
    void toHex()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        // A missing result becomes an empty string, so the row fails in the comparison instead of
        // dereferencing an empty optional.
        QCOMPARE(Color::toHex(color).value_or(QString()), hex);
    }

    void toHexOfInvalidIsNone() { QVERIFY(!Color::toHex(QColor()).has_value()); }

    void opaqueRoundTrip()
    {
        for (const QColor &c : {Color::appSlate(), Color::appNavy(), Color::appSkyBlue(), Color::appGold()})
            QCOMPARE(Color::fromHex(*Color::toHex(c)), c);
    }

    // The index wraps around after 18 entries: 18 is 0 again and 35 is 17. Negative indexes count
    // from the end, so -1 is 17, which the % operator of C++ alone would not give. Entries 1 and
    // 15 hold the same colour.
    void pool()
    {
        QCOMPARE(Color::appPoolColor(0), QColor(0x22, 0x2C, 0x31));
        QCOMPARE(Color::appPoolColor(18), QColor(0x22, 0x2C, 0x31));
        QCOMPARE(Color::appPoolColor(35), QColor(0xFF, 0x8D, 0x29));
        QCOMPARE(Color::appPoolColor(1), Color::appPoolColor(15));
        QCOMPARE(Color::appPoolColor(-1), Color::appPoolColor(17));
    }

    void statusColours()
    {
        QCOMPARE(Color::appSkyBlue(), QColor(0x5A, 0xC8, 0xFA));
        QCOMPARE(Color::appGray180(), QColor(0xB4, 0xB4, 0xB4));
        QCOMPARE(Color::appOrange(), QColor(0xFE, 0x5D, 0x23));
        QCOMPARE(Color::appGreen(), QColor(0x23, 0xAB, 0x01));
        QCOMPARE(Color::appRed(), QColor(0xEF, 0x3A, 0x3A));
    }

    // Runs last among the theme checks: the theme is process-wide.
    // The two appearance-dependent colours are the kit bundle's assets.
    void bundleColoursFollowTheAppearance_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("chatList");
        QTest::newRow("light") << false << QColor(0xF4, 0xF5, 0xF7) << QColor(Qt::white);
        QTest::newRow("dark") << true << QColor(0x1E, 0x1F, 0x22) << QColor(0x2A, 0x2B, 0x2F);
    }
    void bundleColoursFollowTheAppearance()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, background);
        QFETCH(QColor, chatList);
        const QPalette saved = QGuiApplication::palette();
        QPalette palette = saved;
        // The appearance is derived from the brightness of the window colour, so changing this one
        // role is enough to switch it.
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
        QGuiApplication::setPalette(palette);
        QCOMPARE(Color::isDarkAppearance(), dark);
        QCOMPARE(Color::appBkgColor(), background);
        // Checked against the bundle as well as the literal value, so that the function and the
        // asset cannot drift apart.
        QCOMPARE(Color::appBkgColor(), kitResourceBundle().color(QStringLiteral("appBkgColor"), dark));
        QCOMPARE(Color::chatListBkgColor(), chatList);
        QCOMPARE(Color::chatListBkgColor(), kitResourceBundle().color(QStringLiteral("chatListBkgColor"), dark));
        QGuiApplication::setPalette(saved);
    }

    // Needs the theme untouched until now. Setting it must not alter appSlate(), although both
    // start with the same value.
    void themeStartsAsSlateAndIsIndependent()
    {
        QCOMPARE(Color::appThemeColor(), QColor(0x4E, 0x56, 0x73));
        Color::setAppThemeColor(Color::fromHex(QStringLiteral("#38B2CD")));
        QCOMPARE(Color::appThemeColor(), QColor(0x38, 0xB2, 0xCD));
        QCOMPARE(Color::appSlate(), QColor(0x4E, 0x56, 0x73));
    }

    void gradients()
    {
        const QLinearGradient fade = LinearGradient::appGrayFade();
        // In this mode coordinates are fractions of the painted shape: (0, 1) makes the fade run
        // top to bottom, and (1, 0) makes the glow run left to right at any size.
        QCOMPARE(fade.coordinateMode(), QGradient::ObjectBoundingMode);
        QCOMPARE(fade.finalStop(), QPointF(0, 1));
        const QLinearGradient glow = LinearGradient::appOrangeGlow();
        QCOMPARE(glow.finalStop(), QPointF(1, 0));
        QCOMPARE(glow.stops().size(), 3);
        QCOMPARE(glow.stops().at(1).first, 0.5);
        QCOMPARE(glow.stops().at(1).second, QColor(0xFF, 0x52, 0x30));
        QCOMPARE(LinearGradient::appRedPinkGold().stops().first().second, Color::appRed());

        // Comes last because the replacement stays in place: the glow goes from three stops to
        // two.
        LinearGradient::setAppOrangeGlow(LinearGradient::make({Qt::black, Qt::white}, Qt::Horizontal));
        QCOMPARE(LinearGradient::appOrangeGlow().stops().size(), 2);
    }
};

// Starts a GUI application, which the palette calls need.
QTEST_MAIN(tst_Color)
#include "tst_Color.moc"
