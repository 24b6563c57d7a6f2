/*
 * Checks how keyed containers turn JSON members into typed values, defaults or errors, mostly by
 * comparing rendered text. Two large tables feed one probe each, where a row names the JSON, the
 * strategy settings and the expected result or error. The remaining tests parse a small tree, wrap
 * it in a SuperDecoder and ask its containers directly, so that they can also look at coding paths
 * and storage depth. Two tests work with recorded defaults, which are state of the current thread.
 * They have to consume what they record, or later tests on that thread would see it.
 */
#include "TestSupport.h"

#include <QTest>

using namespace testjson;

// Members missing, null, mismatched or holding JSON text, under each strategy, through decode and
// decodeIfPresent; key conversion; nested containers and super decoders.
class tst_KeyedContainer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests, but a slot ending in _data only fills the table for the
    // slot named before that suffix, which then runs once per row.
    void member_data();
    void member();
    void decodeNilAndContains();
    void snakeCase_data();
    void snakeCase();
    void convertedKeys();
    void pathMapping();
    void alternativeKeysOfTheRecordedDefault();
    void nestedContainers_data();
    void nestedContainers();
    void nestedContainerPaths();
    void nestedContainerOverRecordedDefault();
    void superDecoders();
    void transformerSeesMemberOnTopOfStack();
};

