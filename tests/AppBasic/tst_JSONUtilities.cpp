/*
 * Pins down how the kit turns dictionaries, text and records into JSON and back, and above all how
 * each function reports failure. Some calls return an empty optional, others throw a JSONError
 * whose kind tells the cause, and the tests keep the two apart. Three small record types feed the
 * record tests: one that becomes an object, one that becomes an array, and one that can hold a
 * number JSON has no form for.
 */
#include "AppBasic/DictionaryHelpers.h"
#include "AppBasic/JSONUtilities.h"

#include <QDateTime>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {
struct Profile {
    std::string name;
    int age = 0;
    bool admin = false;
    friend bool operator==(const Profile &, const Profile &) = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Profile, name, age, admin)

struct Tags {
    // Converts to a bare array, so it is a valid record with no dictionary form.
    std::vector<std::string> tags;
};
void to_json(kit::JSON &j, const Tags &t) { j = t.tags; }
void from_json(const kit::JSON &j, Tags &t) { t.tags = j.get<std::vector<std::string>>(); }

struct Reading {
    double value = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Reading, value)

template <class F>
std::optional<kit::JSONError::Kind> thrownKind(F f)
{
    // Turns the exception into a value that can be compared. A call that doesn't throw gives
    // nullopt and so fails the comparison; an exception of another type passes through and fails
    // the test.
    try {
        f();
    } catch (const kit::JSONError &e) {
        return e.kind;
    }
    return std::nullopt;
}
} // namespace

Q_DECLARE_METATYPE(QStringConverter::Encoding)

