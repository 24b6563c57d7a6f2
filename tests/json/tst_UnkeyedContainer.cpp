/*
 * Checks how an unkeyed container walks through a JSON array one element at a time. Most cases are
 * table rows: script() splits a row's operation names and hands each to runOperation(), all on one
 * container, so every step starts at the index the step before it left. A DecodingError is turned
 * into text like an ordinary result, so one expected string shows the outcomes and whether the
 * index moved. The other two tests look at the coding path an element sees and at the index after
 * a custom transformer throws.
 */
#include "TestSupport.h"

#include <QTest>

using namespace testjson;

namespace testjson {
// Keeps the coding path its decoding saw.
struct PathCatcher
{
    CodingPath seen;
};
} // namespace testjson

// Takes only the path and reads nothing from the element, so a JSON value of another type would
// serve equally well as input. The path is kept in the result so that it can be compared after
// decoding has finished.
template <>
struct superjson::Codec<PathCatcher>
{
    static PathCatcher decode(SuperDecoder &d) { return PathCatcher{d.codingPath()}; }
};

// Element by element reading of arrays: strategies, the end of the container, nested containers.
class tst_UnkeyedContainer : public QObject
{
    Q_OBJECT

private slots:
    void script_data();
    void script();
    void elementSeesItsIndexKey();
    void transformerFailureKeepsIndexAdvanced();
};

namespace {

// Performs the operation called `op` on the container's current element and returns its result as
// text. Names are compared exactly, including case. Decoding errors are not caught here; script()
// needs them to reach its own handler.
QString runOperation(SuperJSONUnkeyedDecodingContainer &c, const QString &op)
{
    if (op == "Int64")
        return render(c.decode<qint64>());
    if (op == "Int8")
        return render(c.decode<qint8>());
    if (op == "UInt32")
        return render(c.decode<quint32>());
    if (op == "Bool")
        return render(c.decode<bool>());
    if (op == "String")
        return render(c.decode<QString>());
    if (op == "Double")
        return render(c.decode<double>());
    if (op == "Float")
        return render(c.decode<float>());
    if (op == "Date")
        return render(c.decode<QDateTime>());
    if (op == "Inner")
        return render(c.decode<Inner>());
    // Kept apart from "Int8" because the two entry points differ: with value=throw,
    // decode<qint8>() turns null into 0, while decodeGeneric<qint8>() throws.
    if (op == "genericInt8")
        return render(c.decodeGeneric<qint8>());
    if (op == "nil")
        return render(c.decodeNil());
    if (op == "ifPresentInt64")
        return render(c.decodeIfPresent<qint64>());
    if (op == "ifPresentInner")
        return render(c.decodeIfPresent<Inner>());
    if (op == "keyed")
        return "keyed:" + QString::number(c.nestedContainer().decode<qint64>("a"));
    if (op == "unkeyed")
        return "unkeyed:" + QString::number(*c.nestedUnkeyedContainer().count());
    // Renders the sub-decoder's own path as well, which must name the element it was taken from:
    // "[0]" for the first one. The index moves on when the sub-decoder is taken.
    if (op == "super") {
        SuperDecoder sub = c.superDecoder();
        return "super:" + render(sub.decodeNil()) + ":" + QString::fromStdString(readableCodingPath(sub.codingPath()));
    }
    // qFatal() ends the program, so a mistyped operation name in a row cannot pass as a result,
    // and no return is needed after it.
    qFatal("unknown operation %s", qPrintable(op));
}

} // namespace

