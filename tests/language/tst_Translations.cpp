#include "AppBasic/KitResourceBundle.h"
#include "AppBasic/Localizations.h"
#include "language/Localized.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

namespace {
struct Table {
    QMap<QString, QString> texts; // source → translation
    QStringList problems;
};

Table readTs(const QString &path)
{
    Table t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        t.problems << QStringLiteral("cannot open ") + path;
        return t;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            if (context != QLatin1String("Localizable"))
                t.problems << QStringLiteral("context %1 in %2").arg(context, path);
            if (!type.isEmpty())
                t.problems << QStringLiteral("%1 is %2").arg(source, type);
            if (text.isEmpty())
                t.problems << QStringLiteral("%1 has no text").arg(source);
            if (t.texts.contains(source))
                t.problems << QStringLiteral("%1 twice").arg(source);
            t.texts.insert(source, text);
        }
    }
    if (xml.hasError())
        t.problems << xml.errorString();
    return t;
}

QString translationsDir()
{
    return qEnvironmentVariable("TOVIX_TEST_SOURCE_DIR") + QStringLiteral("/resources/translations");
}
} // namespace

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
        const Table en = readTs(sourceFolder + QStringLiteral("/Localizable_en.ts"));
        const Table zh = readTs(sourceFolder + QStringLiteral("/Localizable_zh_Hans.ts"));
        QVERIFY2(en.problems.isEmpty(), qPrintable(en.problems.join(QStringLiteral("; "))));
        QVERIFY2(zh.problems.isEmpty(), qPrintable(zh.problems.join(QStringLiteral("; "))));
        QVERIFY(!en.texts.isEmpty());
        QStringList onlyOne;
        for (const QString &k : en.texts.keys())
            if (!zh.texts.contains(k))
                onlyOne << k + QStringLiteral(" (no Chinese)");
        for (const QString &k : zh.texts.keys())
            if (!en.texts.contains(k))
                onlyOne << k + QStringLiteral(" (no English)");
        QVERIFY2(onlyOne.isEmpty(), qPrintable(onlyOne.join(QStringLiteral(", "))));

        QCOMPARE(availableLocalizations(builtFolder), (QStringList{"en", "zh-Hans"}));
        for (const auto &[code, table] : {std::pair{QStringLiteral("en"), &en}, std::pair{QStringLiteral("zh-Hans"), &zh}}) {
            const LocalizableTable *built = LocalizableTable::at(localizationTablePath(builtFolder, code));
            QVERIFY(built);
            for (auto it = table->texts.cbegin(); it != table->texts.cend(); ++it)
                QCOMPARE(built->text(it.key()), it.value());
        }
    }
};

QTEST_GUILESS_MAIN(tst_Translations)
#include "tst_Translations.moc"
