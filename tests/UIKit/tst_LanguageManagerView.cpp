/*
 * Runs LanguageManagerView around a probe window and checks that a change of language or colour
 * scheme reaches the stored settings, the texts, the locale, the layout direction and the palette.
 * Changes come from key presses on the two pickers or straight from the settings singletons, so
 * both directions are covered. One root and one window serve all the tests, which must therefore
 * run in order: the first expects a Chinese start, the second switches to English, and the later
 * ones carry on from there.
 */
#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "language/ColorSchemeSettings.h"
#include "UIKit/LanguageManagerView.h"
#include "UIKit/LanguageSelectView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "language/SystemColorScheme.h"
#include "UIKit/ThemePalette.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QApplication>
#include <QProxyStyle>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

namespace {
// A window as other modules write them: localised texts set in retranslateUi().
class ProbeWindow : public QMainWindow
{
public:
    ProbeWindow()
    {
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        title = new QLabel;
        languagePicker = new LanguageSelectView;
        schemePicker = new ColorSchemeAppearanceSelectView;
        layout->addWidget(title);
        layout->addWidget(languagePicker);
        layout->addWidget(schemePicker);
        setCentralWidget(central);
        // The label gets its text nowhere else, so this callback has to run once at the start as
        // well as after each change.
        retranslateOnLanguageChange(this, [this] { title->setText(localized(QStringLiteral("color_scheme_system"))); });
    }
    QLabel *title;
    LanguageSelectView *languagePicker;
    ColorSchemeAppearanceSelectView *schemePicker;
    // Counts Qt's own LanguageChange events, separately from the callback that sets the title.
    int languageChangeEvents = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            ++languageChangeEvents;
        // The base class still gets the event after it is counted.
        QMainWindow::changeEvent(event);
    }
};

// Gives the entries in display order, so a test can compare the whole list at once.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Reads the stored value itself, past the settings objects, as text. An enum kept as a number
// therefore compares as "0" or "2".
QString stored(const char *key)
{
    return AppSettings::shared().value(standardSuite(), QString::fromLatin1(key)).toString();
}
} // namespace