// The result column holds either the rendered value, "none" for an empty optional, or the rendered
// error. An error reads as kind, then the coding path and a colon if the path is not empty, then
// the description. Empty settings leave the strategies at their defaults.
void tst_KeyedContainer::member_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("value"); // empty: the member is missing
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("ifPresent");
    QTest::addColumn<QString>("expected");

    // Typed as QByteArray because the column is. A bare literal streamed into a row becomes a
    // QString, which would not match the column type, hence also the explicit QByteArray("null")
    // below.
    const QByteArray absent;
    const QString keyPhrase = "SuperJSONKey(stringValue: \"v\", intValue: nil) (\"v\")";
    // No path stands before the message: a missing key is reported at the container's own path,
    // here the root, and the key appears only in the text.
    const QString keyNotFound = "keyNotFound No value associated with key " + keyPhrase + ".";

    // Missing members.
    QTest::newRow("absent string") << "String" << absent << "" << false << "\"\"";
    QTest::newRow("absent int") << "Int64" << absent << "" << false << "0";
    QTest::newRow("absent bool") << "Bool" << absent << "" << false << "false";
    QTest::newRow("absent int if present") << "Int64" << absent << "" << true << "none";
    QTest::newRow("absent int, key throw") << "Int64" << absent << "key=throw" << false << keyNotFound;
    // The throwing key strategy governs decode alone. With decodeIfPresent a missing member is an
    // ordinary outcome and stays "none".
    QTest::newRow("absent int if present, key throw") << "Int64" << absent << "key=throw" << true << "none";
    QTest::newRow("absent record, key throw") << "Inner" << absent << "key=throw" << false << keyNotFound;
    QTest::newRow("absent record") << "Inner" << absent << "" << false << "Inner{a=0,s=\"\"}";
    // Going through decode, an optional type still receives the default of the type it wraps, so
    // the result is 0 and not "none".
    QTest::newRow("absent optional through decode") << "OptionalInt64" << absent << "" << false << "0";
    QTest::newRow("absent list") << "ArrayInt64" << absent << "" << false << "[]";
    QTest::newRow("absent dict") << "DictInt64" << absent << "" << false << "{}";
    QTest::newRow("absent date") << "Date" << absent << "" << false << "2001-01-01T00:00:00.000Z";
    // The default date follows the date strategy: the start of 2001 without a setting, the 1970
    // epoch when dates are read as seconds.
    QTest::newRow("absent date, seconds") << "Date" << absent << "date=secs" << false << "1970-01-01T00:00:00.000Z";
    QTest::newRow("absent url") << "URL" << absent << "" << false << "url:";
    // Mood has no default to fall back on, so even the lenient settings end in an error. Unlike
    // keyNotFound, this one carries the member's key in its path.
    QTest::newRow("absent type without default") << "Mood" << absent << "" << false
        << "dataCorrupted v: Key: <[SuperJSONKey(stringValue: \"v\", intValue: nil)]> cannot be decoded as default value.";
    QTest::newRow("absent default enum") << "Level" << absent << "" << false << "low";

    // Null members.
    const QString intNotFound = "valueNotFound v: Expected Int64 value but found null instead.";
    QTest::newRow("null int, throw") << "Int64" << QByteArray("null") << "value=throw" << false << intNotFound;
    QTest::newRow("null int if present, throw") << "Int64" << QByteArray("null") << "value=throw" << true << intNotFound;
    // Records part ways with primitives on null: decodeIfPresent gives "none" even under
    // value=throw, and plain decode in the next row enters the record, whose members then count as
    // missing and take their defaults.
    QTest::newRow("null record if present, throw") << "Inner" << QByteArray("null") << "value=throw" << true << "none";
    QTest::newRow("null record, throw: record decides") << "Inner" << QByteArray("null") << "value=throw" << false
                                                        << "Inner{a=0,s=\"\"}";
    QTest::newRow("null int, default") << "Int64" << QByteArray("null") << "value=default" << false << "0";
    QTest::newRow("null int if present, default") << "Int64" << QByteArray("null") << "value=default" << true << "none";
    QTest::newRow("null int, transformer") << "Int64" << QByteArray("null") << "" << false << "0";
    QTest::newRow("null int if present, transformer") << "Int64" << QByteArray("null") << "" << true << "none";
    QTest::newRow("null list, throw") << "ArrayInt64" << QByteArray("null") << "value=throw" << false << "[]";

    // Mismatched kinds.
    QTest::newRow("text int, throw") << "Int64" << QByteArray("\"12\"") << "value=throw" << false << intNotFound;
    QTest::newRow("text int, default") << "Int64" << QByteArray("\"12\"") << "value=default" << false << "0";
    QTest::newRow("text int if present, default") << "Int64" << QByteArray("\"12\"") << "value=default" << true << "none";
    QTest::newRow("text int, transformer") << "Int64" << QByteArray("\"12\"") << "" << false << "12";
    QTest::newRow("text int if present, transformer") << "Int64" << QByteArray("\"12\"") << "" << true << "12";
    // Once the transformer is in charge, decodeIfPresent returns whatever it produces. Text that
    // is no number therefore gives 0, whereas the default strategy gives "none" for a mismatch.
    QTest::newRow("junk int if present, transformer") << "Int64" << QByteArray("\"abc\"") << "" << true << "0";
    QTest::newRow("number bool, throw") << "Bool" << QByteArray("1") << "value=throw" << false
                                        << "valueNotFound v: Expected Bool value but found null instead.";
    QTest::newRow("number string, transformer") << "String" << QByteArray("42") << "" << false << "\"42\"";
    QTest::newRow("number string if present") << "String" << QByteArray("1.5") << "" << true << "\"1.5\"";
    QTest::newRow("object string") << "String" << QByteArray("{}") << "" << false << "\"\"";
    QTest::newRow("text date, transformer") << "Date" << QByteArray("\"2023-11-14\"") << "" << false
                                            << "2001-01-01T00:00:00.000Z";
    QTest::newRow("number date, throw") << "Date" << QByteArray("\"x\"") << "value=throw" << false
                                        << "valueNotFound v: Expected Date value but found null instead.";
    // The text has a date but no time, so the ISO strategy rejects it. This is dataCorrupted and
    // is thrown although no throwing value strategy is set.
    QTest::newRow("iso date, bad text") << "Date" << QByteArray("\"2024-05-01\"") << "date=iso" << false
                                        << "dataCorrupted v: Expected date string to be ISO8601-formatted.";
    QTest::newRow("junk data") << "Data" << QByteArray("\"!!\"") << "" << false << "bytes:";
    QTest::newRow("junk decimal") << "Decimal" << QByteArray("\"abc\"") << "" << false << "dec:0";
    QTest::newRow("unparsable url, required") << "URL" << QByteArray("\"with blank\"") << "" << false << "url:";

    // Optional Date, Data, URL and Decimal members go by their own optional reading.
    QTest::newRow("null date if present, throw") << "Date" << QByteArray("null") << "value=throw" << true
                                                 << "keyNotFound v: No value associated with key " + keyPhrase + ".";
    QTest::newRow("null date if present, default") << "Date" << QByteArray("null") << "value=default" << true << "none";
    QTest::newRow("null date if present, transformer") << "Date" << QByteArray("null") << "" << true << "none";
    QTest::newRow("number date if present, iso, default") << "Date" << QByteArray("5") << "date=iso,value=default"
                                                          << true << "none";
    // The transformer accepts a number even under the ISO strategy and takes it as seconds since
    // 1970: 1700000000 is 2023-11-14 22:13:20 UTC. The default strategy in the row before gives
    // "none" instead.
    QTest::newRow("number date if present, iso, transformer") << "Date" << QByteArray("1700000000") << "date=iso"
                                                              << true << "2023-11-14T22:13:20.000Z";
    // Only scheme and host come out in lower case, as QUrl normalises them. The path /P and the
    // query Q=1 keep their capitals, which shows that the text as a whole was not lowered.
    QTest::newRow("capital url if present parses as is") << "URL" << QByteArray("\"HTTPS://A.EXAMPLE/P?Q=1\"") << ""
                                                         << true << "url:https://a.example/P?Q=1";
    // When the text does not parse as it is, the optional reading falls back to a lower-cased file
    // URL. The required reading of similar text above gives an empty URL.
    QTest::newRow("unparsable url if present") << "URL" << QByteArray("\"With Blank\"") << "" << true
                                               << "url:file:with blank";
    QTest::newRow("number url if present") << "URL" << QByteArray("42") << "" << true << "url:";
    QTest::newRow("junk decimal if present") << "Decimal" << QByteArray("\"abc\"") << "" << true << "dec:0";

    // Strings holding JSON text.
    QTest::newRow("json text record") << "Inner" << QByteArray("\"{\\\"a\\\":1}\"") << "" << false << "Inner{a=1,s=\"\"}";
    QTest::newRow("json text record if present") << "Inner" << QByteArray("\"{\\\"a\\\":1}\"") << "" << true
                                                 << "Inner{a=1,s=\"\"}";
    // The settings apply inside the embedded text as well, so the element "2" goes through the
    // transformer and becomes the number 2.
    QTest::newRow("json text list") << "ArrayInt64" << QByteArray("\"[1,\\\"2\\\"]\"") << "" << false << "[1,2]";
    // The strings setting limits which keys may hold JSON text. With v listed the text is opened;
    // with only w listed, or an empty list, it stays a plain string and the record gets its
    // defaults.
    QTest::newRow("json text for listed key") << "Inner" << QByteArray("\"{\\\"a\\\":1}\"") << "strings=only:v" << false
                                              << "Inner{a=1,s=\"\"}";
    QTest::newRow("json text, other keys listed") << "Inner" << QByteArray("\"{\\\"a\\\":1}\"") << "strings=only:w"
                                                  << false << "Inner{a=0,s=\"\"}";
    QTest::newRow("json text, empty list") << "Inner" << QByteArray("\"{\\\"a\\\":1}\"") << "strings=none" << false
                                           << "Inner{a=0,s=\"\"}";
    // A member asked for as String keeps its text as it is, even when that text would parse as an
    // object.
    QTest::newRow("json text asked as string") << "String" << QByteArray("\"{\\\"a\\\":1}\"") << "" << false
                                               << "\"{\"a\":1}\"";
    QTest::newRow("not json text") << "Inner" << QByteArray("\"{x\"") << "" << false << "Inner{a=0,s=\"\"}";
    // The text must start with its bracket. A leading blank, or a scalar such as "1" two rows
    // down, is enough for it not to be taken as embedded JSON.
    QTest::newRow("blank before brace") << "Inner" << QByteArray("\" {\\\"a\\\":1}\"") << "" << false
                                        << "Inner{a=0,s=\"\"}";
    QTest::newRow("json text scalar") << "Inner" << QByteArray("\"1\"") << "" << false << "Inner{a=0,s=\"\"}";
    // An error from inside the embedded text is passed on, not replaced by a default, and its path
    // runs through both levels as v.a.
    QTest::newRow("json text, inner failure passes") << "Inner" << QByteArray("\"{\\\"a\\\":\\\"x\\\"}\"") << "value=throw"
                                                     << false << "valueNotFound v.a: Expected Int64 value but found null instead.";
    // 600 nested arrays are too many for the embedded text to be accepted. The member then yields
    // an empty list instead of an error.
    QTest::newRow("json text too deep") << "ArrayInt64" << "\"" + QByteArray(600, '[') + QByteArray(600, ']') + "\""
                                        << "" << false << "[]";
}

