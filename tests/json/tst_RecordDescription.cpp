/*
 * Checks the record codec by declaring sample records and running them through the encoder, the
 * strict decoder and the lenient decoder. A record pairs its fields with a describe template that
 * hands key and member to a visitor, so one description drives both writing and reading. Wrapped
 * members also depend on state kept per thread: a stack of frames holding recorded defaults, plus
 * a flag that says whether they may be read. Entries are consumed in the order they were recorded,
 * so declaration order and describe order must agree. Later tests work on that stack directly and
 * check that it ends up empty.
 */
#include "TestSupport.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace testjson;

namespace records {

// The JSON form is the text given in describe, matched exactly: "Processing" is refused where
// "processing" is meant.
enum class Status { processing, success, fail };
// The parameter has no name because its value is not read; its type picks the overload. A new case
// needs an entry here too, since lenientTransforms dereferences the raw value it looks up.
constexpr auto describe(Status)
{
    using enum Status;
    return rawValues<Status>({{processing, "processing"}, {success, "success"}, {fail, "fail"}});
}

// Dates written "yyyy-MM-dd HH:mm:ss" in UTC, as service replies carry them.
struct NormalDate
{
    // Returns false and leaves out untouched for anything but a string in exactly this layout.
    // That is why "2024-05-01T08:30:00Z" and a plain number both count as no date in the lenient
    // tests.
    bool fromJson(const Json &value, QDateTime &out) const
    {
        if (!value.is_string())
            return false;
        QDateTime date = QDateTime::fromString(QString::fromStdString(value.get<std::string>()),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!date.isValid())
            return false;
        // fromString reads the text as local time. Setting the zone keeps the clock reading and
        // relabels it, so "08:30:00" stays 08:30 UTC; converting with toUTC would shift it by the
        // machine's offset.
        date.setTimeZone(QTimeZone::utc());
        out = date;
        return true;
    }
    // Converts to UTC before formatting, because the text carries no zone. Milliseconds are
    // dropped, so only dates on a whole second survive a trip through this form.
    Json toJson(const QDateTime &date) const
    {
        return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
};

// ID and tags are required by the strict decoder and always written. The optional members may be
// missing or null on reading and are left out when empty.
struct Task
{
    QString ID;
    std::optional<QUrl> Source;
    std::optional<Status> TaskStatus;
    std::optional<QDateTime> CreatedTime;
    std::optional<double> Duration;
    QList<QString> tags;
    friend bool operator==(const Task &, const Task &) = default;
};

// The same calls serve encoding and decoding, whichever visitor V is. Their order is also the key
// order of the encoded text, which encoderWritesStoredForm compares literally, so moving a line
// breaks that test.
template <class V>
void describe(V &v, Task &r)
{
    v("ID", r.ID);
    v("Source", r.Source);
    // With StrictValue the lenient decoder leaves the member empty for an unusable value such as
    // "Fail" or 1, instead of choosing a case.
    v("TaskStatus", r.TaskStatus, StrictValue{});
    // NormalDate takes effect in lenient decoding and in the encoder's reply form. The stored form
    // and the strict decoder use a number of seconds here, so stored text read leniently loses
    // this member.
    v("CreatedTime", r.CreatedTime, NormalDate{});
    v("Duration", r.Duration);
    v("tags", r.tags);
}

// Gathers many value kinds in one record for the round trip. A new member that is not optional
// must also be added to the literal Page text in strictDecoderRefuses, or that decode fails on the
// missing key before it reaches the range check.
struct Page
{
    qint64 total = 0;
    std::vector<Task> tasks;
    // Two levels of absence: the whole list may be missing, and a single score inside a present
    // list may be null.
    std::optional<std::vector<std::optional<qint64>>> scores;
    std::map<QString, qint64> counts;
    QByteArray blob;
    Decimal price;
    bool flag = true;
    qint8 small = 0;
    std::optional<Json> extra;
    // The initial value has to be a valid date. An invalid QDateTime is encoded as null, which the
    // strict decoder refuses for a required member, so a default Page could not be read back.
    QDateTime stamp = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    friend bool operator==(const Page &, const Page &) = default;
};

template <class V>
void describe(V &v, Page &r)
{
    v("total", r.total);
    v("tasks", r.tasks);
    v("scores", r.scores);
    v("counts", r.counts);
    v("blob", r.blob);
    v("price", r.price);
    v("flag", r.flag);
    v("small", r.small);
    v("extra", r.extra);
    v("stamp", r.stamp);
}

// Service-wide settings: every member has a default of its own.
struct Settings
{
    // The initial values differ from the general fallbacks of 0, false and empty text, so a test
    // can tell a kept initialiser from a fallback.
    qint64 completion = 30;
    double prompt = 1.5;
    // Starts as true to separate two cases: an absent key keeps true, whereas an explicit null
    // gives false.
    bool alipay = true;
    QString version = QStringLiteral("0.1.0");
    std::vector<QString> blacklist;
    Level level = Level::high; // absent, it keeps this; an unusable value gives the default case
    friend bool operator==(const Settings &, const Settings &) = default;
};

template <class V>
void describe(V &v, Settings &r)
{
    v("completion", r.completion);
    v("prompt", r.prompt);
    v("alipay", r.alipay);
    v("version", r.version);
    v("blacklist", r.blacklist);
    v("level", r.level);
}

// The payload type is chosen at the decode call, for example a list of Task or a plain QString.
// Both data and error are optional, so a reply may carry either one alone.
template <class T>
struct Envelope
{
    bool success = false;
    std::optional<T> data;
    std::optional<QString> error;
};

template <class V, class T>
void describe(V &v, Envelope<T> &r)
{
    v("success", r.success);
    v("data", r.data);
    v("error", r.error);
}

// A record whose wrapped members take their defaults from a frame of their own.
struct Counters : SuperCodable
{
    // The base is constructed before the members, and the initialisers then run in declaration
    // order, so 5 is recorded ahead of "two". The list holds an alternative key: {"one":8} fills
    // this member just as "first" would.
    Super<qint64> first = recordDefaultValue<qint64>(5, {"one"});
    Super<QString> second = recordDefaultValue<QString>(QStringLiteral("two"));
};

// Must visit the wrapped members in the order they are declared. Each wrapped decode consumes the
// oldest entry, so swapping these calls would offer 5 to the text member and "two" to the integer.
template <class V>
void describe(V &v, Counters &r)
{
    v("first", r.first);
    v("second", r.second);
}

// Records that take their defaults from frames of their own, nested in each other.
struct Leaf : SuperCodable
{
    Super<qint64> x = recordDefaultValue<qint64>(3);
};
template <class V>
void describe(V &v, Leaf &r)
{
    v("x", r.x);
}

// No wrapped member: its frame stays empty.
struct Bare : SuperCodable
{
    QString name;
};
template <class V>
void describe(V &v, Bare &r)
{
    v("name", r.name);
}

// Wrapped members stand on both sides of two nested records. The "m" of the last member has to
// land in this record's frame although Leaf and Bare have been constructed in between. The
// defaults 4, 3 and "m" all differ, so a value taken from the wrong frame shows up.
struct Middle : SuperCodable
{
    Super<qint64> before = recordDefaultValue<qint64>(4);
    Leaf leaf;
    Bare bare;
    Super<QString> after = recordDefaultValue<QString>(QStringLiteral("m"));
};
template <class V>
void describe(V &v, Middle &r)
{
    v("before", r.before);
    v("leaf", r.leaf);
    v("bare", r.bare);
    v("after", r.after);
}

// A record member ahead of the wrapped one.
struct Around : SuperCodable
{
    // Leaf is constructed first and records its 3 before this record has recorded anything, so
    // this frame is still empty when the nested one comes into play.
    Leaf leaf;
    Super<qint64> value = recordDefaultValue<qint64>(4);
};
template <class V>
void describe(V &v, Around &r)
{
    v("leaf", r.leaf);
    v("value", r.value);
}

// Not itself taking defaults from a frame, around one that does.
struct Holder
{
    // A plain member with no recorded default. It checks that a record without SuperCodable can
    // precede and surround one that has it.
    qint64 n = 0;
    Middle middle;
};
template <class V>
void describe(V &v, Holder &r)
{
    v("n", r.n);
    v("middle", r.middle);
}

// Every optional member is filled, so a lost one breaks equality. The date falls on a whole second
// because the reply form keeps no milliseconds, and the second tag has characters outside ASCII to
// exercise UTF-8.
Task sampleTask()
{
    Task t;
    t.ID = QStringLiteral("t_42");
    t.Source = QUrl(QStringLiteral("https://img.example.test/i/src/public"));
    t.TaskStatus = Status::success;
    t.CreatedTime = QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone::utc());
    t.Duration = 12.5;
    t.tags = {QStringLiteral("a"), QStringLiteral("图秀 ✨")};
    return t;
}

} // namespace records

