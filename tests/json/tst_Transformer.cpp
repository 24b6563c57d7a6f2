/*
 * Tables of JSON values are put through the default transformer, and the results are compared as
 * rendered text. A row names the conversion, the value, the decoder settings and the expected
 * text; one helper maps the name to the transformer method and renders what it returns. Further
 * tests check how recorded defaults, held per thread and readable only while a flag is set,
 * replace the usual fallbacks. They also check that a subclass can change an optional conversion
 * through the plain one, and that complete decodes follow the same rules.
 */
#include "TestSupport.h"

#include <QTest>

using namespace testjson;

// The conversion rules of the default transformer, applied to the decoder's current value.
class tst_Transformer : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void recordedDefaultsInForce_data();
    void recordedDefaultsInForce();
    void subclassChangesOptionalTwin();
    void wholeDecodeUsesTheRules();
};

namespace {

// Members declared std::int64_t (long here), which the transformer reads as qint64 (long long).
struct WrappedLong : SuperCodable
{
    // The two defaults differ from each other and from the fallback 0, so a default that is missed
    // or taken out of order is visible.
    Super<std::int64_t> value = recordDefaultValue<std::int64_t>(5);
    Super<std::int64_t> text = recordDefaultValue<std::int64_t>(6);
};
template <class V>
void describe(V &v, WrappedLong &r)
{
    v("value", r.value);
    v("text", r.text);
}

// Rendering every result to text lets one table cover all types. The rendered form also tells
// types apart: a float starts with "f", an address with "url:" and a decimal with "dec:".
QString transform(const QString &op, SuperDecoder &d)
{
    const Transformer t;
    if (op == "Bool")
        return render(t.transformBool(d));
    if (op == "Int64")
        return render(t.transformInt64(d));
    if (op == "Int8")
        return render(t.transformInt8(d));
    if (op == "UInt8")
        return render(t.transformUInt8(d));
    if (op == "UInt64")
        return render(t.transformUInt64(d));
    if (op == "Double")
        return render(t.transformDouble(d));
    if (op == "Float")
        return render(t.transformFloat(d));
    if (op == "String")
        return render(t.transformString(d));
    if (op == "Date")
        return render(t.transformDate(d));
    if (op == "URL")
        return render(t.transformURL(d));
    if (op == "Data")
        return render(t.transformData(d));
    if (op == "Decimal")
        return render(t.transformDecimal(d));
    if (op == "OptionalInt64")
        return render(t.transformOptionalInt64(d));
    if (op == "OptionalString")
        return render(t.transformOptionalString(d));
    if (op == "OptionalURL")
        return render(t.transformOptionalURL(d));
    // qFatal ends the process, so no return is needed after it, and a mistyped name in a row stops
    // the run instead of passing unnoticed.
    qFatal("unknown conversion %s", qPrintable(op));
}

} // namespace