// Values and errors both come back from keyedProbe as text, so a single comparison covers all
// rows. The QFETCH names and types must match the columns declared in member_data.
void tst_KeyedContainer::member()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, value);
    QFETCH(QString, settings);
    QFETCH(bool, ifPresent);
    QFETCH(QString, expected);
    QCOMPARE(keyedProbe(type, value, settings, ifPresent), expected);
}

void tst_KeyedContainer::decodeNilAndContains()
{
    const Json tree = Json::parse(R"({"n":null,"x":1})");
    SuperDecoder d(tree, SuperJSONDecoder().options());
    auto c = d.container();
    QVERIFY(c.contains("n"));
    QVERIFY(c.decodeNil("n"));
    QVERIFY(!c.decodeNil("x"));
    QVERIFY(!c.contains("missing"));
    try {
        // decodeNil throws for a missing member even under default options, where decode would
        // hand out a default. The path stays empty because the error belongs to the container, not
        // to the key.
        c.decodeNil("missing");
        QFAIL("decodeNil of a missing member succeeded");
    } catch (const DecodingError &error) {
        QCOMPARE(error.kind(), DecodingError::Kind::KeyNotFound);
        QVERIFY(error.codingPath().empty());
    }
    // The null member counts as a key too, so n and x make two.
    QCOMPARE(c.allKeys().size(), std::size_t(2));
}