using namespace records;

class tst_RecordDescription : public QObject
{
    Q_OBJECT

private slots:
    // Records made outside a decode (Counters) record defaults; each test starts without them.
    void init() { resetCurrentThreadRecordedDefaults(); }
    void roundTripThroughEncoderAndStrictDecoder();
    void encoderWritesStoredForm();
    void encoderReplyFormUsesTransforms();
    // Qt Test calls the slot with the _data suffix first to build the table, then runs the slot of
    // the same name once for each row. The names must stay paired, and init runs again before
    // every row.
    void strictDecoderRefuses_data();
    void strictDecoderRefuses();
    void lenientDefaultsAreTheInitialValues_data();
    void lenientDefaultsAreTheInitialValues();
    void lenientTransforms_data();
    void lenientTransforms();
    void genericEnvelope();
    void recordedDefaults();
    void superWrapper();
    void superCodableRecordsOwnFrame();
    void nestedRecordsTakeTheirOwnFrames_data();
    void nestedRecordsTakeTheirOwnFrames();
    void enumDefaultCaseFollowsRecordedDefault();
};

void tst_RecordDescription::roundTripThroughEncoderAndStrictDecoder()
{
    Page page;
    // This is -(2^53 + 1). The neighbouring doubles end in 992 and 994, so a path through double
    // would change the last digit.
    page.total = -9007199254740993; // not exact as a double
    // The second task has every optional member empty, so absent keys are covered next to present
    // ones in the same list.
    page.tasks = {sampleTask(), Task{QStringLiteral("t_2"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}}};
    page.scores = std::vector<std::optional<qint64>>{1, std::nullopt, 3};
    page.counts = {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}};
    // The explicit length keeps the leading zero byte; without it the C string would end there and
    // the array would be empty. The five bytes are 00, ff, a blank, h and i.
    page.blob = QByteArray("\x00\xff hi", 5);
    page.price = *Decimal::fromString("12.50");
    page.flag = false;
    page.small = -128;
    // Untyped JSON has to come back with its nesting and its inner null intact.
    page.extra = Json::parse(R"({"deep":[1,{"k":null}]})");
    page.stamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc());

    const QByteArray text = encodeText(page);
    const auto decoded = decodeStrict<Page>(text);
    // The message is guarded by the same test as the check, because a successful result has no
    // error to ask for.
    QVERIFY2(decoded, decoded ? "" : decoded.error().what());
    QCOMPARE(*decoded, page);

    // The same text through the lenient decoder gives the same record.
    const auto lenient = decodeLenient<Page>(text);
    // Compared member by member rather than as a whole, since CreatedTime is known to differ after
    // a lenient read of the stored form.
    QVERIFY(lenient);
    QCOMPARE(lenient->tasks.size(), page.tasks.size());
    QCOMPARE(lenient->tasks[0].CreatedTime, std::nullopt); // a number is no reply date text
    QCOMPARE(lenient->tasks[0].tags, page.tasks[0].tags);
    QCOMPARE(lenient->total, page.total);
    QCOMPARE(lenient->scores, page.scores);

    // A default record round-trips as well, and only its present members are written.
    const auto empty = decodeStrict<Page>(encodeText(Page()));
    QVERIFY2(empty, empty ? "" : empty.error().what());
    QCOMPARE(*empty, Page());
}

