#include "AppBasic/KitResourceBundle.h"
#include "language/Localized.h"

#include "TranslationTables.h"

#include <QTest>

class tst_Translations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every key has an English and a Chinese text, and the built tables are the ones in the sources.
    void tablesAreCompleteAndBuilt_data()
    {
        QTest::addColumn<QString>("sourceFolder");
        QTest::addColumn<QString>("builtFolder");
        QTest::newRow("application") << translationsDir() << appLocalizationsFolder();
        QTest::newRow("kit") << translationsDir() + QStringLiteral("/kit")
                             << kitResourceBundle().path() + QStringLiteral("/translations");
    }
    void tablesAreCompleteAndBuilt()
    {
        QFETCH(QString, sourceFolder);
        QFETCH(QString, builtFolder);
        verifyTablesCompleteAndBuilt(sourceFolder, builtFolder);
    }
};

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_Translations.moc"
