#include "AppAccountLogin/ModuleBundle.h"
#include "language/LanguageSettings.h"

#include "AccountTestSupport.h"
#include "TranslationTables.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The account module's own bundle and its texts.
class tst_AccountResources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_language = LanguageSettings::shared().selectedLanguage();
    }
    // The test-mode settings folder is shared with other suites: leave it as it was found.
    void cleanupTestCase() { LanguageSettings::shared().setSelectedLanguage(m_language); }

    void tablesAreCompleteAndBuilt()
    {
        QVERIFY(moduleBundle().path());
        verifyTablesCompleteAndBuilt(translationsDir() + QStringLiteral("/account"),
                                     *moduleBundle().path() + QStringLiteral("/translations"));
    }

    // The places in order, a missing place skipped: here the bundle is only in the module's own
    // resources, the second place.
    void foundInTheModulesResources()
    {
        QTemporaryDir empty;
        AccountLogCapture capture;
        const ModuleBundle bundle = ModuleBundle::locate({empty.path() + QStringLiteral("/missing"), QStringLiteral(":"),
                                                          empty.path()});
        QCOMPARE(bundle.path(), QStringLiteral(":/AppAccountLogin_AppAccountLogin.bundle"));
        QVERIFY(capture.lines().isEmpty());
        QCOMPARE(ModuleBundle::defaultCandidateFolders().size(), 3);

        // An installed copy in the first place comes before it.
        QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("AppAccountLogin_AppAccountLogin.bundle")));
        QCOMPARE(ModuleBundle::locate({empty.path(), QStringLiteral(":")}).path(),
                 empty.path() + QStringLiteral("/AppAccountLogin_AppAccountLogin.bundle"));
    }

    // Nowhere: said once, and every text is its key.
    void missingBundle()
    {
        QTemporaryDir empty;
        AccountLogCapture capture;
        const ModuleBundle bundle = ModuleBundle::locate({empty.path(), QString()});
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("unable to find bundle named AppAccountLogin_AppAccountLogin")});
        QCOMPARE(bundle.path(), std::nullopt);
        QCOMPARE(bundle.localizedString(QStringLiteral("欢迎回来")), QStringLiteral("欢迎回来"));
    }

    void followsTheChosenLanguage_data()
    {
        QTest::addColumn<Languages>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << Languages::zhHans << QStringLiteral("欢迎回来");
        QTest::newRow("English") << Languages::en << QStringLiteral("Welcome back");
    }
    void followsTheChosenLanguage()
    {
        QFETCH(Languages, language);
        QFETCH(QString, text);
        LanguageSettings::shared().setSelectedLanguage(language);
        QCOMPARE(accountLocalized(QStringLiteral("欢迎回来")), text);
        QCOMPARE(accountLocalized(QStringLiteral("no such key")), QStringLiteral("no such key"));
    }

    void record() { QCOMPARE(AppAccountLogin().text, QStringLiteral("Hello, World!")); }

private:
    Languages m_language = Languages::zhHans;
};

QTEST_GUILESS_MAIN(tst_AccountResources)
#include "tst_AccountResources.moc"