void tst_RecordDescription::encoderWritesStoredForm()
{
    const Json j = encode(sampleTask());
    // 736245000 counts seconds from 2001-01-01 UTC: the Unix time 1714552200 of this date less
    // 978307200, the Unix time of 2001-01-01.
    QCOMPARE(QString::fromStdString(j.dump()),
             QString::fromUtf8(R"({"ID":"t_42","Source":"https://img.example.test/i/src/public","TaskStatus":"success",)"
                               R"("CreatedTime":736245000,"Duration":12.5,"tags":["a","图秀 ✨"]})"));
    Task empty;
    // Empty optionals leave no key at all, while the required members are written even when empty.
    QCOMPARE(QString::fromStdString(encode(empty).dump()), QString(R"({"ID":"","tags":[]})"));

    Page page;
    page.stamp = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc());
    page.blob = "hi";
    const Json p = encode(page);
    // The same count from 2001, with the 678 milliseconds as its fraction. Rounding to whole
    // seconds would break the round trip of stamp.
    QCOMPARE(QString::fromStdString(p.at("stamp").dump()), QString("725857445.678"));
    QCOMPARE(QString::fromStdString(p.at("blob").dump()), QString("\"aGk=\""));
    QVERIFY(!p.contains("scores"));

    // Values JSON cannot carry are written as null rather than as broken text.
    QVERIFY(encode(std::nan("")).is_null());
    QVERIFY(encode(QDateTime()).is_null());
    QVERIFY(encode(Super<qint64>(3)).is_null());
    // A wrapped value has no written form: alone it becomes null, and as a member its key is left
    // out. Constructing Counters here also records its two defaults on this thread, which init
    // clears before the next test.
    QCOMPARE(QString::fromUtf8(encodeText(Counters())), QString("{}"));
    const Json iso = encode(QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone::utc()),
                            {EncodeForm::Stored, DateCoding::ISO8601});
    QCOMPARE(QString::fromStdString(iso.dump()), QString("\"2024-05-01T08:30:00Z\""));
}

