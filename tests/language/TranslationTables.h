/*
 * Reads the written .ts files and checks that they agree with each other and with the tables built
 * from them. readTs() collects every problem it meets instead of stopping at the first, so one
 * failure message can list them all. verifyTablesCompleteAndBuilt() first requires both files to
 * be free of problems, then to have the same keys, and only then compares each text with the built
 * table.
 */
#pragma once

#include "AppBasic/Localizations.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

// One "Localizable" .ts file as written, and what is wrong with it: another context, an
// unfinished or empty translation, a key twice.
struct Table {
    QMap<QString, QString> texts; // source → translation
    QStringList problems;
};

inline Table readTs(const QString &path)
{
    Table t;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        t.problems << QStringLiteral("cannot open ") + path;
        return t;
    }
    QXmlStreamReader xml(&file);
    // Both live across iterations because a translation is judged by the context name and source
    // text read before it.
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
            // The attribute has to be read first: readElementText() moves the reader to the
            // closing tag, where the attributes are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            if (context != QLatin1String("Localizable"))
                t.problems << QStringLiteral("context %1 in %2").arg(context, path);
            // A type of any value is a problem, not only "unfinished".
            if (!type.isEmpty())
                t.problems << QStringLiteral("%1 is %2").arg(source, type);
            if (text.isEmpty())
                t.problems << QStringLiteral("%1 has no text").arg(source);
            // Must come before the insert, which replaces the earlier text and would hide the
            // duplicate.
            if (t.texts.contains(source))
                t.problems << QStringLiteral("%1 twice").arg(source);
            t.texts.insert(source, text);
        }
    }
    // Malformed XML also makes atEnd() true, so the loop ends quietly and the error has to be
    // asked for here.
    if (xml.hasError())
        t.problems << xml.errorString();
    return t;
}

inline QString translationsDir()
{
    return qEnvironmentVariable("TOVIX_TEST_SOURCE_DIR") + QStringLiteral("/resources/translations");
}

// Every key of the set in `sourceFolder` has an English and a Chinese text, and the tables built
// into `builtFolder` give exactly those texts.
inline void verifyTablesCompleteAndBuilt(const QString &sourceFolder, const QString &builtFolder)
{
    // The QVERIFY and QCOMPARE macros return from this function only; the calling test goes on
    // after a failure here.
    const Table en = readTs(sourceFolder + QStringLiteral("/Localizable_en.ts"));
    const Table zh = readTs(sourceFolder + QStringLiteral("/Localizable_zh_Hans.ts"));
    QVERIFY2(en.problems.isEmpty(), qPrintable(en.problems.join(QStringLiteral("; "))));
    QVERIFY2(zh.problems.isEmpty(), qPrintable(zh.problems.join(QStringLiteral("; "))));
    QVERIFY(!en.texts.isEmpty());
    // Keys are compared in both directions and gathered first, so the message names each one that
    // lacks a partner.
    QStringList onlyOne;
    for (const QString &k : en.texts.keys())
        if (!zh.texts.contains(k))
            onlyOne << k + QStringLiteral(" (no Chinese)");
    for (const QString &k : zh.texts.keys())
        if (!en.texts.contains(k))
            onlyOne << k + QStringLiteral(" (no English)");
    QVERIFY2(onlyOne.isEmpty(), qPrintable(onlyOne.join(QStringLiteral(", "))));

    // The comparison covers the order of the codes as well, and an additional built language fails
    // it.
    QCOMPARE(availableLocalizations(builtFolder), (QStringList{"en", "zh-Hans"}));
    for (const auto &[code, table] : {std::pair{QStringLiteral("en"), &en}, std::pair{QStringLiteral("zh-Hans"), &zh}}) {
        const LocalizableTable *built = LocalizableTable::at(localizationTablePath(builtFolder, code));
        QVERIFY(built);
        for (auto it = table->texts.cbegin(); it != table->texts.cend(); ++it)
            QCOMPARE(built->text(it.key()), it.value());
    }
}