void tst_UnkeyedContainer::script_data()
{
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("operations");
    QTest::addColumn<QString>("expected"); // each result followed by "@" and the index after it

    const QByteArray mixed("[1, null, \"7\", 3]");
    // With no settings null gives 0 and the text "7" gives 7. The fifth read is past the four
    // elements, yet it gives 0 and still moves the index to 5.
    QTest::newRow("transformer") << mixed << "" << "Int64,Int64,Int64,Int64,Int64" << "1@1|0@2|7@3|3@4|0@5";
    // Differs from the row above in the third step: the text "7" is not converted but replaced by
    // 0.
    QTest::newRow("use default") << mixed << "value=default" << "Int64,Int64,Int64,Int64,Int64"
                                 << "1@1|0@2|0@3|3@4|0@5";
    // The failing read leaves the index at 1, so the null has not been consumed.
    QTest::newRow("throw") << mixed << "value=throw" << "Int64,Int64"
                           << "1@1|valueNotFound [1]: Expected Int64 but found null instead.@1";
    QTest::newRow("throw at end") << QByteArray("[]") << "value=throw" << "Bool"
                                  << "valueNotFound [0]: Unkeyed container is at end.@0";
    QTest::newRow("strings and doubles") << QByteArray("[5, true, \"1.5\", null]") << "" << "String,String,Double,Double"
                                         << "\"5\"@1|\"true\"@2|1.5@3|0@4";
    // Int8 gives 0 for null even with value=throw. At the end it also gives 0 but leaves the index
    // at 3, unlike Int64, which goes on counting.
    QTest::newRow("narrow integers ignore the strategy") << QByteArray("[1, null, 3]") << "value=throw"
                                                         << "Int8,Int8,Int8,Int8" << "1@1|0@2|3@3|0@3";
    // Neither the text "9" nor -1, which an unsigned type cannot hold, is converted; both give 0
    // and are consumed.
    QTest::newRow("narrow integers, mismatch") << QByteArray("[\"9\", -1]") << "" << "Int8,UInt32" << "0@1|0@2";
    QTest::newRow("generic narrow integer uses the strategy") << QByteArray("[null]") << "value=throw" << "genericInt8"
        << "valueNotFound [0]: Expected Int8 value but found null instead.@0";
    // decodeNil() consumes an element only if it is null: the second call answers false and stays
    // at 1, so the Int64 after it still reads the 1.
    QTest::newRow("nil") << QByteArray("[null, 1]") << "" << "nil,nil,Int64,nil"
                         << "true@1|false@1|1@2|valueNotFound [2]: Unkeyed container is at end.@2";
    // Null counts as absent and is consumed. Text that is no number is present, so it gives 0
    // rather than none. At the end the answer is none and the index stays.
    QTest::newRow("if present") << QByteArray("[null, \"x\"]") << "" << "ifPresentInt64,ifPresentInt64,ifPresentInt64"
                                << "none@1|0@2|none@2";
    QTest::newRow("if present record") << QByteArray("[null, {\"a\":2}]") << "value=throw" << "ifPresentInner,ifPresentInner"
                                       << "none@1|Inner{a=2,s=\"\"}@2";
    // value=default does not help a date: null still throws and the index stays at 0.
    QTest::newRow("generic date null") << QByteArray("[null]") << "value=default" << "Date"
                                       << "valueNotFound [0]: Expected Date but found null instead.@0";
    QTest::newRow("generic at end") << QByteArray("[]") << "" << "Inner" << "valueNotFound [0]: Unkeyed container is at end.@0";
    QTest::newRow("nested keyed over null") << QByteArray("[null, {\"a\":4}]") << "" << "keyed,keyed" << "keyed:0@1|keyed:4@2";
    QTest::newRow("nested keyed over text, throw") << QByteArray("[\"x\"]") << "nestedType=throw" << "keyed"
        << "typeMismatch Expected to decode Dictionary<String, Any> but found a string/data instead.@0";
    QTest::newRow("nested keyed over null, throw") << QByteArray("[null]") << "nestedNull=throw" << "keyed"
        << "valueNotFound Cannot get keyed decoding container -- found null value instead.@0";
    QTest::newRow("nested keyed at end") << QByteArray("[]") << "" << "keyed"
        << "valueNotFound Cannot get nested keyed container -- unkeyed container is at end.@0";
    // With nestedType=empty the number 5 is taken as an empty array, so its count is 0 and it is
    // consumed.
    QTest::newRow("nested unkeyed") << QByteArray("[[1,2], null, 5]") << "nestedType=empty" << "unkeyed,unkeyed,unkeyed"
                                    << "unkeyed:2@1|unkeyed:0@2|unkeyed:0@3";
    QTest::newRow("nested unkeyed over null, throw") << QByteArray("[null]") << "nestedNull=throw" << "unkeyed"
        << "valueNotFound Cannot get unkeyed decoding container -- found null value instead.@0";
    QTest::newRow("nested unkeyed at end") << QByteArray("[]") << "" << "unkeyed"
        << "valueNotFound Cannot get nested unkeyed container -- unkeyed container is at end.@0";
    QTest::newRow("super decoder") << QByteArray("[null]") << "" << "super" << "super:true:[0]@1";
    QTest::newRow("super decoder at end") << QByteArray("[]") << "" << "super"
        << "valueNotFound Cannot get superDecoder() -- unkeyed container is at end.@0";
}

