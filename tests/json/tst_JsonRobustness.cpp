/*
 * Feeds random, damaged and oversized JSON to the decoder and checks that each input ends in a
 * value or a proper error. In the first test Generator builds a text, mutate() damages about two
 * thirds of them, one lenient parse turns the text into a tree, and that tree is decoded as a type
 * chosen by the input's number. Some records are also encoded and read back strictly. Counters at
 * the end make sure the run really reached values, errors and round trips. The second test takes
 * hand-made texts of extreme depth or length.
 */
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <random>

using namespace testjson;

namespace fuzz {

// Small enough to appear inside lists, optionals and dictionaries. Its keys s and d are shared
// with Record, so a random object often fits both.
struct Leaf
{
    qint64 a = 0;
    std::optional<QString> s;
    std::vector<double> d;
    friend bool operator==(const Leaf &, const Leaf &) = default;
};
// Member by member this is the visitor's whole view of the record; a member not listed here is
// neither filled nor written.
template <class V>
void describe(V &v, Leaf &r)
{
    v("a", r.a);
    v("s", r.s);
    v("d", r.d);
}

// Every kind of member the library supports.
struct Record
{
    bool b = false;
    qint8 i8 = 0;
    quint16 u16 = 0;
    qint32 i32 = 0;
    qint64 i64 = 0;
    quint64 u64 = 0;
    float f = 0;
    double d = 0;
    QString s;
    std::string ss;
    QDateTime date;
    QByteArray data;
    QUrl url;
    Decimal dec;
    std::optional<qint64> oi;
    std::optional<QDateTime> od;
    std::optional<QUrl> ou;
    std::optional<Decimal> odec;
    std::optional<QByteArray> odata;
    std::optional<bool> ob;
    std::vector<Leaf> leaves;
    std::optional<Leaf> leaf;
    QList<QString> list;
    std::map<QString, qint64> map;
    std::map<QString, QDateTime> dates;
    // An enum with a default case is needed here. A plain one such as Mood fails on an unknown raw
    // value, which would break the rule that valid JSON decodes under the default settings.
    Level level = Level::low;
    Json raw;
    Super<qint64> wrapped;
    std::vector<std::vector<qint8>> nested;
    std::optional<std::vector<std::optional<QString>>> texts;
};
// A member added here also needs its key in the array below, or generated objects would hardly
// ever contain it. The round trip compares encoded text, so a member left out here would go
// unchecked there too.
template <class V>
void describe(V &v, Record &r)
{
    v("b", r.b);
    v("i8", r.i8);
    v("u16", r.u16);
    v("i32", r.i32);
    v("i64", r.i64);
    v("u64", r.u64);
    v("f", r.f);
    v("d", r.d);
    v("s", r.s);
    v("ss", r.ss);
    v("date", r.date);
    v("data", r.data);
    v("url", r.url);
    v("dec", r.dec);
    v("oi", r.oi);
    v("od", r.od);
    v("ou", r.ou);
    v("odec", r.odec);
    v("odata", r.odata);
    v("ob", r.ob);
    v("leaves", r.leaves);
    v("leaf", r.leaf);
    v("list", r.list);
    v("map", r.map);
    v("dates", r.dates);
    v("level", r.level);
    v("raw", r.raw);
    v("wrapped", r.wrapped);
    v("nested", r.nested);
    v("texts", r.texts);
}

// Record's member names come first, then a from Leaf and names that no record has. Drawing from a
// fixed list lets the keys hit real members often, where random names would nearly always miss.
const char *const keys[] = {"b", "i8", "u16", "i32", "i64", "u64", "f", "d", "s", "ss", "date", "data", "url", "dec",
                            "oi", "od", "ou", "odec", "odata", "ob", "leaves", "leaf", "list", "map", "dates", "level",
                            "raw", "wrapped", "nested", "texts", "a", "user_name", "super", "", "x"};

// Many of these are near misses for some member type: base64 with and without padding, dates in
// two forms, JSON inside a string, numbers as text. They drive the conversions and their refusals.
const char *const texts[] = {"", "abc", "1700000000", "1700000000123", "2024-05-01T08:30:00Z", "2024-05-01 08:30:00",
                             "aGk=", "aGk", "inf", "-inf", "nan", "https://img.example.test/i/a/public", "HTTP://A B",
                             "{\"a\":1,\"s\":\"x\"}", "[1,2,\"3\"]", "{x", "[", "yes", "TRUE", "-0", "0x10", "1e3", " 42",
                             "图秀 ✨", "\xed\x9f\xbf", "high", "happy", "Index 0", "null"};

// Kept as text so that the exact spelling reaches the parser. Several sit on both sides of a
// type's limit, such as 127 and 128 or 65535 and 65536. 1e400 exceeds a double, so even an
// undamaged input can be refused.
const char *const numbers[] = {"0", "-0", "-0.0", "1", "-1", "127", "128", "255", "256", "65535", "65536", "2147483648",
                               "9223372036854775807", "-9223372036854775808", "18446744073709551615",
                               "18446744073709551616", "1.5", "3.7", "3.4e38", "3.5e38", "1e300", "-1e300", "1e-320",
                               "4.9e-324", "1700000000", "1700000000.9", "1e16", "123456789012345678901234567890",
                               "1e400", "-1e400", "1E+2", "0.1e1"};

// All draws come from one engine, so adding or removing a single draw changes every input after
// it.
class Generator
{
public:
    explicit Generator(std::uint32_t seed) : m_random(seed) { }