void tst_RecordDescription::encoderReplyFormUsesTransforms()
{
    const Json reply = encode(sampleTask(), EncodeOptions{EncodeForm::Reply});
    QCOMPARE(QString::fromStdString(reply.at("CreatedTime").dump()), QString("\"2024-05-01 08:30:00\""));
    QCOMPARE(QString::fromStdString(reply.at("TaskStatus").dump()), QString("\"success\""));
    // Reading the reply form leniently restores the whole task, because CreatedTime is now the
    // text that NormalDate accepts.
    const auto back = decodeLenient<Task>(reply);
    QVERIFY(back);
    QCOMPARE(*back, sampleTask());
}

// Each expected text is the error kind, then the path to the value if there is one, then the
// message. Paths count list elements from zero, so tags[1] is the second tag.
void tst_RecordDescription::strictDecoderRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wrong kind deep inside") << QByteArray(R"({"ID":"a","tags":["x", 5]})")
        << "typeMismatch tags[1]: Expected to decode String but found a number instead.";
    QTest::newRow("required member missing") << QByteArray(R"({"tags":[]})")
        << "keyNotFound No value associated with key SuperJSONKey(stringValue: \"ID\", intValue: nil) (\"ID\").";
    // A null is reported at the member's own path. A missing key, in the row above, has no value
    // to point at, so its path is that of the enclosing object, here empty, and the message names
    // the key.
    QTest::newRow("required member null") << QByteArray(R"({"ID":null,"tags":[]})")
        << "valueNotFound ID: Expected String value but found null instead.";
    QTest::newRow("unknown raw value") << QByteArray(R"({"ID":"a","tags":[],"TaskStatus":"Processing"})")
        << "dataCorrupted TaskStatus: Cannot initialize Status from invalid String value Processing";
    QTest::newRow("raw value of another kind") << QByteArray(R"({"ID":"a","tags":[],"TaskStatus":1})")
        << "typeMismatch TaskStatus: Expected to decode String but found a number instead.";
    QTest::newRow("bad address") << QByteArray(R"({"ID":"a","tags":[],"Source":"with blank"})")
        << "dataCorrupted Source: Invalid URL string.";
    QTest::newRow("date as text") << QByteArray(R"({"ID":"a","tags":[],"CreatedTime":"2024-05-01 08:30:00"})")
        << "typeMismatch CreatedTime: Expected to decode Date but found a string/data instead.";
    // The strict decoder does not take true as 1. The message still words a boolean as a number,
    // and the comparison is literal.
    QTest::newRow("boolean for a number") << QByteArray(R"({"ID":"a","tags":[],"Duration":true})")
        << "typeMismatch Duration: Expected to decode Double but found a number instead.";
    // Failures at the root have no path, so the message follows the kind directly.
    QTest::newRow("not an object") << QByteArray(R"([])")
        << "typeMismatch Expected to decode Dictionary<String, Any> but found an array instead.";
    QTest::newRow("not json") << QByteArray(R"({"ID":)") << "dataCorrupted The given data was not valid JSON.";
}