void tst_UnkeyedContainer::script()
{
    QFETCH(QByteArray, array);
    QFETCH(QString, settings);
    QFETCH(QString, operations);
    QFETCH(QString, expected);

    const Json tree = Json::parse(array);
    SuperDecoder d(tree, decoderWith(settings).options());
    auto c = d.unkeyedContainer();
    QStringList results;
    for (const QString &op : operations.split(',')) {
        QString out;
        try {
            out = runOperation(c, op);
        } catch (const DecodingError &error) {
            out = renderError(error);
        }
        // Read after the handler, so a failed operation also shows whether it used up its element.
        results << out + "@" + QString::number(c.currentIndex());
        // Whether the step succeeded or threw, the decoder must be back at its starting state: an
        // empty path and one stored value. A path key or stored value left behind by an exception
        // would show up here, at the step that caused it.
        QVERIFY2(d.codingPath().empty() && d.storageDepth() == 1, qPrintable(op));
    }
    QCOMPARE(results.join('|'), expected);
}

void tst_UnkeyedContainer::elementSeesItsIndexKey()
{
    const auto caught = SuperJSONDecoder().decode<std::vector<PathCatcher>>("[1, 2, 3]");
    QCOMPARE(caught.size(), std::size_t(3));
    // The path holds just the element's own key. For the third element, that is the text "Index 2"
    // with the integer 2, as indexes count from zero.
    QCOMPARE(caught[2].seen.size(), std::size_t(1));
    QCOMPARE(caught[2].seen.back().stringValue, std::string("Index 2"));
    QCOMPARE(caught[2].seen.back().intValue, std::optional<std::int64_t>(2));
}

// Shows a difference from the built-in throw strategy, which leaves the index on the null. When a
// custom transformer throws, the index has already moved from 0 to 1, while path and storage are
// still restored.
void tst_UnkeyedContainer::transformerFailureKeepsIndexAdvanced()
{
    struct Failing : Transformer
    {
        qint64 transformInt64(SuperDecoder &d) const override
        {
            throw DecodingError::dataCorrupted(d.codingPath(), "no");
        }
    };
    SuperJSONDecoder decoder;
    decoder.setValueNotFoundDecodingStrategy(ValueNotFoundDecodingStrategy::custom(std::make_shared<Failing>()));
    const Json tree = Json::parse("[null]");
    SuperDecoder d(tree, decoder.options());
    auto c = d.unkeyedContainer();
    QVERIFY_THROWS_EXCEPTION(DecodingError, c.decode<qint64>());
    QCOMPARE(c.currentIndex(), 1);
    QCOMPARE(d.storageDepth(), std::size_t(1));
    QVERIFY(d.codingPath().empty());
}

QTEST_GUILESS_MAIN(tst_UnkeyedContainer)
#include "tst_UnkeyedContainer.moc"