void tst_KeyedContainer::snakeCase_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two words") << "user_name" << "userName";
    // Underscores at either end are set aside before the words are joined: one in front and two
    // behind stay, and user_name between them becomes userName.
    QTest::newRow("outer underscores kept") << "_user_name__" << "_userName__";
    // Lowering happens only when there is an underscore to split at. URL_path gives urlPath, while
    // ID in the next row is left alone.
    QTest::newRow("first word lowered") << "URL_path" << "urlPath";
    QTest::newRow("one word unchanged") << "ID" << "ID";
    QTest::newRow("only underscores") << "__" << "__";
    QTest::newRow("empty") << "" << "";
    // The empty piece between the two underscores is dropped, so the words are just a and b.
    QTest::newRow("double underscore inside") << "a__b" << "aB";
    QTest::newRow("later words capitalised") << "one_TWO_three" << "oneTwoThree";
}

void tst_KeyedContainer::snakeCase()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(convertFromSnakeCase(key.toStdString())), expected);
}

// Lookups go by the converted name, and the original spelling is no longer found. Both user_name
// and userName convert to userName, so three members leave two keys.
void tst_KeyedContainer::convertedKeys()
{
    SuperJSONDecoder decoder;
    decoder.setKeyDecodingStrategy(KeyDecodingStrategy::convertFromSnakeCase());
    const Json tree = Json::parse(R"({"user_name":"a","userName":"b","plain":1})");
    SuperDecoder d(tree, decoder.options());
    auto c = d.container();
    QVERIFY(c.contains("userName"));
    QVERIFY(!c.contains("user_name"));
    const auto keys = c.allKeys();
    QCOMPARE(keys.size(), std::size_t(2)); // the two that collide end as one
    // Order matters here: userName must be listed before plain, although alphabetical order would
    // put it last.
    QCOMPARE(QString::fromStdString(keys[0].stringValue), QString("userName"));
    const QString name = c.decode<QString>("userName");
    // Which of the two colliding members wins is left open, so either value passes.
    QVERIFY(name == "a" || name == "b");
}