class tst_JSONUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void jsonDataOfDictionaries_data()
    {
        QTest::addColumn<QVariantMap>("dictionary");
        QTest::addColumn<QByteArray>("json"); // empty: nothing
        QTest::newRow("empty") << QVariantMap{} << QByteArray("{}");
        // The slash is written as \/ in the output, which is valid JSON for the same string.
        QTest::newRow("slash escaped") << QVariantMap{{"u", "a/b"}} << QByteArray(R"({"u":"a\/b"})");
        QTest::newRow("nested and null")
            << QVariantMap{{"l", QVariantList{1, true, QVariant::fromValue(nullptr)}}, {"m", QVariantMap{{"x", 1.5}}}}
            << QByteArray(R"({"l":[1,true,null],"m":{"x":1.5}})");
        // From here on the rows hold values JSON can't express, at the top or nested; the whole
        // dictionary is then refused, not just the one entry.
        QTest::newRow("NaN") << QVariantMap{{"n", std::nan("")}} << QByteArray();
        QTest::newRow("infinity") << QVariantMap{{"n", std::numeric_limits<double>::infinity()}} << QByteArray();
        QTest::newRow("date") << QVariantMap{{"d", QDateTime::currentDateTime()}} << QByteArray();
        QTest::newRow("url deep inside") << QVariantMap{{"l", QVariantList{QVariantMap{{"u", QUrl("https://a")}}}}}
                                         << QByteArray();
    }
    void jsonDataOfDictionaries()
    {
        QFETCH(QVariantMap, dictionary);
        QFETCH(QByteArray, json);
        const auto data = kit::jsonData(dictionary);
        // Empty bytes can stand for "no result" because even an empty dictionary produces the two
        // bytes {}.
        if (json.isEmpty())
            QCOMPARE(data, std::nullopt);
        else
            QCOMPARE(data, std::optional<QByteArray>(json));
    }

    void jsonStringNeedsAValidEncoding()
    {
        QCOMPARE(kit::jsonString({{"k", "v"}}, QStringConverter::Utf8), std::optional<QString>(R"({"k":"v"})"));
        QCOMPARE(kit::jsonString({}, QStringConverter::Utf32), std::nullopt); // two bytes are no UTF-32
    }

    void dictionaryHelpers()
    {
        QHash<QString, int> mine{{"a", 1}, {"b", 2}};
        kit::updateValues(mine, {});
        QCOMPARE(mine, (QHash<QString, int>{{"a", 1}, {"b", 2}}));
        // Values from the second dictionary win: b goes from 2 to 20, c is added, and a is left as
        // it was.
        kit::updateValues(mine, {{"b", 20}, {"c", 3}});
        QCOMPARE(mine, (QHash<QString, int>{{"a", 1}, {"b", 20}, {"c", 3}}));

        QCOMPARE(kit::valuesSortedByKey(QHash<int, QString>{}), QList<QString>{});
        // Keys are ordered as numbers, so -1 comes before 0 and 2, whatever order the hash
        // iterates in.
        QCOMPARE(kit::valuesSortedByKey(QHash<int, QString>{{2, "two"}, {-1, "minus one"}, {0, "zero"}}),
                 (QList<QString>{"minus one", "zero", "two"}));

        QCOMPARE(kit::mix(3, 7, 1), 3.0);
        QCOMPARE(kit::mix(3, 7, 0), 7.0);
        // The third argument is the share of the first value: 0 * 0.25 + 10 * 0.75 = 7.5.
        QCOMPARE(kit::mix(0, 10, 0.25), 7.5);
    }

    void textToDictionary()
    {
        QCOMPARE(kit::jsonDictionary(QStringLiteral(R"({"a": 1})")), std::optional<QVariantMap>(QVariantMap{{"a", 1}}));
        // Well-formed JSON of the wrong shape and malformed JSON throw different kinds, so a
        // caller can tell them apart.
        QCOMPARE(thrownKind([] { kit::jsonDictionary(QStringLiteral("[1, 2]")); }), kit::JSONError::Kind::notADictionary);
        QCOMPARE(thrownKind([] { kit::jsonDictionary(QStringLiteral("5")); }), kit::JSONError::Kind::notADictionary);
        QCOMPARE(thrownKind([] { kit::jsonDictionary(QStringLiteral("{")); }), kit::JSONError::Kind::parse);
        QCOMPARE(kit::jsonDictionary(QString(QChar(0xD800))), std::nullopt); // a lone surrogate has no UTF-8 form
    }

    void textToAnyValue()
    {
        QCOMPARE(kit::jsonObject(QStringLiteral("5")), std::optional<QVariant>(qlonglong(5)));
        const auto null = kit::jsonObject(QStringLiteral("null"));
        // A JSON null is a successful result holding a null value; an empty optional is kept for
        // text that can't be encoded.
        QVERIFY(null.has_value());
        QCOMPARE(null->typeId(), int(QMetaType::Nullptr));
        QCOMPARE(kit::jsonObject(QStringLiteral("\"word\"")), std::optional<QVariant>(QStringLiteral("word")));
        // The character has no Latin-1 form, so this fails at encoding, before any parsing, and
        // returns nullopt instead of throwing.
        QCOMPARE(kit::jsonObject(QStringLiteral("\"字\""), QStringConverter::Latin1), std::nullopt);
        QCOMPARE(thrownKind([] { kit::jsonObject(QStringLiteral("nope")); }), kit::JSONError::Kind::parse);
    }

    void prettyPrinting()
    {
        // Unlike jsonDictionary, a bare number and broken text both give nullopt here, with no
        // exception.
        QCOMPARE(kit::prettyJSON(QStringLiteral("5")), std::nullopt);
        QCOMPARE(kit::prettyJSON(QStringLiteral("{")), std::nullopt);
        const auto pretty = kit::prettyJSON(QStringLiteral(R"({"a":{"b":[1,2]}})"));
        QVERIFY(pretty);
        QVERIFY(pretty->count(QLatin1Char('\n')) >= 4);
        // The key b is two levels deep, so four spaces before it mean two per level.
        QVERIFY(pretty->contains(QStringLiteral("\n    \"b\"")));
    }

    void records()
    {
        const Profile p{"li/lei", 30, true};
        const auto viaDictionary = kit::jsonString(p);
        const auto encoded = kit::encodedJSONString(p);
        QVERIFY(viaDictionary && encoded);
        QVERIFY(viaDictionary->contains(QStringLiteral("li\\/lei")));
        // Compared as parsed values, since the two texts may differ in slash escaping or key order
        // and still mean the same.
        QVERIFY(kit::JSON::parse(viaDictionary->toStdString()) == kit::JSON::parse(encoded->toStdString()));
        QCOMPARE(kit::jsonDictionary(p), (QVariantMap{{"name", "li/lei"}, {"age", 30}, {"admin", true}}));

        QCOMPARE(thrownKind([] { kit::jsonDictionary(Tags{{"x"}}); }), kit::JSONError::Kind::notADictionary);
        QCOMPARE(kit::encodedJSONString(Tags{{"x"}}), std::optional<QString>(R"(["x"])"));
        // Reading is a proper object, so the failure comes from the NaN inside it. For a record
        // this throws, where jsonData on a dictionary returns nullopt.
        QCOMPARE(thrownKind([] { kit::jsonString(Reading{std::nan("")}); }), kit::JSONError::Kind::encoding);

        QCOMPARE(kit::serializedJSONString(QVariantList{1, "a"}), QStringLiteral(R"([1,"a"])"));
        // A list is accepted at the top level, but a bare number is not.
        QCOMPARE(thrownKind([] { kit::serializedJSONString(QVariant(5)); }), kit::JSONError::Kind::writing);
    }

    void bridge()
    {
        const kit::ActionModelBridge<Profile> bridge;
        const Profile p{"韩梅梅", 7, false};
        const auto stored = bridge.serialize(p);
        QVERIFY(stored);
        // Round trip through the stored text, non-ASCII name included; the defaulted operator==
        // compares every field.
        QCOMPARE(bridge.deserialize(stored), std::optional<Profile>(p));
        QCOMPARE(bridge.serialize(std::nullopt), std::nullopt);
        QCOMPARE(bridge.deserialize(std::nullopt), std::nullopt);
        QCOMPARE(bridge.deserialize(QStringLiteral("not json")), std::nullopt);
        // The macro that defines Profile's conversion requires each listed field, so age and admin
        // don't fall back to their defaults.
        QCOMPARE(bridge.deserialize(QStringLiteral(R"({"name":"x"})")), std::nullopt); // missing fields
        // jsonDictionary throws for this same record; the bridge reports it as nullopt.
        QCOMPARE(kit::ActionModelBridge<Tags>().serialize(Tags{{"a"}}), std::nullopt); // not a dictionary
    }
};

QTEST_GUILESS_MAIN(tst_JSONUtilities)
#include "tst_JSONUtilities.moc"
