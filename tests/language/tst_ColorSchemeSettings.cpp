/*
 * Checks the choice between system, dark and light and how it becomes an effective colour scheme.
 * The choice is stored as a number, and ColorSchemeSettings replaces an unusable one when it is
 * created. The effective scheme comes from the choice or, for system, from the shared
 * SystemColorScheme, which the tests set by hand in place of a real desktop. Settings store and
 * desktop scheme are shared by the whole process, so init() resets both before every test.
 */
#include "language/ColorSchemeSettings.h"
#include "language/SystemColorScheme.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QDBusVariant>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kKey = QStringLiteral("selectedColorScheme");
}

// Lets the enum be a column type of the data table, from which QFETCH reads it back.
Q_DECLARE_METATYPE(ColorSchemeAppearance)

class tst_ColorSchemeSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The settings home is switched here, ahead of the first init(), which clears settings, and of
    // the tests, which write them.
    void initTestCase()
    {
        useTemporarySettingsHome();
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
    }
    // Qt Test runs this before each data row too, so a value stored by one row cannot reach the
    // next.
    void init()
    {
        clearAllSettings();
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
    }

    void appearances()
    {
        QCOMPARE(allColorSchemeAppearances(),
                 (QList<ColorSchemeAppearance>{ColorSchemeAppearance::system, ColorSchemeAppearance::dark, ColorSchemeAppearance::light}));
        QCOMPARE(colorSchemeAppearanceFromRawValue(1), ColorSchemeAppearance::dark);
        QCOMPARE(colorSchemeAppearanceFromRawValue(3), std::nullopt);
        QCOMPARE(colorSchemeAppearanceFromRawValue(-1), std::nullopt);
        // system has no scheme of its own; the empty result tells the caller to ask the desktop.
        QCOMPARE(colorScheme(ColorSchemeAppearance::system), std::nullopt);
        QCOMPARE(colorScheme(ColorSchemeAppearance::dark), ColorScheme::dark);
        QCOMPARE(titleKey(ColorSchemeAppearance::dark), QStringLiteral("color_scheme_dark"));
        // title() follows the stored language, so writing the setting is enough to switch it; no
        // LanguageSettings object is needed.
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("LanguageManagerSelectedLanguage"), QStringLiteral("en"));
        QCOMPARE(title(ColorSchemeAppearance::dark), QStringLiteral("Dark"));
        AppSettings::shared().setValue(standardSuite(), QStringLiteral("LanguageManagerSelectedLanguage"), QStringLiteral("zh-Hans"));
        QCOMPARE(title(ColorSchemeAppearance::dark), QStringLiteral("深色"));
    }

    void schemeOfAPalette()
    {
        // The window colour decides, whatever the text colour says.
        const auto schemeWith = [](QColor window, QColor text) {
            QPalette p;
            p.setColor(QPalette::Window, window);
            p.setColor(QPalette::WindowText, text);
            return colorSchemeOf(p);
        };
        QCOMPARE(schemeWith(QColor(0x1F, 0x20, 0x24), Qt::white), ColorScheme::dark);
        QCOMPARE(schemeWith(Qt::black, Qt::black), ColorScheme::dark);
        QCOMPARE(schemeWith(QColor(0xF5, 0xF6, 0xF8), Qt::black), ColorScheme::light);
        // The limit lies between grey 127, which is dark, and grey 128, which is light. The text
        // colours are chosen to suggest the opposite.
        QCOMPARE(schemeWith(QColor(128, 128, 128), Qt::white), ColorScheme::light);
        QCOMPARE(schemeWith(QColor(127, 127, 127), Qt::black), ColorScheme::dark);
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ColorSchemeAppearance>("selected");
        QTest::addColumn<int>("storedAfter");
        // An invalid QVariant means that storedValues() writes nothing before creating the
        // settings.
        QTest::newRow("first start") << QVariant() << ColorSchemeAppearance::system << 0;
        QTest::newRow("dark") << QVariant(1) << ColorSchemeAppearance::dark << 1;
        QTest::newRow("light") << QVariant(2) << ColorSchemeAppearance::light << 2;
        // From here on the stored value is unusable: a number outside 0 to 2, or not a number. The
        // text "1" and true are not converted to 1 (dark); all give system, and 0 is written back.
        QTest::newRow("seven") << QVariant(7) << ColorSchemeAppearance::system << 0;
        QTest::newRow("minus one") << QVariant(-1) << ColorSchemeAppearance::system << 0;
        QTest::newRow("a text") << QVariant("1") << ColorSchemeAppearance::system << 0;
        QTest::newRow("a Boolean") << QVariant(true) << ColorSchemeAppearance::system << 0;
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(ColorSchemeAppearance, selected);
        QFETCH(int, storedAfter);
        if (stored.isValid())
            AppSettings::shared().setValue(standardSuite(), kKey, stored);
        // Creating the object is the step under test: the stored value must be in place before it,
        // and the corrected one is expected after it.
        ColorSchemeSettings settings;
        QCOMPARE(settings.selectedAppearance(), selected);
        QCOMPARE(AppSettings::shared().value(standardSuite(), kKey), QVariant(qlonglong(storedAfter)));
    }

    void writingStoresAtOnce()
    {
        ColorSchemeSettings settings;
        // Starts at a value that is never stored here, so a signal that does not come fails the
        // comparison with 2. The slot runs during the emit and therefore shows what the store held
        // at that moment.
        int storedWhenHeard = -1;
        connect(&settings, &ColorSchemeSettings::selectedAppearanceChanged, this,
                [&] { storedWhenHeard = AppSettings::shared().value(standardSuite(), kKey).toInt(); });
        settings.setSelectedAppearance(ColorSchemeAppearance::light);
        QCOMPARE(AppSettings::shared().value(standardSuite(), kKey).toInt(), 2);
        QCOMPARE(storedWhenHeard, 2);
    }

    void effectiveSchemeFollowsTheDesktopOnlyForSystem()
    {
        ColorSchemeSettings settings;
        QSignalSpy effective(&settings, &ColorSchemeSettings::effectiveColorSchemeChanged);
        QCOMPARE(settings.effectiveColorScheme(), ColorScheme::light);
        // The choice is still system, so the desktop change reaches the effective scheme and gives
        // the first signal.
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::dark);
        QCOMPARE(settings.effectiveColorScheme(), ColorScheme::dark);
        QCOMPARE(effective.size(), 1);
        // The desktop is dark at this point, so choosing light changes the effective scheme and
        // gives the second signal.
        settings.setSelectedAppearance(ColorSchemeAppearance::light);
        QCOMPARE(settings.effectiveColorScheme(), ColorScheme::light);
        QCOMPARE(effective.size(), 2);
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::dark);
        QCOMPARE(effective.size(), 2); // a fixed choice ignores the desktop
        // The desktop turned dark while it was being ignored; going back to system must pick up
        // its current state, not the last one that was followed.
        settings.setSelectedAppearance(ColorSchemeAppearance::system);
        QCOMPARE(settings.effectiveColorScheme(), ColorScheme::dark);
    }

    void portalValues()
    {
        // Only 1 means dark. 2, 0 (no preference) and a value that is not a number, such as the
        // text below, give light.
        QCOMPARE(SystemColorScheme::fromPortalValue(QVariant(1u)), ColorScheme::dark);
        QCOMPARE(SystemColorScheme::fromPortalValue(QVariant(2u)), ColorScheme::light);
        QCOMPARE(SystemColorScheme::fromPortalValue(QVariant(0u)), ColorScheme::light);
        // Read() wraps the value in one more variant.
        QCOMPARE(SystemColorScheme::fromPortalValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u))))),
                 ColorScheme::dark);
        QCOMPARE(SystemColorScheme::fromPortalValue(QVariant(QStringLiteral("dark"))), ColorScheme::light);
    }
};

QTEST_GUILESS_MAIN(tst_ColorSchemeSettings)
#include "tst_ColorSchemeSettings.moc"