void tst_RecordDescription::strictDecoderRefuses()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const auto result = decodeStrict<Task>(text);
    QVERIFY(!result);
    QCOMPARE(renderError(result.error()), expected);

    // Optional members may be missing or null, and unknown members are ignored.
    const auto ok = decodeStrict<Task>(R"({"ID":"a","tags":[],"Source":null,"other":{"x":1}})");
    QVERIFY(ok);
    QCOMPARE(ok->Source, std::nullopt);

    // Every required member is present, which leaves small as the one that can fail: 300 is above
    // 127, the top of Int8. It is refused rather than wrapped or clamped.
    const auto narrow = decodeStrict<Page>(R"({"total":1,"tasks":[],"counts":{},"blob":"","price":0,"flag":true,"small":300,"stamp":0})");
    QVERIFY(!narrow);
    QCOMPARE(renderError(narrow.error()), QString("dataCorrupted small: Parsed JSON number <300> does not fit in Int8."));
}

void tst_RecordDescription::lenientDefaultsAreTheInitialValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    // completion, prompt, alipay, version, blacklist, level
    QTest::newRow("empty object") << QByteArray("{}") << "30|1.5|true|\"0.1.0\"|[]|high";
    // A root of the wrong kind is read as an object with no members, so the decode succeeds with
    // every initialiser kept.
    QTest::newRow("not an object") << QByteArray("[1]") << "30|1.5|true|\"0.1.0\"|[]|high";
    QTest::newRow("null members keep their defaults") << QByteArray(R"({"completion":null,"prompt":null,"version":null})")
                                                      << "30|1.5|true|\"0.1.0\"|[]|high";
    QTest::newRow("null boolean is false") << QByteArray(R"({"alipay":null})") << "30|1.5|false|\"0.1.0\"|[]|high";
    QTest::newRow("unusable values keep defaults") << QByteArray(R"({"completion":"abc","prompt":"x","blacklist":5})")
                                                   << "30|1.5|true|\"0.1.0\"|[]|high";
    // Usable values are converted to the member's type: "40" becomes 40, "no" becomes false and
    // the number 12 becomes "12".
    QTest::newRow("converted values") << QByteArray(R"({"completion":"40","prompt":2,"alipay":"no","version":12})")
                                      << "40|2|false|\"12\"|[]|high";
    // Unusable elements are not dropped, so positions and length hold: null and {} become empty
    // text, and 7 becomes "7".
    QTest::newRow("list with junk") << QByteArray(R"({"blacklist":["a",null,7,{}]})")
                                    << "30|1.5|true|\"0.1.0\"|[\"a\",\"\",\"7\",\"\"]|high";
    // Raw value 1 is low, which differs from the initialiser high, so the row shows that the value
    // was really read.
    QTest::newRow("enum case") << QByteArray(R"({"level":1})") << "30|1.5|true|\"0.1.0\"|[]|low";
    // A value the enum cannot take gives its default case; only an absent member takes the initialiser.
    QTest::newRow("enum unknown raw value") << QByteArray(R"({"level":9})") << "30|1.5|true|\"0.1.0\"|[]|low";
    QTest::newRow("enum null") << QByteArray(R"({"level":null})") << "30|1.5|true|\"0.1.0\"|[]|low";
    // A string that itself holds JSON is parsed when a list is wanted: the text ["a"] gives a list
    // with one element.
    QTest::newRow("whole reply as json text") << QByteArray(R"({"blacklist":"[\"a\"]"})") << "30|1.5|true|\"0.1.0\"|[\"a\"]|high";
}

