/*
 * Checks the way from a stored language code to the text shown. LanguageSettings reads the code
 * when it is created, or picks one from the desktop's languages, and stores the result.
 * localized() goes by the store and not by a LanguageSettings object, so several tests only write
 * the setting and look up a key. init() empties the store and pretends a Chinese desktop, which is
 * the starting point of every test that sets no other languages.
 */
#include "AppBasic/Localizations.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "../AppBasic/TestSettingsHome.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
const QString kKey = QStringLiteral("LanguageManagerSelectedLanguage");

// Reads the store directly and not through LanguageSettings, so the tests see what was really
// written.
QVariant storedLanguage()
{
    return AppSettings::shared().value(standardSuite(), kKey);
}
} // namespace

// Lets the enum be a column type in firstStart_data().
Q_DECLARE_METATYPE(Languages)

class tst_LanguageSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTemporarySettingsHome(); }
    void init()
    {
        clearAllSettings();
        setUiLanguagesForTesting(QStringList{QStringLiteral("zh-CN"), QStringLiteral("zh-Hans-CN"), QStringLiteral("zh")});
    }

    void codes()
    {
        // The order is that of the enum's values, because the loop below casts the index: 0 is
        // "ar" and 50 is "deviceLanguage". A code put in another place here would be compared with
        // the wrong language.
        const QStringList all{"ar", "en", "nl", "ja", "ko", "vi", "ru", "sv", "fr", "es", "pt", "it", "de",
                              "da", "fi", "nb", "tr", "el", "id", "ms", "th", "hi", "hu", "pl", "cs", "sk",
                              "uk", "hr", "ca", "ro", "he", "ur", "fa", "ku", "arc", "sl", "ml", "am", "en-GB",
                              "en-AU", "en-CA", "en-IN", "fr-CA", "es-MX", "pt-BR", "zh-Hans", "zh-Hant",
                              "zh-HK", "es-419", "pt-PT", "deviceLanguage"};
        QCOMPARE(all.size(), 51);
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(languageCode(Languages(i)), all[i]);
            // Checked both ways, so that a code written to the store leads back to the same
            // language.
            QCOMPARE(languagesFromCode(all[i]), std::optional<Languages>(Languages(i)));
        }
        // Codes and key names are matched with their exact case, and an empty text names no
        // language.
        QCOMPARE(languagesFromCode(QStringLiteral("zh-hans")), std::nullopt);
        QCOMPARE(languagesFromCode(QStringLiteral("EN")), std::nullopt);
        QCOMPARE(languagesFromCode(QString()), std::nullopt);
        QCOMPARE(defaultsKeysFromText(kKey), DefaultsKeys::selectedLanguage);
        QCOMPARE(defaultsKeyText(DefaultsKeys::selectedColorScheme), QStringLiteral("selectedColorScheme"));
        QCOMPARE(defaultsKeysFromText(QStringLiteral("selectedcolorscheme")), std::nullopt);
    }

    void firstStart_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Languages>("defaultLanguage");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Languages>("selected");
        QTest::addColumn<QString>("storedAfter");
        const QStringList zh{"zh-CN", "zh-Hans-CN", "zh"};
        // With nothing stored and deviceLanguage as default, the desktop's languages choose among
        // the existing tables. German and "C" match none, so the next two rows end at English. The
        // language found is stored, not "deviceLanguage".
        QTest::newRow("nothing stored, Chinese desktop") << QVariant() << Languages::deviceLanguage << zh << Languages::zhHans << "zh-Hans";
        QTest::newRow("nothing stored, German desktop") << QVariant() << Languages::deviceLanguage << QStringList{"de-DE", "de"} << Languages::en << "en";
        QTest::newRow("nothing stored, C locale") << QVariant() << Languages::deviceLanguage << QStringList{"C"} << Languages::en << "en";
        // A concrete default wins over the desktop, which is Chinese here.
        QTest::newRow("nothing stored, default en") << QVariant() << Languages::en << zh << Languages::en << "en";
        // A stored "deviceLanguage" is a valid choice and stays as it is; it is not replaced by
        // the language it stands for at the moment.
        QTest::newRow("stored deviceLanguage") << QVariant("deviceLanguage") << Languages::deviceLanguage << zh << Languages::deviceLanguage << "deviceLanguage";
        QTest::newRow("stored ar") << QVariant("ar") << Languages::deviceLanguage << zh << Languages::ar << "ar";
        // A text that names no language gives deviceLanguage whatever the default is: the next row
        // has English as default and still ends there.
        QTest::newRow("stored code names no language") << QVariant("fr-XX") << Languages::deviceLanguage << zh << Languages::deviceLanguage << "deviceLanguage";
        QTest::newRow("stored code in other case") << QVariant("EN") << Languages::en << zh << Languages::deviceLanguage << "deviceLanguage";
        // A value that is not text is treated as if the store were empty, so the desktop decides
        // and "zh-Hans" replaces the 5.
        QTest::newRow("stored number counts as nothing") << QVariant(5) << Languages::deviceLanguage << zh << Languages::zhHans << "zh-Hans";
    }
    void firstStart()
    {
        QFETCH(QVariant, stored);
        QFETCH(Languages, defaultLanguage);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Languages, selected);
        QFETCH(QString, storedAfter);
        // Desktop languages and stored value are both set before the LanguageSettings object
        // exists, since its first choice depends on them.
        setUiLanguagesForTesting(uiLanguages);
        if (stored.isValid())
            AppSettings::shared().setValue(standardSuite(), kKey, stored);
        LanguageSettings settings(defaultLanguage);
        QCOMPARE(settings.selectedLanguage(), selected);
        QCOMPARE(storedLanguage(), QVariant(storedAfter));
        // And it survives a restart of the store.
        AppSettings::shared().sync();
        AppSettings::shared().reloadForTesting();
        QCOMPARE(storedLanguage(), QVariant(storedAfter));
    }

    void localeAndDirection_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("ar") << "ar" << true;
        QTest::newRow("he") << "he" << true;
        QTest::newRow("fa") << "fa" << true;
        QTest::newRow("ur") << "ur" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("zh-Hans") << "zh-Hans" << false;
        QTest::newRow("deviceLanguage") << "deviceLanguage" << false;
    }
    void localeAndDirection()
    {
        QFETCH(QString, code);
        QFETCH(bool, rightToLeft);
        AppSettings::shared().setValue(standardSuite(), kKey, code);
        LanguageSettings settings;
        // The identifier is the stored code itself, even for "deviceLanguage", which is not
        // resolved to a real locale name.
        QCOMPARE(settings.localeIdentifier(), code);
        QCOMPARE(settings.isRightToLeft(), rightToLeft);
        QCOMPARE(settings.layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void deviceLanguageFormatsWithTheSystemLocale()
    {
        AppSettings::shared().setValue(standardSuite(), kKey, QStringLiteral("deviceLanguage"));
        LanguageSettings settings;
        // Formatting is where deviceLanguage does get resolved: locale() gives the system's locale
        // until a concrete language is chosen.
        QCOMPARE(settings.locale(), QLocale::system());
        settings.setSelectedLanguage(Languages::en);
        QCOMPARE(settings.locale().language(), QLocale::English);
    }

    void writingStoresBeforeObserversHear()
    {
        LanguageSettings settings;
        QString storedWhenHeard;
        QString textWhenHeard;
        // Looks up a text from inside the slot, as an observer redrawing itself would. That gives
        // "System" only if the new code is stored before the signal goes out; otherwise the lookup
        // would still use the Chinese chosen at creation.
        connect(&settings, &LanguageSettings::selectedLanguageChanged, this, [&] {
            storedWhenHeard = storedLanguage().toString();
            textWhenHeard = localized(QStringLiteral("color_scheme_system"));
        });
        QSignalSpy spy(&settings, &LanguageSettings::selectedLanguageChanged);
        settings.setSelectedLanguage(Languages::en);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(storedWhenHeard, QStringLiteral("en"));
        QCOMPARE(textWhenHeard, QStringLiteral("System"));
        settings.setSelectedLanguage(Languages::en); // no change: no signal
        QCOMPARE(spy.size(), 1);
    }

    void lookup_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QVariant("zh-Hans") << "color_scheme_dark" << "深色";
        QTest::newRow("English") << QVariant("en") << "color_scheme_dark" << "Dark";
        // A key without a text comes back unchanged, so callers get something to show and no
        // error.
        QTest::newRow("missing key") << QVariant("en") << "no_such_key" << "no_such_key";
        QTest::newRow("Chinese key missing") << QVariant("zh-Hans") << "上拉加载更多?" << "上拉加载更多?";
        // French is a known language but has no table. The lookup does not turn to English; it
        // returns the key.
        QTest::newRow("language without a table") << QVariant("fr") << "color_scheme_dark" << "color_scheme_dark";
        // The lookup needs the exact code too: neither other case nor the underscore used in the
        // .ts file names finds the Chinese table.
        QTest::newRow("code in other case") << QVariant("zh-hans") << "color_scheme_dark" << "color_scheme_dark";
        QTest::newRow("file-name spelling") << QVariant("zh_Hans") << "color_scheme_dark" << "color_scheme_dark";
        // Resolved through the desktop languages that init() set to Chinese.
        QTest::newRow("device language is Chinese") << QVariant("deviceLanguage") << "color_scheme_dark" << "深色";
        // Without a stored text, localized() uses English although the desktop is Chinese. This
        // differs from LanguageSettings, which would pick and store "zh-Hans" in the same state.
        QTest::newRow("nothing stored") << QVariant() << "color_scheme_dark" << "Dark";
        QTest::newRow("a number stored") << QVariant(3) << "color_scheme_dark" << "Dark";
    }
    void lookup()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, key);
        QFETCH(QString, text);
        if (stored.isValid())
            AppSettings::shared().setValue(standardSuite(), kKey, stored);
        QCOMPARE(localized(key), text);
    }

    void lookupFollowsEveryWrite()
    {
        // Creating the object stores "zh-Hans" for the Chinese desktop, and this is why the first
        // lookup is already Chinese. The same lookup on an empty store would give English.
        LanguageSettings settings;
        QCOMPARE(localized(QStringLiteral("color_scheme_light")), QStringLiteral("浅色"));
        settings.setSelectedLanguage(Languages::en);
        QCOMPARE(localized(QStringLiteral("color_scheme_light")), QStringLiteral("Light"));
    }

    // Eight threads make 500 lookups each, 4000 in all, and none may return anything but "Dark".
    // The language is written before the threads start, so they only read while they run.
    void lookupFromManyThreads()
    {
        AppSettings::shared().setValue(standardSuite(), kKey, QStringLiteral("en"));
        // Atomic because all threads may count at once. They hold it by reference, so they must
        // have ended before this function returns.
        std::atomic<int> wrong{0};
        QList<QThread *> workers;
        for (int t = 0; t < 8; ++t) {
            workers << QThread::create([&] {
                for (int i = 0; i < 500; ++i)
                    if (localized(QStringLiteral("color_scheme_dark")) != QLatin1String("Dark"))
                        ++wrong;
            });
            workers.last()->start();
        }
        for (QThread *w : workers) {
            // A QThread must not be destroyed while it is running, so each is waited for, up to 20
            // seconds, before the delete.
            QVERIFY(w->wait(20000));
            delete w;
        }
        QCOMPARE(wrong.load(), 0);
    }

    void preferredLocalizationsMatch_data()
    {
        QTest::addColumn<QStringList>("ui");
        QTest::addColumn<QStringList>("preferred");
        const QStringList available{"en", "zh-Hans"};
        // All three desktop names lead to the same table, which is listed once.
        QTest::newRow("zh-CN") << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << QStringList{"zh-Hans"};
        QTest::newRow("zh alone") << QStringList{"zh"} << QStringList{"zh-Hans"};
        // A region that writes traditional Chinese must not get the simplified table, so the
        // result is English.
        QTest::newRow("traditional is not simplified") << QStringList{"zh-TW"} << QStringList{"en"};
        // A regional variant falls back to its base language, en-GB to en, and later desktop
        // languages that have a table are kept too.
        QTest::newRow("en-GB then zh") << QStringList{"en-GB", "zh-CN"} << QStringList{"en", "zh-Hans"};
        // The result is never empty in these rows: unknown languages, "C" and an empty list all
        // end at English.
        QTest::newRow("nothing matches") << QStringList{"fr-FR", "de"} << QStringList{"en"};
        QTest::newRow("C") << QStringList{"C"} << QStringList{"en"};
        QTest::newRow("empty") << QStringList{} << QStringList{"en"};
    }
    void preferredLocalizationsMatch()
    {
        QFETCH(QStringList, ui);
        QFETCH(QStringList, preferred);
        // The available codes are passed in, so these rows do not depend on which tables the
        // program carries.
        QCOMPARE(preferredLocalizations({"en", "zh-Hans"}, ui), preferred);
    }

    void availableTables()
    {
        // The first-start and lookup rows build on this set: German falls back to English and
        // French finds no text because only these two tables exist.
        QCOMPARE(appLocalizations(), (QStringList{"en", "zh-Hans"}));
    }
};

QTEST_GUILESS_MAIN(tst_LanguageSettings)
#include "tst_LanguageSettings.moc"