namespace {

struct MappedInner
{
    qint64 x = 0;
};
// A record offers its members to a visitor by name and reference. A member not passed to v here
// takes no part in decoding.
template <class V>
void describe(V &v, MappedInner &r)
{
    v("x", r.x);
}
// Has both b and x at the top so that a rename applied at the wrong level would show: m.x would
// become 2 and m.b would fall to 0.
struct Mapped
{
    MappedInner a;
    qint64 b = 0;
    qint64 x = 0;
};
template <class V>
void describe(V &v, Mapped &r)
{
    v("a", r.a);
    v("b", r.b);
    v("x", r.x);
}

} // namespace

void tst_KeyedContainer::pathMapping()
{
    const auto strategy = KeyDecodingStrategy::pathMapping({{{"a", "b"}, "x"}});
    // An empty path has no last key to return, so the converter answers with the super key. A path
    // that is not in the mapping keeps its last key, as q, r gives r.
    QCOMPARE(strategy.converter({}), SuperJSONKey::superKey());
    QCOMPARE(strategy.converter({SuperJSONKey("q"), SuperJSONKey("r")}).stringValue, std::string("r"));

    SuperJSONDecoder decoder;
    decoder.setKeyDecodingStrategy(strategy);
    // b is renamed inside a only.
    const Mapped m = decoder.decode<Mapped>(R"({"a":{"b":1},"b":2})");
    // The path a, b maps to x, so the inner 1 lands in m.a.x. The outer b has the path b alone,
    // keeps its name and reads 2, and the outer x is missing and stays 0.
    QCOMPARE(m.a.x, 1);
    QCOMPARE(m.b, 2);
    QCOMPARE(m.x, 0);
}

