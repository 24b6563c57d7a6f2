/*
 * Checks what the decoder makes of single JSON values and whole texts by comparing a rendered
 * result, or a rendered error, with an expected string. The two data tables feed singleValueProbe
 * and topLevelProbe, so a row is one combination of type name, JSON bytes and settings list. The
 * other slots call the library directly for what a row cannot express: custom callbacks,
 * overridden getters, settings changed during a decode, and the state left behind after a failure.
 * Slots that need a decoder build their own, so no slot depends on another having run first.
 */
#include "TestSupport.h"

#include <QTest>
#include <QTimeZone>

using namespace testjson;

// Single values, special value types, defaults and the decoder front.
class tst_DecodingCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two by name: it runs singleValue_data() first, then singleValue() once per
    // row. Renaming one without the other breaks the pairing.
    void singleValue_data();
    void singleValue();
    void topLevel_data();
    void topLevel();
    void parseFailureCarriesParserError();
    void settingsAreSnapshotPerDecode();
    void containerFormEqualsTextForm();
    void keys();
    void formattedAndCustomStrategies();
    void subclassGettersShapeTheSnapshot();
    void defaultOptionsAreLenient();
};

void tst_DecodingCore::singleValue_data()
{
    // The column types must match the QFETCH types in singleValue(), and rows stream their cells
    // in this order. A bare literal streamed into a row becomes a QString, so the JSON input is
    // wrapped in QByteArray by hand.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected");

    // The text says "found null" for every value that cannot be used, such as 1.5 or true, not
    // just for a real null. No path stands after the kind because the value is the root.
    const QString int64NotFound = "valueNotFound Expected Int64 value but found null instead.";
    // Exact integers; everything else falls to the strategy.
    QTest::newRow("int 3") << "Int64" << QByteArray("3") << "value=default" << "3";
    // Had the value gone to the strategy, value=default would have given 0. The 2 shows that a
    // double without a fraction is read directly.
    QTest::newRow("int 2.0 is whole") << "Int64" << QByteArray("2.0") << "value=default" << "2";
    // The result is 0 and not 1: a fraction is neither cut off nor rounded, the whole value is
    // replaced by the default.
    QTest::newRow("int 1.5 default") << "Int64" << QByteArray("1.5") << "value=default" << "0";
    QTest::newRow("int true default") << "Int64" << QByteArray("true") << "value=default" << "0";
    QTest::newRow("int text default") << "Int64" << QByteArray("\"3\"") << "value=default" << "0";
    QTest::newRow("int null default") << "Int64" << QByteArray("null") << "value=default" << "0";
    QTest::newRow("int 1.5 throw") << "Int64" << QByteArray("1.5") << "value=throw" << int64NotFound;
    QTest::newRow("int true throw") << "Int64" << QByteArray("true") << "value=throw" << int64NotFound;
    QTest::newRow("int text throw") << "Int64" << QByteArray("\"3\"") << "value=throw" << int64NotFound;
    QTest::newRow("int null throw") << "Int64" << QByteArray("null") << "value=throw" << int64NotFound;
    // Empty settings leave the default transformer in place, which converts what the exact read
    // refuses: true becomes 1 and the text "3" becomes 3, but 1.5 and null still become 0.
    QTest::newRow("int 1.5 transformer") << "Int64" << QByteArray("1.5") << "" << "0";
    QTest::newRow("int true transformer") << "Int64" << QByteArray("true") << "" << "1";
    QTest::newRow("int text transformer") << "Int64" << QByteArray("\"3\"") << "" << "3";
    QTest::newRow("int null transformer") << "Int64" << QByteArray("null") << "" << "0";
    QTest::newRow("int8 127") << "Int8" << QByteArray("127") << "value=throw" << "127";
    // One past the largest Int8. It has to be refused as a missing value, not wrapped round to
    // -128.
    QTest::newRow("int8 128") << "Int8" << QByteArray("128") << "value=throw"
                              << "valueNotFound Expected Int8 value but found null instead.";
    QTest::newRow("int8 -128") << "Int8" << QByteArray("-128") << "value=throw" << "-128";
    // Wrapping would turn -1 into 255, so the 0 here shows that the range is checked before the
    // value is narrowed.
    QTest::newRow("uint8 -1") << "UInt8" << QByteArray("-1") << "value=default" << "0";
    QTest::newRow("uint8 256") << "UInt8" << QByteArray("256") << "value=default" << "0";
    // 2^64-1 has no exact double; the nearest one is 2^64. The digits survive only if the integer
    // is never passed through a double.
    QTest::newRow("uint64 max") << "UInt64" << QByteArray("18446744073709551615") << "value=throw"
                                << "18446744073709551615";
    QTest::newRow("int64 on uint64 max") << "Int64" << QByteArray("18446744073709551615") << "value=throw" << int64NotFound;
    QTest::newRow("int64 min") << "Int64" << QByteArray("-9223372036854775808") << "value=throw" << "-9223372036854775808";
    // 2^63 is exact as a double but one more than the largest Int64. The largest Int64 itself
    // rounds up to 2^63 as a double, so a bound written as "not greater than double(max)" would
    // let this value through.
    QTest::newRow("int64 on 2^63 as double") << "Int64" << QByteArray("9.223372036854775808e18") << "value=throw"
                                             << int64NotFound;
    // 1e300 has no fraction either, so being whole is not enough: the range test must come before
    // the cast.
    QTest::newRow("int64 on 1e300") << "Int64" << QByteArray("1e300") << "value=default" << "0";
    // Negative zero compares equal to zero and is therefore in range for an unsigned type.
    QTest::newRow("uint32 on -0.0") << "UInt32" << QByteArray("-0.0") << "value=throw" << "0";

    const QString boolNotFound = "valueNotFound Expected Bool value but found null instead.";
    QTest::newRow("bool true") << "Bool" << QByteArray("true") << "value=throw" << "true";
    // Numbers do not stand in for booleans once value=throw has replaced the transformer, not even
    // 0 and 1.
    QTest::newRow("bool 1") << "Bool" << QByteArray("1") << "value=throw" << boolNotFound;
    QTest::newRow("bool 0") << "Bool" << QByteArray("0") << "value=throw" << boolNotFound;
    QTest::newRow("bool text") << "Bool" << QByteArray("\"true\"") << "value=throw" << boolNotFound;

    // The largest finite float is about 3.4028e38, so 3.4e38 fits. The expected digits are those
    // of the nearest float widened to double, and the leading f tells a float rendering from a
    // double one.
    QTest::newRow("float 3.4e38") << "Float" << QByteArray("3.4e38") << "value=throw" << "f3.3999999521443642e+38";
    // Above the float range the value is refused instead of becoming infinity. The same number
    // fits a double two rows further on.
    QTest::newRow("float 3.5e38") << "Float" << QByteArray("3.5e38") << "value=throw"
                                  << "valueNotFound Expected Float value but found null instead.";
    QTest::newRow("double 3.5e38") << "Double" << QByteArray("3.5e38") << "value=throw" << "3.5e+38";
    QTest::newRow("double int") << "Double" << QByteArray("2") << "value=throw" << "2";
    // float=convert recognises the three texts listed for decoderWith in TestSupport.h.
    // value=throw is added so that a text that is not recognised shows up as an error.
    QTest::newRow("double inf text") << "Double" << QByteArray("\"inf\"") << "float=convert,value=throw" << "inf";
    QTest::newRow("double -inf text") << "Double" << QByteArray("\"-inf\"") << "float=convert,value=throw" << "-inf";
    QTest::newRow("double nan text") << "Double" << QByteArray("\"nan\"") << "float=convert,value=throw" << "nan";
    QTest::newRow("float inf text") << "Float" << QByteArray("\"inf\"") << "float=convert,value=throw" << "finf";
    // The match is case-sensitive: "nan" is read one moment and "NaN" is just an unusable text.
    QTest::newRow("double NaN other case") << "Double" << QByteArray("\"NaN\"") << "float=convert,value=throw"
                                           << "valueNotFound Expected Double value but found null instead.";
    QTest::newRow("double inf without convert") << "Double" << QByteArray("\"inf\"") << "value=throw"
                                                << "valueNotFound Expected Double value but found null instead.";

    // Conversion works towards strings too, but it belongs to the transformer: 12 is refused under
    // value=throw and becomes "12" with default settings.
    QTest::newRow("string 12 throw") << "String" << QByteArray("12") << "value=throw"
                                     << "valueNotFound Expected String value but found null instead.";
    QTest::newRow("string 12 transformer") << "String" << QByteArray("12") << "" << "\"12\"";
    // The backslash is doubled in the C++ source, so the JSON parser sees the escape and has to
    // turn it into UTF-8 itself.
    QTest::newRow("std string") << "StdString" << QByteArray("\"x\\u00e9\"") << "" << "\"xé\"";

    // Dates by the date strategy.
    QTest::newRow("date null default deferred") << "Date" << QByteArray("null") << "value=default"
                                                << "2001-01-01T00:00:00.000Z";
    // The default date is the zero of the date strategy in force: 1970 for seconds, 2001 for the
    // deferred form in the row above.
    QTest::newRow("date null default secs") << "Date" << QByteArray("null") << "value=default,date=secs"
                                            << "1970-01-01T00:00:00.000Z";
    QTest::newRow("date deferred 0") << "Date" << QByteArray("0") << "value=throw" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date secs 0") << "Date" << QByteArray("0") << "value=throw,date=secs" << "1970-01-01T00:00:00.000Z";
    // 1500 milliseconds are 1.5 seconds, so the fraction must survive into the rendered .500.
    QTest::newRow("date ms 1500") << "Date" << QByteArray("1500") << "value=throw,date=ms" << "1970-01-01T00:00:01.500Z";
    const QString dateNotFound = "valueNotFound Expected Date value but found null instead.";
    QTest::newRow("date true") << "Date" << QByteArray("true") << "value=throw" << dateNotFound;
    // Under value=throw a number inside quotes is not a timestamp, although the default
    // transformer accepts one further down.
    QTest::newRow("date number text") << "Date" << QByteArray("\"0\"") << "value=throw,date=secs" << dateNotFound;
    // Far more seconds than a date can hold. The value is refused before it is turned into an
    // integer time.
    QTest::newRow("date huge") << "Date" << QByteArray("1e300") << "value=throw,date=secs" << dateNotFound;
    QTest::newRow("date iso") << "Date" << QByteArray("\"2024-05-01T08:30:00Z\"") << "date=iso"
                              << "2024-05-01T08:30:00.000Z";
    // 08:30 at two hours ahead of UTC is 06:30 UTC, so the offset is applied and not just skipped.
    QTest::newRow("date iso offset") << "Date" << QByteArray("\"2024-05-01T08:30:00+02:00\"") << "date=iso"
                                     << "2024-05-01T06:30:00.000Z";
    // A text in the wrong form is dataCorrupted, not valueNotFound, and it fails even though the
    // transformer is still in place. The value strategy does not cover broken ISO text; the same
    // goes for the next two rows.
    QTest::newRow("date iso fraction") << "Date" << QByteArray("\"2024-05-01T08:30:00.250Z\"") << "date=iso"
                                       << "dataCorrupted Expected date string to be ISO8601-formatted.";
    QTest::newRow("date iso date only") << "Date" << QByteArray("\"2024-05-01\"") << "date=iso"
                                        << "dataCorrupted Expected date string to be ISO8601-formatted.";
    QTest::newRow("date iso 31 Feb") << "Date" << QByteArray("\"2024-02-31T08:30:00Z\"") << "date=iso"
                                     << "dataCorrupted Expected date string to be ISO8601-formatted.";
    // A number is not a broken date text but no date text at all, so this case does go to the
    // value strategy.
    QTest::newRow("date iso number") << "Date" << QByteArray("42") << "date=iso,value=throw" << dateNotFound;
    // Under the default transformer a numeric text is a timestamp.
    QTest::newRow("date text timestamp") << "Date" << QByteArray("\"1700000000\"") << "" << "2023-11-14T22:13:20.000Z";

    QTest::newRow("data base64") << "Data" << QByteArray("\"aGk=\"") << "value=throw" << "bytes:6869";
    // Base64 is read strictly: missing padding, a blank inside or a line break at the end each
    // make the text unusable.
    QTest::newRow("data no padding") << "Data" << QByteArray("\"aGk\"") << "value=throw"
                                     << "valueNotFound Expected Data value but found null instead.";
    QTest::newRow("data blank") << "Data" << QByteArray("\"aG k=\"") << "value=throw"
                                << "valueNotFound Expected Data value but found null instead.";
    QTest::newRow("data line break") << "Data" << QByteArray("\"aGk=\\n\"") << "value=throw"
                                     << "valueNotFound Expected Data value but found null instead.";
    // The deferred form is a list of byte values: 104 and 105 are 0x68 and 0x69, the same two
    // bytes as in the base64 row.
    QTest::newRow("data deferred") << "Data" << QByteArray("[104,105]") << "data=deferred" << "bytes:6869";
    QTest::newRow("data mismatch default") << "Data" << QByteArray("5") << "" << "bytes:";

    QTest::newRow("decimal 12.5") << "Decimal" << QByteArray("12.5") << "value=throw" << "dec:12.5";
    // This needs more digits than a double holds, so the decimal must be built from the integer
    // itself.
    QTest::newRow("decimal big integer exact") << "Decimal" << QByteArray("18446744073709551615") << "value=throw"
                                               << "dec:18446744073709551615";
    QTest::newRow("decimal text") << "Decimal" << QByteArray("\"12.5\"") << "value=throw"
                                  << "valueNotFound Expected Decimal value but found null instead.";
    // The transformer gives 0 for true here, while for Int64 it gives 1. Conversions are decided
    // per target type.
    QTest::newRow("decimal true") << "Decimal" << QByteArray("true") << "" << "dec:0";

    QTest::newRow("url") << "URL" << QByteArray("\"https://a.example/P?Q=1\"") << "value=throw"
                         << "url:https://a.example/P?Q=1";
    // An empty text counts as no URL, so it goes to the strategy instead of giving an empty URL
    // under value=throw.
    QTest::newRow("url empty text") << "URL" << QByteArray("\"\"") << "value=throw"
                                    << "valueNotFound Expected URL value but found null instead.";
    QTest::newRow("url number") << "URL" << QByteArray("42") << "value=throw"
                                << "valueNotFound Expected URL value but found null instead.";
    QTest::newRow("url number default") << "URL" << QByteArray("42") << "" << "url:";

    // A null entry keeps its key and gets the default value; under value=throw it fails, and the
    // error path names the key b.
    QTest::newRow("dict default") << "DictInt64" << QByteArray("{\"a\":1,\"b\":null}") << "value=default" << "{a:1,b:0}";
    QTest::newRow("dict throw") << "DictInt64" << QByteArray("{\"a\":1,\"b\":null}") << "value=throw"
                                << "valueNotFound b: Expected Int64 value but found null instead.";
    // Dates differ from integers in a dictionary: a null entry is left out of the result, and
    // value=throw does not turn it into an error.
    QTest::newRow("dict of dates drops nulls") << "DictDate" << QByteArray("{\"a\":null}") << "value=throw" << "{}";
    // Dictionary keys are data, not member names, so the snake case conversion must leave them as
    // they are.
    QTest::newRow("dict keys kept under snake case") << "DictInt64" << QByteArray("{\"user_name\":1}") << "keys=snake"
                                                     << "{user_name:1}";
    QTest::newRow("dict not an object") << "DictInt64" << QByteArray("[1]") << "value=throw"
                                        << "valueNotFound Expected Dictionary<String, Int64> value but found null instead.";

    // Null is a proper value for an optional, so the strategy is not asked and nothing is thrown.
    QTest::newRow("optional null") << "OptionalInt64" << QByteArray("null") << "value=throw" << "none";
    QTest::newRow("optional value") << "OptionalInt64" << QByteArray("5") << "value=throw" << "5";
    // By default a null or a text in place of an object acts like an empty object: the members are
    // missing and keep their defaults.
    QTest::newRow("record from null") << "Inner" << QByteArray("null") << "" << "Inner{a=0,s=\"\"}";
    QTest::newRow("record from text") << "Inner" << QByteArray("\"x\"") << "" << "Inner{a=0,s=\"\"}";
    QTest::newRow("record from null, nested throw") << "Inner" << QByteArray("null") << "nestedNull=throw"
        << "valueNotFound Cannot get keyed decoding container -- found null value instead.";
    // The text happens to contain JSON, yet this decode still treats it as a string and reports
    // the wrong type.
    QTest::newRow("record from text, type throw") << "Inner" << QByteArray("\"{}\"") << "nestedType=throw"
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a string/data instead.";
    QTest::newRow("record from number, type throw") << "Inner" << QByteArray("true") << "nestedType=throw"
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a number instead.";
    // Elements follow the same rules as single values: null becomes 0 and "7" becomes 7, and no
    // position is dropped.
    QTest::newRow("list with null and text") << "ArrayInt64" << QByteArray("[1,null,\"7\"]") << "" << "[1,0,7]";
    QTest::newRow("list of int8 uses the strategy") << "ArrayInt8" << QByteArray("[1,null]") << "value=throw"
        << "valueNotFound [1]: Expected Int8 value but found null instead.";
    // Dates in a list are stricter than in a dictionary: a null element fails with its index in
    // the path, even under value=default, and the message has its own wording.
    QTest::newRow("list of dates with null") << "ArrayDate" << QByteArray("[null]") << "value=default"
                                             << "valueNotFound [0]: Expected Date but found null instead.";
    // nestedType=empty replaces a container of the wrong kind by an empty one, so the object's
    // member is not taken as an element.
    QTest::newRow("list from object, empty") << "ArrayInt64" << QByteArray("{\"a\":1}") << "nestedType=empty" << "[]";
    QTest::newRow("list from object, throw") << "ArrayInt64" << QByteArray("{}") << "nestedType=throw"
        << "typeMismatch Expected to decode Array<Any> but found a dictionary instead.";
    QTest::newRow("list from null, throw") << "ArrayInt64" << QByteArray("null") << "nestedNull=throw"
        << "valueNotFound Cannot get unkeyed decoding container -- found null value instead.";
    QTest::newRow("raw json") << "Json" << QByteArray("{\"x\":[1]}") << "" << "json:{\"x\":[1]}";

    // Enums: a plain one fails on an unknown raw value, one with a default case never does.
    QTest::newRow("enum known") << "Mood" << QByteArray("\"sad\"") << "" << "sad";
    // Raw values match by exact case, so "Sad" is unknown. The settings are empty, which shows
    // that the transformer does not rescue a plain enum.
    QTest::newRow("enum unknown") << "Mood" << QByteArray("\"Sad\"") << ""
                                  << "dataCorrupted Cannot initialize Mood from invalid String value Sad";
    QTest::newRow("default enum known") << "Level" << QByteArray("2") << "" << "high";
    // The default case takes precedence over value=throw: null gives the default and no error.
    QTest::newRow("default enum null") << "Level" << QByteArray("null") << "value=throw" << "low";
    QTest::newRow("default enum unknown") << "Level" << QByteArray("7") << "value=throw" << "low";
    QTest::newRow("default enum boolean") << "Level" << QByteArray("true") << "value=throw" << "low";
    // The text "2" is not converted to the raw value 2, otherwise the result would be high.
    QTest::newRow("default enum text") << "Level" << QByteArray("\"2\"") << "value=throw" << "low";
    QTest::newRow("default enum 300") << "Level" << QByteArray("257") << "value=throw" << "low";
}