    // Gives 0 to n - 1. n must be at least 1, because the distribution needs its lower bound not
    // to exceed its upper one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    std::string value(int depth)
    {
        // Past depth 2 only the five scalar cases can be drawn, which ends the recursion. Above
        // that, three cases in eight open an object or a list.
        switch (depth > 2 ? below(5) : below(8)) {
        case 0:
            return "null";
        case 1:
            return below(2) ? "true" : "false";
        case 2:
            return numbers[below(int(std::size(numbers)))];
        case 3:
            // Without arguments the range runs from 0 to the largest value, so negative numbers
            // come from the table instead.
            return std::to_string(std::uniform_int_distribution<std::int64_t>()(m_random));
        case 4:
            return quoted(texts[below(int(std::size(texts)))]);
        case 5:
        case 6: {
            std::string out = "{";
            const int n = below(6);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                // Keys are drawn independently, so an object can hold the same key twice.
                out += quoted(keys[below(int(std::size(keys)))]) + ':' + value(depth + 1);
            }
            return out + '}';
        }
        default: {
            std::string out = "[";
            const int n = below(5);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                out += value(depth + 1);
            }
            return out + ']';
        }
        }
    }

    // Byte-level damage: flips, inserted bytes (invalid UTF-8 among them), cuts, repeats, deep nesting.
    std::string mutate(std::string text)
    {
        const int rounds = 1 + below(3);
        for (int r = 0; r < rounds; ++r) {
            // An earlier round may have emptied the text. below(0) is not allowed, so the position
            // is then 0, where inserting still works.
            const std::size_t at = text.empty() ? 0 : std::size_t(below(int(text.size())));
            switch (below(7)) {
            case 0:
                if (!text.empty())
                    text[at] = char(below(256));
                break;
            case 1:
                text.insert(at, 1, char(below(256)));
                break;
            case 2:
                // Removes up to 7 bytes; erase() stops at the end of the text, so the count needs
                // no check.
                text.erase(at, std::size_t(below(8)));
                break;
            case 3:
                // Cuts off everything from this position on. Position 0 leaves an empty text for
                // the next round.
                text.resize(at);
                break;
            case 4:
                if (!text.empty())
                    text.insert(at, text.substr(at, std::size_t(below(16))));
                break;
            // In 39 of 40 draws this adds 1 to 8 brackets, otherwise 500 to 599. This step does
            // not close them, so outside a string they leave the text unbalanced.
            case 5:
                // Mostly a few levels; now and then past the nesting limit.
                text.insert(at, std::string(std::size_t(below(40) ? 1 + below(8) : 500 + below(100)), below(2) ? '[' : '{'));
                break;
            default:
                text.insert(at, numbers[below(int(std::size(numbers)))]);
                break;
            }
        }
        return text;
    }

private:
    // The library does the escaping, so texts with quotes inside stay valid JSON. The replace
    // handler keeps dump() from throwing should a text not be UTF-8.
    static std::string quoted(const char *text) { return Json(std::string(text)).dump(0, ' ', false, Json::error_handler_t::replace); }

    std::mt19937 m_random;
};