void tst_Transformer::conversion_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected");

    // Text to boolean.
    for (const char *text : {"TRUE", "Yes", "1", " t", "-1", "007", "+9", "  y"})
        QTest::newRow(qPrintable(QString("bool '%1'").arg(text))) << "Bool" << ('"' + QByteArray(text) + '"') << "" << "true";
    // Text is not judged by its numeric value: "0.5" is false here, although the number 0.1 below
    // is true. Leading zeros do not decide either, as "007" is true and "000" is false.
    for (const char *text : {"false", "no", "", "0", "0.5", "n", "+0", "-", "000"})
        QTest::newRow(qPrintable(QString("bool '%1'").arg(text))) << "Bool" << ('"' + QByteArray(text) + '"') << "" << "false";
    // For numbers the rule is simply whether the value differs from zero. A fraction counts as
    // true and negative zero as false.
    QTest::newRow("bool 2") << "Bool" << QByteArray("2") << "" << "true";
    QTest::newRow("bool 0") << "Bool" << QByteArray("0") << "" << "false";
    QTest::newRow("bool -0.0") << "Bool" << QByteArray("-0.0") << "" << "false";
    QTest::newRow("bool 0.1") << "Bool" << QByteArray("0.1") << "" << "true";
    // Lies above the signed 64-bit range, so it checks that the unsigned form is handled too.
    QTest::newRow("bool uint64 max") << "Bool" << QByteArray("18446744073709551615") << "" << "true";
    // As plain text "inf" starts with nothing that means true. With float=convert it is taken as a
    // number, and infinity is not zero.
    QTest::newRow("bool inf text answered as a number") << "Bool" << QByteArray("\"inf\"") << "float=convert" << "true";
    QTest::newRow("bool nan text is non-zero") << "Bool" << QByteArray("\"nan\"") << "float=convert" << "true";
    QTest::newRow("bool null") << "Bool" << QByteArray("null") << "" << "false";
    QTest::newRow("bool array") << "Bool" << QByteArray("[1]") << "" << "false";

    // Text to integer.
    QTest::newRow("int '42'") << "Int64" << QByteArray("\"42\"") << "" << "42";
    QTest::newRow("int '+42'") << "Int64" << QByteArray("\"+42\"") << "" << "42";
    QTest::newRow("int '-42'") << "Int64" << QByteArray("\"-42\"") << "" << "-42";
    // The whole text must be an optional sign and digits. Blanks, a fraction, an exponent, a hex
    // prefix or a separator give 0 and not the digits read so far; 9223372036854775808 is one
    // above the largest value.
    for (const char *text : {"42.0", " 42", "42 ", "4e1", "0x2A", "", "+", "--1", "9223372036854775808", "1_000"})
        QTest::newRow(qPrintable(QString("int '%1'").arg(text))) << "Int64" << ('"' + QByteArray(text) + '"') << "" << "0";
    // The lowest value has a magnitude one greater than the highest, so parsing it as a positive
    // number and then negating would overflow.
    QTest::newRow("int min text") << "Int64" << QByteArray("\"-9223372036854775808\"") << "" << "-9223372036854775808";
    QTest::newRow("int true") << "Int64" << QByteArray("true") << "" << "1";
    QTest::newRow("int false") << "Int64" << QByteArray("false") << "" << "0";
    // A number that is not whole is rejected instead of cut to 3, and one out of range is not
    // pulled to the limit. Both give the fallback.
    QTest::newRow("int 3.7 not rounded") << "Int64" << QByteArray("3.7") << "" << "0";
    QTest::newRow("int 1e300 not clamped") << "Int64" << QByteArray("1e300") << "" << "0";
    QTest::newRow("int object") << "Int64" << QByteArray("{}") << "" << "0";
    QTest::newRow("uint8 '255'") << "UInt8" << QByteArray("\"255\"") << "" << "255";
    QTest::newRow("uint8 '256'") << "UInt8" << QByteArray("\"256\"") << "" << "0";
    QTest::newRow("uint8 '-0'") << "UInt8" << QByteArray("\"-0\"") << "" << "0";
    QTest::newRow("uint8 '-000'") << "UInt8" << QByteArray("\"-000\"") << "" << "0";
    QTest::newRow("uint8 '-1'") << "UInt8" << QByteArray("\"-1\"") << "" << "0";
    QTest::newRow("uint64 max text") << "UInt64" << QByteArray("\"18446744073709551615\"") << "" << "18446744073709551615";
    QTest::newRow("uint64 overflow text") << "UInt64" << QByteArray("\"18446744073709551616\"") << "" << "0";
    QTest::newRow("int8 '-128'") << "Int8" << QByteArray("\"-128\"") << "" << "-128";
    // One above the top of Int8. Wrapping would give -128, so the 0 shows that the range is
    // checked.
    QTest::newRow("int8 '128'") << "Int8" << QByteArray("\"128\"") << "" << "0";

    // Text to floating point, in the C locale whatever the process locale.
    QTest::newRow("double '1.5'") << "Double" << QByteArray("\"1.5\"") << "" << "1.5";
    QTest::newRow("double '1e3'") << "Double" << QByteArray("\"1e3\"") << "" << "1000";
    QTest::newRow("double 'inf'") << "Double" << QByteArray("\"inf\"") << "" << "inf";
    QTest::newRow("double '-Infinity'") << "Double" << QByteArray("\"-Infinity\"") << "" << "-inf";
    QTest::newRow("double 'NAN'") << "Double" << QByteArray("\"NAN\"") << "" << "nan";
    // Hexadecimal floating point is accepted here, unlike hex text for integers: 1 times 2 to the
    // power 3 is 8.
    QTest::newRow("double hex") << "Double" << QByteArray("\"0x1p3\"") << "" << "8";
    // Blanks are refused on either side. The C parsing functions skip leading ones, so the next
    // two rows need a check of their own.
    QTest::newRow("double trailing blank") << "Double" << QByteArray("\"1.5 \"") << "" << "0";
    QTest::newRow("double leading blank") << "Double" << QByteArray("\" 1.5\"") << "" << "0";
    QTest::newRow("double leading tab") << "Double" << QByteArray("\"\\t1.5\"") << "" << "0";
    QTest::newRow("double comma") << "Double" << QByteArray("\"1,5\"") << "" << "0";
    QTest::newRow("double empty") << "Double" << QByteArray("\"\"") << "" << "0";
    // A C string would end at the zero character and read as 1. The result 0 shows that the full
    // length of the text counts.
    QTest::newRow("double embedded nul") << "Double" << QByteArray("\"1\\u00002\"") << "" << "0";
    QTest::newRow("double false") << "Double" << QByteArray("false") << "" << "0";
    QTest::newRow("double true") << "Double" << QByteArray("true") << "" << "1";
    QTest::newRow("float '1.5'") << "Float" << QByteArray("\"1.5\"") << "" << "f1.5";
    // Float ends near 3.4e38. Larger magnitudes become infinity with their sign and not the
    // fallback 0, for text and numbers alike.
    QTest::newRow("float beyond range text") << "Float" << QByteArray("\"1e39\"") << "" << "finf";
    QTest::newRow("float beyond range number") << "Float" << QByteArray("-3.5e38") << "" << "f-inf";

    // Numbers and booleans to text.
    QTest::newRow("string 42") << "String" << QByteArray("42") << "" << "\"42\"";
    // A double with a whole value is written without a fraction, as an integer would be.
    QTest::newRow("string 2.0") << "String" << QByteArray("2.0") << "" << "\"2\"";
    QTest::newRow("string -7") << "String" << QByteArray("-7") << "" << "\"-7\"";
    QTest::newRow("string 1.5") << "String" << QByteArray("1.5") << "" << "\"1.5\"";
    QTest::newRow("string 0.25") << "String" << QByteArray("0.25") << "" << "\"0.25\"";
    // Whole, but too large for a 64-bit integer, so it keeps the floating-point spelling with an
    // exponent.
    QTest::newRow("string 1e20") << "String" << QByteArray("1e20") << "" << "\"1e+20\"";
    QTest::newRow("string 1e-5") << "String" << QByteArray("0.00001") << "" << "\"1e-05\"";
    // Beyond the 64-bit integers: the shortest text that reads back as the same double.
    QTest::newRow("string uint64 max") << "String" << QByteArray("18446744073709551615") << ""
                                       << "\"18446744073709551616\"";
    QTest::newRow("string true") << "String" << QByteArray("true") << "" << "\"true\"";
    QTest::newRow("string object") << "String" << QByteArray("{\"a\":1}") << "" << "\"\"";
    QTest::newRow("string null") << "String" << QByteArray("null") << "" << "\"\"";

    // Timestamps: ten digits are seconds, anything else milliseconds.
    QTest::newRow("date seconds") << "Date" << QByteArray("1700000000") << "" << "2023-11-14T22:13:20.000Z";
    // Thirteen digits, so the value is divided by 1000. The remaining 123 milliseconds are
    // dropped, which makes the result equal to the ten-digit row above.
    QTest::newRow("date milliseconds") << "Date" << QByteArray("1700000000123") << "" << "2023-11-14T22:13:20.000Z";
    QTest::newRow("date milliseconds text") << "Date" << QByteArray("\"1700000000123\"") << "" << "2023-11-14T22:13:20.000Z";
    QTest::newRow("date fraction dropped") << "Date" << QByteArray("1700000000.9") << "" << "2023-11-14T22:13:20.000Z";
    // Three digits also count as milliseconds: 0.123 seconds is cut to zero, which is the start of
    // 1970.
    QTest::newRow("date short number") << "Date" << QByteArray("123") << "" << "1970-01-01T00:00:00.000Z";
    // Text that is no number gives a fallback that depends on the date setting: 2001 by default,
    // and 1970 with the seconds strategy in the next row.
    QTest::newRow("date text, deferred") << "Date" << QByteArray("\"2023-11-14\"") << "" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date text, seconds strategy") << "Date" << QByteArray("\"2023-11-14\"") << "date=secs"
                                                 << "1970-01-01T00:00:00.000Z";
    // Cannot be held in a 64-bit integer, so it takes the fallback. The extremes of that integer
    // type below fit, yet they give no usable date and end the same way.
    QTest::newRow("date huge") << "Date" << QByteArray("1e300") << "" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date int64 max") << "Date" << QByteArray("9223372036854775807") << "" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date int64 min") << "Date" << QByteArray("-9223372036854775808") << "" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date nan text") << "Date" << QByteArray("\"nan\"") << "" << "2001-01-01T00:00:00.000Z";
    QTest::newRow("date boolean") << "Date" << QByteArray("true") << "date=ms" << "1970-01-01T00:00:00.000Z";

    // Text to address, lower-cased.
    QTest::newRow("url lowered") << "URL" << QByteArray("\"HTTPS://A.Example/P?Q=1\"") << "" << "url:https://a.example/p?q=1";
    QTest::newRow("url not parsable") << "URL" << QByteArray("\"With Blank\"") << "" << "url:file:with blank";
    QTest::newRow("url number") << "URL" << QByteArray("5") << "" << "url:";
    // This conversion does not look at its input: even valid base64 gives empty bytes, and the
    // decimal row below gives 0 for 5.
    QTest::newRow("data anything") << "Data" << QByteArray("\"aGk=\"") << "" << "bytes:";
    QTest::newRow("decimal anything") << "Decimal" << QByteArray("5") << "" << "dec:0";

    // Optional twins.
    QTest::newRow("optional int null") << "OptionalInt64" << QByteArray("null") << "" << "none";
    QTest::newRow("optional int junk") << "OptionalInt64" << QByteArray("\"abc\"") << "" << "0";
    QTest::newRow("optional string object") << "OptionalString" << QByteArray("{}") << "" << "\"\"";
    QTest::newRow("optional url number") << "OptionalURL" << QByteArray("5") << "" << "url:";
}