void tst_DecodingCore::singleValue()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, value);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    // The probe returns values and errors as text alike, so one comparison covers rows that
    // succeed and rows that fail.
    QCOMPARE(singleValueProbe(type, value, settings), expected);
}

// Here the bytes are a whole document, so parser errors come into play next to the decoding rules.
void tst_DecodingCore::topLevel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected");

    const QString invalid = "dataCorrupted The given data was not valid JSON.";
    QTest::newRow("scalar number") << "Int64" << QByteArray("42") << "" << "42";
    QTest::newRow("scalar string") << "String" << QByteArray("\"abc\"") << "" << "\"abc\"";
    QTest::newRow("scalar null as int") << "Int64" << QByteArray("null") << "" << "0";
    QTest::newRow("null as record") << "Inner" << QByteArray("null") << "" << "Inner{a=0,s=\"\"}";
    // Null as the whole document gives a value for Int64 and Inner, but a date fails with a
    // message of its own about the missing top-level value.
    QTest::newRow("null as date") << "Date" << QByteArray("null") << ""
                                  << "valueNotFound The given data did not contain a top-level value.";
    QTest::newRow("list") << "ArrayInt64" << QByteArray(" [1, 2] ") << "" << "[1,2]";
    // No text at all is a parse error. It must not be mistaken for an empty object, which would
    // give a default record.
    QTest::newRow("empty text") << "Inner" << QByteArray() << "" << invalid;
    QTest::newRow("blank text") << "Inner" << QByteArray("  ") << "" << invalid;
    QTest::newRow("truncated") << "Inner" << QByteArray("{\"a\":") << "" << invalid;
    QTest::newRow("trailing garbage") << "Inner" << QByteArray("{} x") << "" << invalid;
    // The bytes 0xff and 0xfe cannot occur in UTF-8, and 0xc0 0xaf is a two-byte form of a
    // one-byte character. Together with half a surrogate pair they must stop the parse, so no
    // broken text reaches a string member.
    QTest::newRow("invalid utf-8") << "String" << QByteArray("\"\xff\xfe\"") << "" << invalid;
    QTest::newRow("overlong utf-8") << "String" << QByteArray("\"\xc0\xaf\"") << "" << invalid;
    QTest::newRow("lone surrogate escape") << "String" << QByteArray("\"\\ud800\"") << "" << invalid;
    // The largest double is about 1.8e308. The parser refuses the text instead of handing on an
    // infinity.
    QTest::newRow("number overflow") << "Double" << QByteArray("1e400") << "" << invalid;
    // Thirty digits do not fit 64 bits, so the number is kept as a double and loses its last
    // digits.
    QTest::newRow("huge integer becomes double") << "Double" << QByteArray("123456789012345678901234567890") << ""
                                                 << "1.2345678901234568e+29";
    QTest::newRow("duplicate keys, last wins") << "Inner" << QByteArray("{\"a\":1,\"a\":2}") << "" << "Inner{a=2,s=\"\"}";
    // Depth has to be limited during the parse. The next row closes every bracket, so there depth
    // alone is the reason for the refusal.
    QTest::newRow("100000 deep") << "Json" << QByteArray(100000, '[') << "" << invalid;
    QTest::newRow("100000 deep closed") << "Json" << QByteArray(100000, '[') + QByteArray(100000, ']') << "" << invalid;
    // The outer list has one element, which is itself a list. That is no integer, so the
    // transformer makes it 0 and the result is [0] and not an empty list.
    QTest::newRow("512 deep is fine") << "ArrayInt64" << QByteArray(512, '[') + QByteArray(512, ']') << "" << "[0]";
    // A described member's default is its value in a default-constructed record, so even a type
    // without a default of its own gets one there.
    QTest::newRow("member default from the record") << "Moody" << QByteArray("{}") << "" << "Moody{happy}";
}