class tst_LanguageManagerView : public QObject
{
    Q_OBJECT
    LanguageManagerView *root = nullptr;
    // Filled in by the factory passed to root, so it is null until root has made its content.
    ProbeWindow *window = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The settings home is switched before anything is cleared or read, and the desktop
        // language and scheme are fixed before root is built, since the first start depends on
        // them.
        useTemporarySettingsHome();
        clearAllSettings();
        setUiLanguagesForTesting(QStringList{QStringLiteral("zh-CN")}); // a Chinese desktop, first start
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
        root = new LanguageManagerView([this] { return window = new ProbeWindow; });
        root->resize(800, 600);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
    }
    void cleanupTestCase() { delete root; }

    void firstStartIsChinese()
    {
        // The desktop's zh-CN is stored as the concrete language zh-Hans, while the colour scheme
        // starts at "0", which follows the system.
        QCOMPARE(stored("LanguageManagerSelectedLanguage"), QStringLiteral("zh-Hans"));
        QCOMPARE(stored("selectedColorScheme"), QStringLiteral("0"));
        QCOMPARE(root->content(), window);
        const auto *style = qobject_cast<QProxyStyle *>(QApplication::style()); // the kit's, over Fusion
        // The cast gives null if the application style is Fusion itself and not a proxy around it.
        QVERIFY(style);
        QCOMPARE(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
        QCOMPARE(window->title->text(), QStringLiteral("跟随系统"));
        // Language names stay in their own language; only the first entry is translated, as the
        // English lists in the next test show.
        QCOMPARE(itemTexts(window->languagePicker), (QStringList{"跟随系统", "简体中文", "English"}));
        QCOMPARE(itemTexts(window->schemePicker), (QStringList{"跟随系统", "深色", "浅色"}));
        QCOMPARE(window->languagePicker->currentIndex(), 1);
        QCOMPARE(window->schemePicker->currentIndex(), 0);
        QCOMPARE(QLocale().language(), QLocale::Chinese);
    }

    void pickingEnglishUpdatesTheOpenWindow()
    {
        const int eventsBefore = window->languageChangeEvents;
        window->languagePicker->setFocus();
        // Down moves from index 1 to index 2 along the path a user takes, so the picker itself has
        // to write the setting.
        QTest::keyClick(window->languagePicker, Qt::Key_Down); // the user moves to "English"
        QCOMPARE(LanguageSettings::shared().selectedLanguage(), Languages::en);
        QCOMPARE(stored("LanguageManagerSelectedLanguage"), QStringLiteral("en"));
        // Compared without waiting: the texts must be right as soon as the key press has been
        // handled.
        QCOMPARE(window->title->text(), QStringLiteral("System"));
        QCOMPARE(itemTexts(window->languagePicker), (QStringList{"System", "简体中文", "English"}));
        QCOMPARE(itemTexts(window->schemePicker), (QStringList{"System", "Dark", "Light"}));
        QCOMPARE(window->languagePicker->currentIndex(), 2);
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(root->locale().language(), QLocale::English);
        QCOMPARE(window->locale().language(), QLocale::English);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        // The event may arrive later through the event loop, so this check is retried.
        QTRY_VERIFY(window->languageChangeEvents > eventsBefore); // Qt's own widgets hear it too
    }

    void aRightToLeftLanguageSetElsewhere()
    {
        LanguageSettings::shared().setSelectedLanguage(Languages::ar);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        // The application's direction changes at once, but the window may take it over later.
        QTRY_COMPARE(window->layoutDirection(), Qt::RightToLeft);
        // Not one of the picker's entries: it shows none and writes nothing.
        QCOMPARE(window->languagePicker->currentIndex(), -1);
        // Without a table for the language, the lookup hands back the key itself.
        QCOMPARE(window->title->text(), QStringLiteral("color_scheme_system")); // no Arabic table
        QCOMPARE(stored("LanguageManagerSelectedLanguage"), QStringLiteral("ar"));
        // Puts English back, which the tests after this one rely on.
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    void colourScheme()
    {
        const QColor lightWindow = tovixPalette(ColorScheme::light).color(QPalette::Window);
        const QColor darkWindow = tovixPalette(ColorScheme::dark).color(QPalette::Window);
        // If both palettes had the same window colour, the comparisons below would prove nothing.
        QVERIFY(lightWindow != darkWindow);
        QCOMPARE(window->palette().color(QPalette::Window), lightWindow);

        // system follows the desktop
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::dark);
        // The root knows its scheme at once; the window's palette is given time to follow.
        QCOMPARE(root->appliedColorScheme(), ColorScheme::dark);
        QTRY_COMPARE(window->palette().color(QPalette::Window), darkWindow);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), themeColor());
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::light);
        QTRY_COMPARE(window->palette().color(QPalette::Window), lightWindow);

        // an explicit choice holds whatever the desktop says
        SystemColorScheme::shared().setColorSchemeForTesting(ColorScheme::dark);
        window->schemePicker->setFocus();
        // End selects the last entry. The entries are system 0, dark 1 and light 2, so "2" is
        // stored, and the window turns light although the desktop is dark.
        QTest::keyClick(window->schemePicker, Qt::Key_End); // "Light"
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::light);
        QCOMPARE(stored("selectedColorScheme"), QStringLiteral("2"));
        QTRY_COMPARE(window->palette().color(QPalette::Window), lightWindow);
        QCOMPARE(window->schemePicker->palette().color(QPalette::ButtonText), pickerTextColor(ColorScheme::light));

        ColorSchemeSettings::shared().setSelectedAppearance(ColorSchemeAppearance::dark);
        QTRY_COMPARE(window->palette().color(QPalette::Window), darkWindow);
        // The setting was changed behind the picker's back, so the picker has to move to index 1
        // by itself.
        QCOMPARE(window->schemePicker->currentIndex(), 1);
        QCOMPARE(window->schemePicker->palette().color(QPalette::ButtonText), pickerTextColor(ColorScheme::dark));
    }

    void pickerEntries()
    {
        // The order matters too, since the tests above address the entries by index.
        QCOMPARE(LanguageSelectView::entries(), (QList<Languages>{Languages::deviceLanguage, Languages::zhHans, Languages::en}));
        // A language the picker doesn't offer falls back to its code.
        QCOMPARE(LanguageSelectView::entryText(Languages::fr), QStringLiteral("fr"));
        QCOMPARE(LanguageSelectView::entryText(Languages::deviceLanguage), title(ColorSchemeAppearance::system));
        QFont font = window->languagePicker->font();
        QVERIFY(font.bold());
        // pixelSize is -1 for a font sized in points, so this also checks that the size was set in
        // pixels.
        QCOMPARE(font.pixelSize(), 16);
    }
};

QTEST_MAIN(tst_LanguageManagerView)
#include "tst_LanguageManagerView.moc"