void tst_RecordDescription::lenientDefaultsAreTheInitialValues()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    const auto s = decodeLenient<Settings>(text);
    QVERIFY(s);
    QCOMPARE(QStringList({render(s->completion), render(s->prompt), render(s->alipay), render(s->version),
                          render(s->blacklist), render(s->level)})
                 .join('|'),
             expected);
}

void tst_RecordDescription::lenientTransforms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected"); // status|created, or the error

    QTest::newRow("both valid") << QByteArray(R"({"TaskStatus":"fail","CreatedTime":"2024-05-01 08:30:00"})") << ""
                                << "fail|2024-05-01T08:30:00.000Z";
    QTest::newRow("other case and other date form") << QByteArray(R"({"TaskStatus":"Fail","CreatedTime":"2024-05-01T08:30:00Z"})")
                                                    << "" << "none|none";
    QTest::newRow("other kinds") << QByteArray(R"({"TaskStatus":1,"CreatedTime":1714552200})") << "" << "none|none";
    // An absent optional member is no error even when missing keys are set to throw.
    QTest::newRow("missing") << QByteArray(R"({"ID":"x","tags":[]})") << "key=throw" << "none|none";
    // When fromJson returns false the value counts as absent. By default that empties the member,
    // as in the rows above; with value=throw it fails the whole decode.
    QTest::newRow("refused under throw") << QByteArray(R"({"CreatedTime":"soon"})") << "value=throw"
                                         << "valueNotFound CreatedTime: Expected Date value but found null instead.";
}

void tst_RecordDescription::lenientTransforms()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    const auto task = decodeLenient<Task>(text, decoderWith(settings));
    // Rows that expect a failure put the rendered error in the expected column, so the comparison
    // ends here.
    if (!task) {
        QCOMPARE(renderError(task.error()), expected);
        return;
    }
    const QString status = task->TaskStatus ? QString::fromStdString(std::string(*enumDescription<Status>().rawValue(*task->TaskStatus)))
                                            : QStringLiteral("none");
    QCOMPARE(status + "|" + render(task->CreatedTime), expected);
}

void tst_RecordDescription::genericEnvelope()
{
    // Conversion reaches into list elements: the text "2" becomes the duration 2 and the number 7
    // becomes the ID "7". The second element lacks most members and is still accepted.
    const auto page = decodeLenient<Envelope<std::vector<Task>>>(
        R"({"success":true,"data":[{"ID":"t_1","Duration":"2"},{"ID":7}]})");
    QVERIFY(page);
    QVERIFY(page->success);
    QCOMPARE(page->data->size(), std::size_t(2));
    QCOMPARE(page->data->at(0).Duration, std::optional<double>(2));
    QCOMPARE(page->data->at(1).ID, QString("7"));

    const auto text = decodeLenient<Envelope<QString>>(R"({"success":1,"data":"task created"})");
    QVERIFY(text);
    QVERIFY(text->success); // the number 1 is true
    QCOMPARE(text->data, std::optional<QString>("task created"));

    // Strict decoding ignores initial values, so Settings fails on its first missing member. The
    // path stops at "data", the object that lacks the key.
    const auto error = decodeStrict<Envelope<Settings>>(R"({"success":true,"data":{"completion":1}})");
    QVERIFY(!error);
    QCOMPARE(error.error().codingPath(), CodingPath{SuperJSONKey("data")});
}