void tst_DecodingCore::topLevel()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, text);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    QCOMPARE(topLevelProbe(type, text, settings), expected);
}

void tst_DecodingCore::parseFailureCarriesParserError()
{
    try {
        // The broken literal belongs to member a, but the parse fails before decoding starts, so
        // the coding path is still empty. The parser's own error must stay reachable as the
        // underlying one.
        SuperJSONDecoder().decode<Inner>("{\"a\":tru}");
        QFAIL("decoded invalid text");
    } catch (const DecodingError &error) {
        QVERIFY(error.codingPath().empty());
        QVERIFY(error.underlyingError());
        QVERIFY(!error.underlyingDescription().empty());
    }
}

void tst_DecodingCore::settingsAreSnapshotPerDecode()
{
    // A transformer that changes the decoder's settings in the middle of a decode: the decode under
    // way keeps its snapshot, the next one sees the change.
    struct Meddler : Transformer
    {
        // Not owned. It points at the local decoder, which in turn holds this transformer through
        // its strategy, so an owning pointer here would form a cycle.
        SuperJSONDecoder *decoder = nullptr;
        qint64 transformInt64(SuperDecoder &d) const override
        {
            // This replaces the strategy that holds the running transformer. The test's own shared
            // pointer keeps the object alive until the call returns.
            decoder->setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy::throwing());
            return Transformer::transformInt64(d);
        }
    };
    auto meddler = std::make_shared<Meddler>();
    SuperJSONDecoder decoder;
    meddler->decoder = &decoder;
    decoder.setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy::custom(meddler));
    // The first null already switches the decoder to throwing. With live settings "2" or the last
    // null would then fail; with the snapshot they still give 2 and 0.
    const auto list = decoder.decode<std::vector<qint64>>("[null, \"2\", null]");
    QCOMPARE(list, (std::vector<qint64>{0, 2, 0}));
    // The same kind of input now throws, which proves that the change did reach the decoder and
    // was only held back from the decode under way.
    QVERIFY_THROWS_EXCEPTION(DecodingError, decoder.decode<std::vector<qint64>>("[null]"));
}