// Decoder settings the inputs rotate through; the first is the default one.
const char *const settings[] = {
    "",
    "value=throw,key=throw",
    "value=default,nestedKey=throw,nestedNull=throw,nestedType=throw",
    "keys=snake,date=iso,float=convert",
    "date=secs,data=deferred,strings=none",
    "date=ms,strings=only:leaf,value=throw",
};

// For failure messages: percent encoding keeps control bytes and broken UTF-8 readable in the log,
// and at most 300 bytes are shown.
QString printable(const std::string &text)
{
    return QString::fromLatin1(QByteArray::fromStdString(text.substr(0, 300)).toPercentEncoding(" {}[]\":,"));
}

} // namespace fuzz

// Generated and damaged inputs through the lenient decoder: every one gives a value or a
// DecodingError, valid JSON under the default settings always gives a value, and no decode leaves
// state behind on the thread.
class tst_JsonRobustness : public QObject
{
    Q_OBJECT

private slots:
    void generatedAndMutatedInputs();
    void deepAndHugeInputs_data();
    void deepAndHugeInputs();
};

void tst_JsonRobustness::generatedAndMutatedInputs()
{
    using namespace fuzz;
    constexpr int inputs = 100000;
    // The seed is fixed, so the same build produces the same inputs and a reported input number
    // can be run again.
    Generator generator(0x70a1c5u);
    // Filled in the order of settings, so the variant number below indexes both.
    std::vector<SuperJSONDecoder> decoders;
    for (const char *s : settings)
        decoders.push_back(decoderWith(QString::fromLatin1(s)));

    // These count decodes, not inputs. An input that is decoded as two types adds two, so values
    // and errors together can exceed the number of inputs.
    int values = 0;
    int errors = 0;
    int roundTrips = 0;
    int validInputs = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < inputs; ++i) {
        std::string text = generator.value(0);
        if (generator.below(3) != 0)
            text = generator.mutate(std::move(text));
        const std::size_t variant = std::size_t(i) % std::size(settings);
        const SuperJSONDecoder &decoder = decoders[variant];
        // One parse per input, by the lenient decoder itself; the tree then serves the other decodes.
        auto tree = i % 2 ? decodeLenient<Json>(text, decoder) : decodeLenient<Json>(QByteArray::fromStdString(text), decoder);
        if (!tree) {
            // Text that is not JSON is reported as such, and as nothing else.
            if (tree.error().debugDescription() != "The given data was not valid JSON." || !tree.error().codingPath().empty())
                QFAIL(qPrintable(QString("input %1 was not refused as invalid: %2").arg(i).arg(printable(text))));
            // A refused text ends here, so the decodes below work on valid JSON only and their
            // errors come from the shape of the data.
            ++errors;
            continue;
        }
        const Json &parsed = *tree;
        ++validInputs;

        // An error passes unless success was required or its message is empty. The lambda only
        // warns and returns false, since QFAIL inside it would not leave the test function.
        auto check = [&](auto result, bool mustSucceed) -> bool {
            if (result) {
                ++values;
                return true;
            }
            ++errors;
            if (mustSucceed || std::string_view(result.error().what()).empty()) {
                qWarning("input %d (settings %zu): %s\n  %s", i, variant, result.error().what(),
                         qPrintable(printable(text)));
                return false;
            }
            return true;
        };

        // Under the default settings valid JSON always decodes, whatever its shape.
        const bool lenientDefaults = variant == 0;
        bool ok = true;
        switch (i % 4) {
        case 0: {
            auto record = decodeLenient<Record>(parsed, decoder);
            // Every eighth input also makes the round trip, and only if the lenient decode gave a
            // record.
            if (record && i % 8 == 0) {
                // What the encoder writes, the strict decoder reads back to the same text.
                const QByteArray first = encodeText(*record);
                // A strict failure is not reported here; it just adds no round trip, and the
                // minimum at the end catches it if it happens too often. The texts are compared
                // because Record has no equality operator.
                if (auto again = decodeStrict<Record>(first)) {
                    ++roundTrips;
                    if (encodeText(*again) != first) {
                        qWarning("input %d: encode/strict round trip differs\n  %s", i, first.constData());
                        ok = false;
                    }
                }
            }
            // check() stands before ok so that it runs even after a round trip mismatch. The
            // record is moved only now, after its last use above.
            ok = check(std::move(record), lenientDefaults) && ok;
            break;
        }
        case 1:
            ok = check(decodeLenient<std::vector<Record>>(parsed, decoder), lenientDefaults);
            break;
        case 2:
            ok = check(decodeLenient<std::map<QString, Leaf>>(parsed, decoder), false);
            break;
        default:
            // Moody holds a plain enum, so an unknown mood is an allowed failure. The strict
            // decode may also refuse what the lenient one accepts, hence false in both calls.
            ok = check(decodeLenient<std::vector<std::optional<Moody>>>(parsed, decoder), false);
            ok = check(decodeStrict<Record>(parsed), false) && ok;
            break;
        }
        if (!ok)
            QFAIL(qPrintable(QString("input %1 failed; see the warning above").arg(i)));
        // This state belongs to the thread and outlives a decode, so something left behind by one
        // input could affect the next.
        if (!currentThreadRecordedValueStack().empty() || currentThreadIsRecordingDefaults())
            QFAIL(qPrintable(QString("input %1 left recorded defaults behind").arg(i)));
    }
    // Without these minimums a generator that produced nothing but garbage would still pass. At
    // most 12500 of the 100000 inputs can make a round trip, and more than 1000 must.
    QVERIFY(validInputs > inputs / 4);
    QVERIFY(values > inputs / 5);
    QVERIFY(errors > inputs / 4); // the damaged inputs did reach the error paths
    QVERIFY(roundTrips > 1000);
    qInfo("%d inputs (%d valid JSON): %d values, %d errors, %d round trips, %lld ms", inputs, validInputs, values,
          errors, roundTrips, timer.elapsed());
}