void tst_RecordDescription::recordedDefaults()
{
    QVERIFY(currentThreadRecordedValueStack().empty());
    QVERIFY(!currentThreadIsRecordingDefaults());
    QCOMPARE(defaultableValue<qint64>(), 0);
    QCOMPARE(defaultableValue<QString>(), QString());
    // The fallback date is 2001-01-01 UTC, the zero point of the stored date form.
    QCOMPARE(defaultableValue<QDateTime>(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // Recording on an empty stack makes one frame holding the entry and clears the flag.
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(recordDefaultValue<QString>(QStringLiteral("x")), QString("x"));
    QVERIFY(!currentThreadIsRecordingDefaults());
    QCOMPARE(currentThreadRecordedValueStack().size(), std::size_t(1));
    QCOMPARE(currentThreadRecordedValueStack().back().size(), std::size_t(1));

    QCOMPARE(recordedDefaultString(QString()), QString()); // flag off: ignored
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(recordedDefaultString(QString()), QString("x"));
    // The only entry is a QString, so a request for an integer does not match it and returns the
    // argument, 0.
    QCOMPARE(recordedDefaultValue<qint64>(0), 0);
    QCOMPARE(recordedDefaultString(QString()), QString("x")); // reading never consumes
    // Consuming removes the oldest entry, and the frame goes with its last one.
    consumeRecordedDefault();
    QVERIFY(currentThreadRecordedValueStack().empty());

    // An empty top frame is reused.
    beginRecordingFrame();
    beginRecordingFrame();
    QCOMPARE(currentThreadRecordedValueStack().size(), std::size_t(1));
    consumeRecordedDefault();
    QVERIFY(currentThreadRecordedValueStack().empty());

    // A recorded empty optional counts as a value of the optional type.
    recordDefaultValue(std::optional<qint64>());
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(recordedDefaultValue<std::optional<qint64>>(std::optional<qint64>(9)), std::nullopt);
    setCurrentThreadIsRecordingDefaults(false);
    consumeRecordedDefault();
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_RecordDescription::superWrapper()
{
    SuperJSONDecoder throwing = decoderWith("value=throw");
    // Nothing is recorded, so the unusable text gives the type's fallback 0. A wrapped value does
    // not fail even with value=throw.
    QCOMPARE(*throwing.decode<Super<qint64>>("\"abc\""), 0);

    // Both entries go into one frame, since no SuperCodable record opens another. They are
    // consumed first in, first out: 5, then 6.
    recordDefaultValue<qint64>(5);
    recordDefaultValue<qint64>(6);
    QCOMPARE(*throwing.decode<Super<qint64>>("null"), 5);
    QCOMPARE(currentThreadRecordedValueStack().back().size(), std::size_t(1)); // 5 consumed
    // An entry is consumed even when the value is usable. Otherwise the 6 would stay behind and be
    // offered to the next wrapped member.
    QCOMPARE(*throwing.decode<Super<qint64>>("7"), 7);                           // 6 consumed unused
    QVERIFY(currentThreadRecordedValueStack().empty());
    QVERIFY(!currentThreadIsRecordingDefaults());

    recordDefaultValue<QString>(QStringLiteral("s"));
    // The mismatched entry is not used, but it is still consumed, so the stack stays in step with
    // the members.
    QCOMPARE(*throwing.decode<Super<qint64>>("null"), 0); // a String is no Int64 default
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_RecordDescription::superCodableRecordsOwnFrame()
{
    // Each wrapped member finds its own recorded default, and its alternative key names.
    const auto c = decodeLenient<Counters>(R"({"one":8})");
    // The absent second member gets "two" only because decoding 8 into the first consumed its 5.
    QVERIFY(c);
    QCOMPARE(*c->first, 8);
    QCOMPARE(*c->second, QString("two"));
    // With value=throw the number 3 is not turned into the text "3", so the second member falls
    // back to its recorded default.
    const auto d = decodeLenient<Counters>(R"({"first":null,"second":3})", decoderWith("value=throw"));
    QVERIFY(d);
    QCOMPARE(*d->first, 5);
    QCOMPARE(*d->second, QString("two"));
    // The frame each decode opened went with its last entry.
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_RecordDescription::nestedRecordsTakeTheirOwnFrames_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QByteArray>("middle");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<QString>("after");
    QTest::newRow("all absent") << QString() << QByteArray("{}") << qint64(4) << qint64(3) << "m";
    QTest::newRow("all null, throwing") << "value=throw" << QByteArray(R"({"before":null,"leaf":{"x":null},"bare":null,"after":null})")
                                        << qint64(4) << qint64(3) << "m";
    // Each value is of a kind that its member cannot use, including 7 where the record Bare
    // belongs, and the recorded defaults must still line up.
    QTest::newRow("mismatched kinds") << QString() << QByteArray(R"({"before":[],"leaf":{"x":{}},"bare":7,"after":{}})")
                                      << qint64(4) << qint64(3) << "m";
    QTest::newRow("all present") << QString() << QByteArray(R"({"before":7,"leaf":{"x":8},"bare":{"name":"b"},"after":"z"})")
                                 << qint64(7) << qint64(8) << "z";
    QTest::newRow("only the inner one") << QString() << QByteArray(R"({"leaf":{"x":8}})") << qint64(4) << qint64(8) << "m";
}

// Each record finds the defaults of its own members in its own frame, whatever records it holds
// before them, and leaves nothing behind for the next decode.
void tst_RecordDescription::nestedRecordsTakeTheirOwnFrames()
{
    QFETCH(QString, settings);
    QFETCH(QByteArray, middle);
    QFETCH(qint64, before);
    QFETCH(qint64, x);
    QFETCH(QString, after);
    const SuperJSONDecoder decoder = settings.isEmpty() ? SuperJSONDecoder() : decoderWith(settings);
    // The second round would pick up anything the first left on the stack, and its defaults would
    // then be shifted.
    for (int round = 0; round < 2; ++round) {
        const auto m = decodeLenient<Middle>(middle, decoder);
        QVERIFY(m);
        QCOMPARE(*m->before, before);
        QCOMPARE(*m->leaf.x, x);
        QCOMPARE(*m->after, after);
        QVERIFY(currentThreadRecordedValueStack().empty());

        // The row's text is spliced in as raw JSON, so the same Middle is decoded one level down
        // inside a record that has no frame.
        const auto h = decodeLenient<Holder>(R"({"n":1,"middle":)" + middle + "}", decoder);
        QVERIFY(h);
        QCOMPARE(*h->middle.before, before);
        QCOMPARE(*h->middle.leaf.x, x);
        QCOMPARE(*h->middle.after, after);
        QVERIFY(currentThreadRecordedValueStack().empty());
    }
    // Does not depend on the row's text. The nested 3 must be used up from Leaf's frame before the
    // outer member looks for its 4.
    const auto around = decodeLenient<Around>(R"({"leaf":{"x":null},"value":null})", decoder);
    QVERIFY(around);
    QCOMPARE(*around->leaf.x, qint64(3));
    QCOMPARE(*around->value, qint64(4));
    QVERIFY(currentThreadRecordedValueStack().empty());

    // The strict decoder reads no recorded default and keeps none.
    QVERIFY(decodeStrict<Holder>(R"({"n":1,"middle":{"before":1,"leaf":{"x":2},"bare":{"name":""},"after":"a"}})"));
    QVERIFY(currentThreadRecordedValueStack().empty());
}

void tst_RecordDescription::enumDefaultCaseFollowsRecordedDefault()
{
    // A recorded default takes precedence over the enum's own default case: the unknown text gives
    // high while the entry is readable, and low once it has been consumed.
    recordDefaultValue(Level::high);
    setCurrentThreadIsRecordingDefaults(true);
    QCOMPARE(SuperJSONDecoder().decode<Level>("\"nope\""), Level::high);
    setCurrentThreadIsRecordingDefaults(false);
    consumeRecordedDefault();
    QCOMPARE(SuperJSONDecoder().decode<Level>("\"nope\""), Level::low);
    // The strict decoder takes the default case for an unknown raw value, not for another kind.
    QCOMPARE(*decodeStrict<Level>("9"), Level::low);
    QCOMPARE(*decodeStrict<Level>("2"), Level::high);
    // Text is refused although the number 2 is a valid raw value; the default case covers unknown
    // values of the right kind only.
    QVERIFY(!decodeStrict<Level>("\"2\""));
    QVERIFY(!decodeStrict<Mood>("\"angry\""));
}

// Runs the slots without a GUI application. The generated file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_RecordDescription)
#include "tst_RecordDescription.moc"