void tst_DecodingCore::containerFormEqualsTextForm()
{
    // Text and an already parsed tree are two entry points that must agree. Both members are
    // missing, so the results must also equal a default-constructed Inner.
    const Inner fromText = SuperJSONDecoder().decode<Inner>("{}");
    const Inner fromTree = SuperJSONDecoder().decode<Inner>(Json::object());
    QCOMPARE(fromTree, fromText);
    QCOMPARE(fromTree, Inner());
}

void tst_DecodingCore::keys()
{
    // A key made from a number has that number as its text, while one made by index() reads "Index
    // 0". Both carry the integer, and the super key has none.
    const SuperJSONKey seven(7);
    QCOMPARE(seven.stringValue, std::string("7"));
    QCOMPARE(seven.intValue, std::optional<std::int64_t>(7));
    const SuperJSONKey first = SuperJSONKey::index(0);
    QCOMPARE(first.stringValue, std::string("Index 0"));
    QCOMPARE(first.intValue, std::optional<std::int64_t>(0));
    QCOMPARE(SuperJSONKey::superKey().stringValue, std::string("super"));
    QVERIFY(!SuperJSONKey::superKey().intValue);
    // An index is written in brackets straight after its parent, and a dot goes only before a
    // named key.
    QCOMPARE(QString::fromStdString(readableCodingPath({SuperJSONKey("a"), first, SuperJSONKey("b")})), QString("a[0].b"));
    // Member b stays ahead of a, so the text keeps the document's order instead of sorting the
    // keys.
    QCOMPARE(QString::fromStdString(*jsonString(Json::parse(R"({"b":[1,"x"],"a":null})"))),
             QString(R"({"b":[1,"x"],"a":null})"));
}