void tst_JsonRobustness::deepAndHugeInputs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("100000 open arrays") << QByteArray(100000, '[') << false;
    QTest::newRow("100000 nested arrays") << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
    // fill() with size 0 just supplies an empty array to append to. The braces balance, so only
    // the depth can make this text invalid.
    QTest::newRow("100000 nested objects")
        << QByteArray().fill('x', 0).append(QByteArray("{\"a\":").repeated(100000)).append("1").append(QByteArray(100000, '}'))
        << false;
    // The document itself is one level deep and valid. The text inside the string is far too deep
    // to be read as a Leaf, but that must not fail the record.
    QTest::newRow("deep json text in a string")
        << "{\"leaf\":\"" + QByteArray(100000, '[') + QByteArray(100000, ']') + "\"}" << true;
    // The value of leaf is itself JSON text, and its members s and d again hold JSON text. This
    // takes the decoder through strings nested two levels down.
    QTest::newRow("json text inside json text")
        << QByteArray(R"({"leaf":"{\"s\":\"{\\\"a\\\":1}\",\"d\":\"[1,2]\"}"})") << true;
    QTest::newRow("100000 digits") << QByteArray(100000, '7') << false; // beyond any double
    QTest::newRow("long string") << "{\"s\":\"" + QByteArray(200000, 'x') + "\"}" << true;
    // 20000 copies of a key that Record does not have, then a number for the boolean b. Neither
    // makes the text invalid.
    QTest::newRow("many members") << "{" + QByteArray("\"a\":1,").repeated(20000) + "\"b\":2}" << true;
}

void tst_JsonRobustness::deepAndHugeInputs()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const auto record = decodeLenient<fuzz::Record>(text);
    // Whether a record comes out depends only on the text being JSON; with the default settings
    // its shape does not matter.
    QCOMPARE(bool(record), valid);
    if (!valid)
        QCOMPARE(record.error().debugDescription(), std::string("The given data was not valid JSON."));
    // Plain JSON has no members to convert, so the lenient and the strict entry points must agree
    // on which texts are valid. The negations turn each result into a bool for the comparison.
    QVERIFY(!decodeLenient<Json>(text) == !valid);
    QVERIFY(!decodeStrict<Json>(text) == !valid);
}

// Needs no GUI either. The moc output is included after the class because that class exists only
// in this source file.
QTEST_GUILESS_MAIN(tst_JsonRobustness)
#include "tst_JsonRobustness.moc"