void tst_Transformer::conversion()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, value);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    const Json tree = Json::parse(value);
    // The decoder stands at the root of the parsed value, so that root is what the transformer
    // converts.
    SuperDecoder d(tree, decoderWith(settings).options());
    QCOMPARE(transform(op, d), expected);
}

void tst_Transformer::recordedDefaultsInForce_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<qint64>("plain"); // what a reader of a plain 64-bit integer takes
    QTest::newRow("long long") << "long long" << qint64(5);
    QTest::newRow("long") << "long" << qint64(5);
    // An entry recorded as an optional does not serve a plain integer, which therefore takes 0.
    // The optional reading below finds 5 in all three rows.
    QTest::newRow("optional long") << "optional long" << qint64(0);
}

// A recorded 64-bit integer is found whichever spelling of the type recorded it.
void tst_Transformer::recordedDefaultsInForce()
{
    QFETCH(QString, recorded);
    QFETCH(qint64, plain);
    const Json null;
    SuperDecoder d(null, SuperJSONDecoder().options());
    const Transformer t;
    recordDefaultValue(true);
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(t.transformBool(d), false); // null is always false
    // The boolean has to be removed first. Entries are used oldest first, so it would otherwise
    // hide the integer recorded next.
    consumeRecordedDefault();
    if (recorded == QLatin1String("long long"))
        recordDefaultValue<long long>(5);
    else if (recorded == QLatin1String("long"))
        recordDefaultValue<long>(5);
    else
        recordDefaultValue<std::optional<long>>(5);
    // Set again after recording, because recordDefaultValue clears the flag.
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(t.transformInt64(d), plain);
    // Only another spelling of the same signed 64-bit integer or its optional may match. A
    // different width, or the unsigned type in the next line, gives 0.
    QCOMPARE(t.transformInt32(d), 0); // the recorded value is of another type
    QCOMPARE(t.transformUInt64(d), quint64(0));
    // The current value is null, which gives an empty optional when nothing is recorded; the
    // recorded 5 takes its place.
    QCOMPARE(t.transformOptionalInt64(d), std::optional<qint64>(5));
    QCOMPARE(recordedDefaultValue<std::optional<long>>(std::nullopt), std::optional<long>(5));
    setCurrentThreadIsRecordingDefaults(false);
    // The entry is still on the stack, but with the flag off it is not read.
    QCOMPARE(t.transformInt64(d), 0);
    consumeRecordedDefault();

    // The same through a wrapped member of a record, with the transformer deciding a null.
    const auto wrapped = decodeLenient<WrappedLong>(R"({"value":null,"text":"abc"})");
    QVERIFY(wrapped);
    // Null takes the first entry and the unusable "abc" the second, so both members find their
    // std::int64_t default through the qint64 conversion.
    QCOMPARE(*wrapped->value, std::int64_t(5));
    QCOMPARE(*wrapped->text, std::int64_t(6));
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_Transformer::subclassChangesOptionalTwin()
{
    struct Sevens : Transformer
    {
        // The optional conversion calls this virtual method for a value that is not null. The text
        // "x" is no number, so 7 can only come from this override.
        qint64 transformInt64(SuperDecoder &) const override { return 7; }
    };
    const Json text("x");
    SuperDecoder d(text, SuperJSONDecoder().options());
    QCOMPARE(Sevens().transformOptionalInt64(d), std::optional<qint64>(7));
}

void tst_Transformer::wholeDecodeUsesTheRules()
{
    // With the default settings a numeric text reaches the timestamp rule, a number the date rule.
    QCOMPARE(keyedProbe("Date", "\"1700000000\"", "", false), QString("2023-11-14T22:13:20.000Z"));
    // The same digits give dates 31 years apart. As text they count from 1970 and give 2023; as a
    // number they count from 2001 and give 2054.
    QCOMPARE(keyedProbe("Date", "1700000000", "", false), QString("2054-11-14T22:13:20.000Z"));
    // The process locale plays no part.
    const char *saved = setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the pointer returned by setlocale may be overwritten by the
    // next call.
    const std::string restore = saved ? saved : "C";
    // Returns null and changes nothing if the locale is not installed, and the check is then
    // skipped. German uses a decimal comma, so a parser that follows the locale would stop at the
    // point in "1.5".
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        QCOMPARE(SuperJSONDecoder().decode<std::vector<double>>(R"(["1.5"])").at(0), 1.5);
        // The locale belongs to the whole process, so it is put back for whatever runs next.
        setlocale(LC_NUMERIC, restore.c_str());
    }
}

// As these tests need no window system, the entry point creates only the core application.
QTEST_GUILESS_MAIN(tst_Transformer)
#include "tst_Transformer.moc"