void tst_DecodingCore::formattedAndCustomStrategies()
{
    // value=throw makes a failed read visible; a lenient decoder could hide it behind a default.
    SuperJSONDecoder decoder = decoderWith("value=throw");
    decoder.setDateDecodingStrategy(DateDecodingStrategy::formatted(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The pattern has no zone, and the expected result shows the text being read as UTC. Local
    // time would make the outcome depend on the machine.
    QCOMPARE(render(decoder.decode<QDateTime>("\"2024-05-01 08:30:00\"")), QString("2024-05-01T08:30:00.000Z"));
    try {
        decoder.decode<QDateTime>("\"01/05/2024\"");
        QFAIL("a date in another pattern was read");
    } catch (const DecodingError &error) {
        QCOMPARE(error.kind(), DecodingError::Kind::ValueNotFound); // no value, not a broken date
    }

    // Custom functions see the value as current and the caller's user info; their failures pass
    // through; the stack is restored either way.
    decoder.setUserInfo({{"offset", std::any(qint64(10))}});
    decoder.setDateDecodingStrategy(DateDecodingStrategy::customized([](SuperDecoder &d) {
        // any_cast needs the exact stored type, which is why the user info was filled with a
        // qint64. A plain int would throw bad_any_cast here.
        const qint64 offset = std::any_cast<qint64>(d.userInfo().at("offset"));
        const qint64 seconds = d.decode<qint64>(); // throws for a non-number under value=throw
        return QDateTime::fromSecsSinceEpoch(seconds + offset, QTimeZone::utc());
    }));
    // The bytes are taken from the text as it stands, without base64, so "hi" gives two bytes.
    decoder.setDataDecodingStrategy(DataDecodingStrategy::customized([](SuperDecoder &d) {
        return d.decode<QString>().toUtf8();
    }));
    const Json tree = Json::parse(R"({"when":5,"bad":"x","bytes":"hi"})");
    // The options are taken after the last setter call, because a snapshot does not see later
    // changes to the decoder.
    SuperDecoder d(tree, decoder.options());
    auto c = d.container();
    // 5 from the document plus 10 from the user info gives 15 seconds past the epoch.
    QCOMPARE(render(c.decode<QDateTime>("when")), QString("1970-01-01T00:00:15.000Z"));
    QCOMPARE(c.decode<QByteArray>("bytes"), QByteArray("hi"));
    try {
        c.decode<QDateTime>("bad");
        QFAIL("the custom function's failure was lost");
    } catch (const DecodingError &error) {
        // The integer read inside the custom function is what failed, so the message speaks of
        // Int64 although a date was asked for. The path still names the member.
        QCOMPARE(QString::fromStdString(error.what()), QString("bad: Expected Int64 value but found null instead."));
    }
    // One entry is the root value. A value left on the stack by the failed call would be taken as
    // current by the next read.
    QCOMPARE(d.storageDepth(), std::size_t(1));
    QVERIFY(d.codingPath().empty());
}

void tst_DecodingCore::subclassGettersShapeTheSnapshot()
{
    struct AlwaysThrow : SuperJSONDecoder
    {
        // No setter is called, so this has an effect only if options() asks the virtual getter
        // instead of reading a stored setting.
        ValueNotFoundDecodingStrategy valueNotFoundDecodingStrategy() const override
        {
            return ValueNotFoundDecodingStrategy::throwing();
        }
    };
    AlwaysThrow decoder;
    QCOMPARE(decoder.options().valueNotFoundDecodingStrategy.kind, ValueNotFoundDecodingStrategy::Kind::Throw);
    QVERIFY_THROWS_EXCEPTION(DecodingError, decoder.decode<qint64>("null"));
    // The plain decoder gives 0 for the same null, so the throw above comes from the override
    // alone.
    QCOMPARE(SuperJSONDecoder().decode<qint64>("null"), 0);
}

void tst_DecodingCore::defaultOptionsAreLenient()
{
    // A hand-made snapshot starts where a new decoder does: the system's transformer included.
    const Json tree = Json::parse(R"({"n":null,"t":"12"})");
    // No decoder is involved, so the defaults must come from Options itself: null gives 0 and "12"
    // is converted to 12.
    SuperDecoder d(tree, Options());
    auto c = d.container();
    QCOMPARE(c.decode<qint64>("n"), 0);
    QCOMPARE(c.decode<qint64>("t"), 12);
    QCOMPARE(c.decode<qint64>("missing"), 0);
    // A missing nested object opens as an empty container by default, so the read inside it falls
    // back to an empty string. QString compares null and empty as equal.
    QCOMPARE(c.nestedContainer("missing").decode<QString>("x"), QString());
}

// Runs on a core application without a GUI, so no display is needed. The moc include must follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DecodingCore)
#include "tst_DecodingCore.moc"