void tst_KeyedContainer::alternativeKeysOfTheRecordedDefault()
{
    const Json onlyB = Json::parse(R"({"B":{"a":2}})");
    const Json both = Json::parse(R"({"A":{"a":1},"B":{"a":2}})");
    // The second argument lists keys to try when the requested one is missing. The tests ask for
    // C, which neither tree has, so the value can only come from A or B.
    recordDefaultValue(Inner{}, {"A", "B"});
    {
        SuperDecoder d(onlyB, SuperJSONDecoder().options());
        auto c = d.container();
        QCOMPARE(c.decode<Inner>("C").a, 2);
        // The alternatives help decode of a record only. contains and decodeIfPresent look for C
        // itself and report it missing.
        QVERIFY(!c.contains("C"));
        QCOMPARE(c.decodeIfPresent<Inner>("C"), std::nullopt);
        QCOMPARE(c.decode<qint64>("C"), 0); // primitives do not look at them
    }
    {
        SuperDecoder d(both, SuperJSONDecoder().options());
        // With both alternatives present the first one listed wins, so a is 1 from A and not 2
        // from B.
        QCOMPARE(d.container().decode<Inner>("C").a, 1);
    }
    // Takes the recorded entry off this thread's stack again. The check after it makes sure
    // nothing is left for later tests.
    consumeRecordedDefault();
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_KeyedContainer::nestedContainers_data()
{
    QTest::addColumn<QByteArray>("member"); // value of "x", empty when missing
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("unkeyed");
    QTest::addColumn<QString>("expected");

    const QString phrase = "SuperJSONKey(stringValue: \"x\", intValue: nil) (\"x\")";
    QTest::newRow("missing, default") << QByteArray() << "" << false << "keyed:0";
    // A missing nested container names the container type that was asked for, so the keyed and
    // unkeyed rows differ in their message.
    QTest::newRow("missing, throw") << QByteArray() << "nestedKey=throw" << false
        << "keyNotFound Cannot get KeyedDecodingContainer<SuperJSONKey> -- no value found for key " + phrase;
    QTest::newRow("missing unkeyed, throw") << QByteArray() << "nestedKey=throw" << true
        << "keyNotFound Cannot get UnkeyedDecodingContainer -- no value found for key " + phrase;
    QTest::newRow("null, type throw") << QByteArray("null") << "nestedType=throw" << false
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a null value instead.";
    QTest::newRow("number, type throw") << QByteArray("3") << "nestedType=throw" << false
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a number instead.";
    // Booleans are described as "a number" in the mismatch message.
    QTest::newRow("boolean, type throw") << QByteArray("true") << "nestedType=throw" << false
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a number instead.";
    QTest::newRow("array asked as object") << QByteArray("[1]") << "nestedType=throw" << false
        << "typeMismatch Expected to decode Dictionary<String, Any> but found an array instead.";
    QTest::newRow("object asked as array") << QByteArray("{}") << "nestedType=throw" << true
        << "typeMismatch Expected to decode Array<Any> but found a dictionary instead.";
    // Null is turned into an empty container. Reading a from it then meets a missing key, not a
    // null value, so value=throw does not come into play and the result is 0.
    QTest::newRow("null, empty, value throw") << QByteArray("null") << "nestedType=empty,nestedNull=throw,value=throw"
                                              << false << "keyed:0";
    QTest::newRow("object") << QByteArray("{\"a\":5}") << "nestedType=throw" << false << "keyed:5";
    QTest::newRow("array") << QByteArray("[1,2,3]") << "nestedType=throw" << true << "unkeyed:3@0";
    // Nested containers do not open JSON text. The string "[1]" gives an empty array container,
    // unlike a list member read through decode.
    QTest::newRow("string array") << QByteArray("\"[1]\"") << "" << true << "unkeyed:0@0";
}

void tst_KeyedContainer::nestedContainers()
{
    QFETCH(QByteArray, member);
    QFETCH(QString, settings);
    QFETCH(bool, unkeyed);
    QFETCH(QString, expected);

    // Wraps the row's value as member x, so [1,2,3] becomes {"x":[1,2,3]}. An empty value gives {}
    // and so a missing x.
    const Json tree = Json::parse(member.isEmpty() ? QByteArray("{}") : "{\"x\":" + member + "}");
    SuperDecoder d(tree, decoderWith(settings).options());
    auto c = d.container();
    QString out;
    try {
        if (unkeyed) {
            auto u = c.nestedUnkeyedContainer("x");
            // Renders count and position, so three elements with none read yet give "unkeyed:3@0".
            out = "unkeyed:" + QString::number(*u.count()) + "@" + QString::number(u.currentIndex());
        } else {
            // Reading a proves which object the container stands on: 5 for {"a":5}, and the
            // default 0 for an empty container.
            out = "keyed:" + QString::number(c.nestedContainer("x").decode<qint64>("a"));
        }
    } catch (const DecodingError &error) {
        out = renderError(error);
        QVERIFY(error.codingPath().empty()); // the container's own path, without the key
    }
    QCOMPARE(out, expected);
    // Holds after success and after failure alike: opening a nested container must not leave its
    // key on the decoder's path.
    QVERIFY(d.codingPath().empty());
}

void tst_KeyedContainer::nestedContainerPaths()
{
    const Json tree = Json::parse(R"({"x":{"y":[1,2,3]}})");
    SuperDecoder d(tree, SuperJSONDecoder().options());
    auto c = d.container();
    auto x = c.nestedContainer("x");
    // The nested container carries its own path, while the decoder's shared path is already back
    // to empty.
    QVERIFY(d.codingPath().empty());
    QCOMPARE(x.codingPath(), CodingPath{SuperJSONKey("x")});
    auto y = x.nestedUnkeyedContainer("y");
    QCOMPARE(y.codingPath(), (CodingPath{SuperJSONKey("x"), SuperJSONKey("y")}));
    QCOMPARE(y.currentIndex(), 0);
    QCOMPARE(y.decode<qint64>(), 1);
    // An error deep inside a container that outlived its parent's call still names every key above it.
    SuperJSONDecoder strict = decoderWith("value=throw,key=throw");
    SuperDecoder s(tree, strict.options());
    auto sx = s.container().nestedContainer("x");
    auto sy = sx.nestedUnkeyedContainer("y");
    try {
        sy.decode<QString>();
        QFAIL("a number was read as text");
    } catch (const DecodingError &error) {
        // The failing element adds its index to the path, so x, y and position 0 read as x.y[0].
        QCOMPARE(QString::fromStdString(error.what()), QString("x.y[0]: Expected String but found null instead."));
    }
    try {
        sx.decode<QString>("missing");
        QFAIL("a missing member was found");
    } catch (const DecodingError &error) {
        // As at the root, a missing key is reported at the path of the container that was
        // searched, without the key itself.
        QCOMPARE(error.codingPath(), CodingPath{SuperJSONKey("x")});
    }
    QVERIFY(s.codingPath().empty());
}

void tst_KeyedContainer::nestedContainerOverRecordedDefault()
{
    const Json tree = Json::object();
    SuperDecoder d(tree, SuperJSONDecoder().options());
    auto c = d.container();
    recordDefaultValue(Json::parse(R"({"a":5})"));
    // A recorded default is consulted only while this thread-wide flag is set. The tree is an
    // empty object, so the 5 can come only from the recorded value.
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(c.nestedContainer("x").decode<qint64>("a"), 5);
    QCOMPARE(*c.nestedUnkeyedContainer("x").count(), 0); // an object is no default array
    setCurrentThreadIsRecordingDefaults(false);
    QCOMPARE(c.nestedContainer("x").decode<qint64>("a"), 0); // ignored while not recording
    // Clearing the flag does not remove the entry, so it still has to be consumed.
    consumeRecordedDefault();
}

void tst_KeyedContainer::superDecoders()
{
    const Json tree = Json::parse(R"({"super":7,"x":"s"})");
    SuperDecoder d(tree, SuperJSONDecoder().options());
    auto c = d.container();
    SuperDecoder absent = c.superDecoder("missing");
    // Asking for a missing key gives a decoder standing on null, not an error, and its path still
    // names the key that was asked for.
    QVERIFY(absent.decodeNil());
    QCOMPARE(absent.codingPath(), CodingPath{SuperJSONKey("missing")});
    // Without an argument the member named "super" is used, here 7, and the path ends in the super
    // key.
    SuperDecoder sup = c.superDecoder();
    QCOMPARE(sup.decode<qint64>(), 7);
    QCOMPARE(sup.codingPath(), CodingPath{SuperJSONKey::superKey()});
    QCOMPARE(c.superDecoder("x").decode<QString>(), QString("s"));
    QVERIFY(d.codingPath().empty());
}

namespace {

// Records what the transformer saw, and fails on demand.
struct Spy : Transformer
{
    // Mutable because the transformer's methods are const, yet the spy has to keep what it saw for
    // the test to read.
    mutable std::size_t depth = 0;
    mutable std::string top;
    bool fail = false;
    qint64 transformInt64(SuperDecoder &d) const override
    {
        depth = d.storageDepth();
        top = d.currentValue().dump();
        if (fail)
            throw DecodingError::dataCorrupted(d.codingPath(), "spy");
        // Neither the default 0 nor anything that could be read from the text "x", so getting 9
        // back proves that the transformer supplied the value.
        return 9;
    }
};

} // namespace

void tst_KeyedContainer::transformerSeesMemberOnTopOfStack()
{
    // The test keeps its own handle on the spy to read its records and to switch on the failure
    // later. That works because the decoder's options refer to the same object and not to a copy.
    auto spy = std::make_shared<Spy>();
    SuperJSONDecoder decoder;
    decoder.setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy::custom(spy));
    const Json tree = Json::parse(R"({"v":"x"})");
    SuperDecoder d(tree, decoder.options());
    auto c = d.container();
    QCOMPARE(c.decode<qint64>("v"), 9);
    // During the call the storage holds the root and, above it, the member being decoded.
    // Afterwards only the root may remain.
    QCOMPARE(spy->depth, std::size_t(2));
    QCOMPARE(spy->top, std::string("\"x\""));
    QCOMPARE(d.storageDepth(), std::size_t(1));

    spy->fail = true;
    try {
        c.decode<qint64>("v");
        QFAIL("the transformer's failure was lost");
    } catch (const DecodingError &error) {
        QCOMPARE(error.debugDescription(), std::string("spy"));
        QCOMPARE(error.codingPath(), CodingPath{SuperJSONKey("v")});
    }
    // The member's value and key must be removed when the transformer throws as well. Otherwise
    // the depth would stay at 2, and later reads through this decoder would start from the wrong
    // value and path.
    QCOMPARE(d.storageDepth(), std::size_t(1));
    QVERIFY(d.codingPath().empty());
}

// Supplies a main that needs no GUI. The moc file is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_KeyedContainer)
#include "tst_KeyedContainer.moc"
