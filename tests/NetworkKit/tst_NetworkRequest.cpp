/*
 * Checks how service calls become HTTP requests, first as RequestProvider prepares them in memory,
 * then as a local scripted server receives them. The small endpoints describe one call each, and
 * run() takes an endpoint through send(), the wait for the reply and finish() to a NetworkResult.
 * The base URL, the cookie store and the timeouts are shared by the whole process. Qt Test runs
 * the slots in declaration order, so the prepare-only tests, which expect the base URL from
 * initTestCase(), have to stay ahead of those that point it at a server. Tests that change cookies
 * or timeouts put them back.
 */
#include "NetworkKit/CallBody.h"
#include "NetworkKit/NetworkAPI.h"
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkPlugins.h"
#include "NetworkKit/NetworkReplyOperators.h"
#include "NetworkKit/RequestProvider.h"

#include "ScriptedHttpServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A small endpoint of each shape the service uses.
class ListEndpoint : public NetworkAPI
{
public:
    // The two numbers are optional so that a field left out differs from one set to 0. The name is
    // a plain string, so its key is sent even when it is empty.
    ListEndpoint(std::optional<qint64> offset, std::optional<qint64> limit, QString name)
        : m_offset(offset), m_limit(limit), m_name(std::move(name)) {}
    QString path() const override { return QStringLiteral("/list"); }
    // The order of the inserts has no effect on the query: QJsonObject keeps its keys sorted,
    // which gives jin_cat_name, limit, offset.
    QJsonObject parameters() const override
    {
        QJsonObject f;
        // An empty optional leaves its key out altogether, so offset 0 without a limit gives
        // "jin_cat_name=a&offset=0".
        insertField(f, QStringLiteral("offset"), m_offset);
        insertField(f, QStringLiteral("limit"), m_limit);
        insertField(f, QStringLiteral("jin_cat_name"), m_name);
        return f;
    }

private:
    std::optional<qint64> m_offset, m_limit;
    QString m_name;
};

class PostEndpoint : public NetworkAPI
{
public:
    // With both values absent the call still has a body, the empty object "{}".
    PostEndpoint(std::optional<QString> id, std::optional<qint64> tks) : m_id(std::move(id)), m_tks(tks) {}
    QString path() const override { return QStringLiteral("/post"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    QJsonObject parameters() const override
    {
        QJsonObject f;
        insertField(f, QStringLiteral("id"), m_id);
        insertField(f, QStringLiteral("tks"), m_tks);
        return f;
    }

private:
    std::optional<QString> m_id;
    std::optional<qint64> m_tks;
};

// The second base class is what gives an endpoint a cache policy. PathEndpoint lacks it, and its
// requests carry no cache attribute at all.
class FreshEndpoint : public NetworkAPI, public CachePolicyGettable
{
public:
    QString path() const override { return QStringLiteral("/user"); }
    QNetworkRequest::CacheLoadControl cachePolicy() const override { return QNetworkRequest::AlwaysNetwork; }
};

class UploadEndpoint : public NetworkAPI
{
public:
    explicit UploadEndpoint(QString uid, QByteArray data = "png") : m_uid(std::move(uid)), m_data(std::move(data)) {}
    QString path() const override { return QStringLiteral("/upload"); }
    QByteArray method() const override { return QByteArrayLiteral("POST"); }
    // The uid travels in the query string, and just the file goes into the multipart body. Because
    // the file name is built from the uid, special characters in the uid also reach the header of
    // the part, which multipartBodyOnTheWire() relies on.
    NetworkTask task() const override
    {
        NetworkTask t;
        t.kind = NetworkTask::Kind::UploadMultipart;
        t.parameters.insert(QStringLiteral("uid"), m_uid);
        t.parts.append({"file", m_uid + QStringLiteral(".png"), "image/png", m_data});
        return t;
    }
    // Adds to the base headers instead of replacing them, and needs the base to return a value,
    // since the optional is dereferenced directly. The type set here has no boundary; the prepared
    // request carries it with the boundary appended.
    std::optional<NetworkHeaders> headers() const override
    {
        auto h = NetworkAPI::headers();
        h->insert(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data"));
        return h;
    }

private:
    QString m_uid;
    QByteArray m_data;
};

// A form of two parts: a file, then a plain field.
class FormEndpoint : public UploadEndpoint
{
public:
    using UploadEndpoint::UploadEndpoint;
    // Extends the inherited task, so the file stays the first part. The note has an empty file
    // name and an empty type, and its part is then expected without a filename attribute and
    // without a Content-Type line.
    NetworkTask task() const override
    {
        NetworkTask t = UploadEndpoint::task();
        t.parts.append({"note", QString(), QByteArray(), "hello"});
        return t;
    }
};

class PathEndpoint : public NetworkAPI
{
public:
    // Overrides nothing but the path, so it shows the defaults of NetworkAPI: a GET without
    // fields.
    explicit PathEndpoint(QString path) : m_path(std::move(path)) {}
    QString path() const override { return m_path; }

private:
    QString m_path;
};

// Blocks the test in a local event loop until the reply ends, for at most 15 seconds. The same
// endpoint is needed by send() and again by finish(). Callers may pass a temporary, because it
// lives until the whole call expression is done.
NetworkResult run(const NetworkAPI &api)
{
    QNetworkReply *reply = RequestProvider::shared().send(api);
    // A reply that has already finished will not emit the signal again, so waiting for it would
    // use up the full 15 seconds.
    if (!reply->isFinished()) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(15000);
    }
    NetworkResult result = RequestProvider::shared().finish(*reply, api);
    // Deletion has to come after finish(), which still reads the reply, and it is left to the
    // event loop as Qt asks for network replies.
    reply->deleteLater();
    return result;
}

} // namespace

// A slot whose name ends in _data fills a table, and the slot of the same name without that ending
// runs once for each row.
class tst_NetworkRequest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    // Runs once before the tests. The configuration directory is redirected before the first use
    // of the network code, so that settings kept under it land in a temporary directory. The base
    // URL has the prefix "/api", which the prepare-only tests look for; they send nothing to it.
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        setServiceBaseURL(QStringLiteral("http://127.0.0.1:9/api"));
    }

    // Base and path meet in exactly one slash, whether or not the base ends in one, and an empty
    // path adds no slash.
    void joinedURL_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix") << "http://h/api" << "/user" << "http://h/api/user";
        QTest::newRow("prefix with slash") << "http://h/api/" << "/user" << "http://h/api/user";
        QTest::newRow("no prefix") << "http://h" << "/user" << "http://h/user";
        QTest::newRow("empty path") << "http://h/api" << "" << "http://h/api";
        QTest::newRow("port kept") << "http://127.0.0.1:8787" << "/tasks" << "http://127.0.0.1:8787/tasks";
    }
    void joinedURL()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The leading :: is required: inside the class the plain name means this slot, which hides
        // the function under test.
        QCOMPARE(::joinedURL(QUrl(base), path).toString(), expected);
    }

    // Qt Test demands that a cell has exactly the type of its column, which is why even plain
    // numbers are written as std::optional<qint64>.
    void queryText_data()
    {
        QTest::addColumn<std::optional<qint64>>("offset");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        // Text is encoded as UTF-8 and then byte by byte: 人 is E4 BA BA and 像 is E5 83 8F, which
        // makes six escapes for two characters.
        QTest::newRow("ascending keys") << std::optional<qint64>(0) << std::optional<qint64>(20) << "人像"
                                        << "jin_cat_name=%E4%BA%BA%E5%83%8F&limit=20&offset=0";
        QTest::newRow("offset only") << std::optional<qint64>(0) << std::optional<qint64>() << "a"
                                     << "jin_cat_name=a&offset=0";
        // Everything that could be taken for query syntax is escaped: & becomes %26, + becomes
        // %2B, = becomes %3D, / becomes %2F and ? becomes %3F. The space becomes %20 and not '+',
        // so a receiver cannot confuse it with a real plus.
        QTest::newRow("reserved and plus") << std::optional<qint64>() << std::optional<qint64>() << "a&b+c d=中/?"
                                           << "jin_cat_name=a%26b%2Bc%20d%3D%E4%B8%AD%2F%3F";
        // An empty name keeps its key with nothing after the equals sign, and -1 is sent as it is,
        // not treated as absent.
        QTest::newRow("negative unchanged") << std::optional<qint64>(-1) << std::optional<qint64>() << ""
                                            << "jin_cat_name=&offset=-1";
    }
    void queryText()
    {
        QFETCH(std::optional<qint64>, offset);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(QString, name);
        QFETCH(QString, query);
        const ListEndpoint api(offset, limit, name);
        QCOMPARE(encodedQuery(api.parameters()), query);
        // The request carries it unchanged: QUrl must not re-decode %2B into '+'.
        const auto p = RequestProvider::shared().prepare(api);
        // FullyEncoded is needed for the comparison, as the default form of query() turns escapes
        // such as those of 人像 back into readable characters.
        QCOMPARE(p.request.url().query(QUrl::FullyEncoded), query);
        QCOMPARE(p.request.url().path(), QStringLiteral("/api/list"));
        // The fields of a GET belong in the URL alone.
        QVERIFY(p.body.isEmpty());
    }

    void getWithoutFieldsHasNoQuery()
    {
        const auto p = RequestProvider::shared().prepare(PathEndpoint(QStringLiteral("/tasks")));
        // hasQuery() is also true for a URL that ends in a bare '?', so this rules out an empty
        // query as well as a filled one.
        QVERIFY(!p.request.url().hasQuery());
        QCOMPARE(p.request.url().toString(), QStringLiteral("http://127.0.0.1:9/api/tasks"));
        QCOMPARE(p.verb, QByteArray("GET"));
    }

    // Absent fields are left out of the JSON, not written as null, and an integer is written as 3,
    // not as 3.0 or "3".
    void postBody_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<qint64>>("tks");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("all absent") << std::optional<QString>() << std::optional<qint64>() << QByteArray("{}");
        QTest::newRow("id only") << std::optional<QString>(QStringLiteral("x")) << std::optional<qint64>()
                                 << QByteArray(R"({"id":"x"})");
        QTest::newRow("integer stays integer") << std::optional<QString>() << std::optional<qint64>(3)
                                               << QByteArray(R"({"tks":3})");
    }
    void postBody()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<qint64>, tks);
        QFETCH(QByteArray, body);
        PostEndpoint api(id, tks);
        // Called before prepare(), so that the check below can show that the loading state does
        // not leak into the body as a field.
        api.showLoading();
        const auto p = RequestProvider::shared().prepare(api);
        QCOMPARE(p.verb, QByteArray("POST"));
        QCOMPARE(p.body, body);
        QVERIFY(!p.body.contains("isShowLoading"));
        QCOMPARE(p.request.rawHeader("Content-Type"), QByteArray("application/json"));
        // A call that changes something asks for a connection of its own.
        QCOMPARE(p.request.rawHeader("Connection"), QByteArray("close"));
        // HTTP/2 would put several calls on one connection, and a cache expiry above 0 would keep
        // the connection for a later call. Together with "Connection: close", these two settings
        // keep the call on its own connection.
        QCOMPARE(p.request.attribute(QNetworkRequest::Http2AllowedAttribute).toBool(), false);
        QCOMPARE(p.request.attribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute).toInt(), 0);
    }

    // Compares three endpoints: a plain GET for the defaults, one with a cache policy, and an
    // upload. Timeouts are in milliseconds.
    void headersTimeoutsAndCachePolicy()
    {
        const auto get = RequestProvider::shared().prepare(PathEndpoint(QStringLiteral("/x")));
        QCOMPARE(get.request.rawHeader("Content-Type"), QByteArray("application/json"));
        QVERIFY(get.request.hasRawHeader("Cookie"));
        QCOMPARE(get.request.rawHeader("X-Request-Device"), QByteArray("ios"));
        QCOMPARE(get.request.rawHeader("X-Request-UTM-Source"), QByteArray("appstore"));
        QVERIFY(!get.request.hasRawHeader("Authorization"));
        QVERIFY(get.request.header(QNetworkRequest::UserAgentHeader).toString().contains(QStringLiteral("Linux")));
        QCOMPARE(get.request.transferTimeout(), 60000);
        // An attribute that was never set comes back as an invalid QVariant, which tells "no
        // policy" apart from any policy value.
        QVERIFY(!get.request.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid());
        QVERIFY(!get.request.hasRawHeader("Connection")); // GETs share kept-alive connections
        QVERIFY(!get.request.hasRawHeader("Cache-Control"));
        QCOMPARE(get.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));

        const auto fresh = RequestProvider::shared().prepare(FreshEndpoint());
        QCOMPARE(fresh.request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                 int(QNetworkRequest::AlwaysNetwork));
        QCOMPARE(fresh.request.transferTimeout(), 60000);
        QCOMPARE(fresh.request.rawHeader("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(fresh.request.rawHeader("Pragma"), QByteArray("no-cache"));

        const auto upload = RequestProvider::shared().prepare(UploadEndpoint(QStringLiteral("u1")));
        // Uploads get three times the time of other calls, 180 seconds against 60.
        QCOMPARE(upload.request.transferTimeout(), 180000);
        QCOMPARE(upload.request.url().query(), QStringLiteral("uid=u1"));
        QVERIFY(!upload.boundary.isEmpty());
        // The receiver splits the body at the boundary named in this header, so it must be the
        // very one the prepared request holds.
        QCOMPARE(upload.request.rawHeader("Content-Type"), "multipart/form-data; boundary=" + upload.boundary);
    }

    // Counts from the value found at the start, since the counter is shared: three starts and one
    // end leave +2, and two more ends bring it back.
    void activityCount()
    {
        const int start = networkActivityCount();
        for (int i = 0; i < 3; ++i)
            networkActivityChanged(true);
        networkActivityChanged(false);
        QCOMPARE(networkActivityCount() - start, 2);
        networkActivityChanged(false);
        networkActivityChanged(false);
        QCOMPARE(networkActivityCount(), start);
    }

    // Qt's own cookie handling must never add or replace the Cookie header.
    void onlyCapturedCookiesAreSent()
    {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        setServiceBaseURL(server.origin());
        // The store may hold cookies from elsewhere, and the first request below is expected to
        // send none.
        NetworkCookies::shared().clearCookies();
        ScriptedReply withCookies = ScriptedReply::json(R"({"success":true})");
        withCookies.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=abc; Path=/; HttpOnly")));
        // The header name is spelled in lower case this time; header names ignore case, so both
        // cookies have to be captured.
        withCookies.headers.append(qMakePair(QByteArray("set-cookie"), QByteArray("low=1")));
        server.script(QStringLiteral("/login"), withCookies);
        server.script(QStringLiteral("/next"), ScriptedReply::json("{}"));

        const int before = networkActivityCount();
        QCOMPARE(run(PathEndpoint(QStringLiteral("/login"))).kind, NetworkResult::Kind::Reply);
        // send() and finish() must balance the activity count, or it would drift with each call.
        QCOMPARE(networkActivityCount(), before);
        QCOMPARE(server.requests(QStringLiteral("/login")).first().header("Cookie"), QByteArray());

        QCOMPARE(run(PathEndpoint(QStringLiteral("/next"))).kind, NetworkResult::Kind::Reply);
        const RecordedRequest next = server.requests(QStringLiteral("/next")).first();
        // Just the name and value survive; Path and HttpOnly are dropped. Each pair ends in ';',
        // and low precedes sid although sid was received first.
        QCOMPARE(next.header("Cookie"), QByteArray("low=1;sid=abc;"));
        QCOMPARE(next.header("X-Request-Device"), QByteArray("ios"));
        NetworkCookies::shared().clearCookies();
    }

    void multipartBodyOnTheWire()
    {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        setServiceBaseURL(server.origin());
        server.script(QStringLiteral("/upload"), ScriptedReply::json(R"({"success":true})"));
        // Since 7 is odd, the pattern passes through all 256 byte values before it repeats. The
        // file therefore contains zeros, line breaks and quotes, none of which may be altered or
        // end the body early.
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        // A hostile id cannot add header lines to its part.
        const UploadEndpoint api(QStringLiteral("u\"1\r\nX: y"), bytes);
        QCOMPARE(run(api).kind, NetworkResult::Kind::Reply);
        const RecordedRequest r = server.requests(QStringLiteral("/upload")).first();
        QCOMPARE(r.method, QByteArray("POST"));
        // In the query the same uid is escaped, not shortened: the quote is %22 and the line break
        // is %0D%0A.
        QCOMPARE(r.query, QStringLiteral("uid=u%221%0D%0AX%3A%20y"));
        const QByteArray type = r.header("Content-Type");
        QVERIFY2(type.startsWith("multipart/form-data; boundary="), type.constData());
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // In the part header the quote gets a backslash and the CR and LF are removed, so "X: y"
        // remains inside the file name on the same line instead of starting a header of its own.
        const QByteArray expectedHead = "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"u\\\"1X: y.png\"\r\n"
              "Content-Type: image/png\r\n\r\n";
        QVERIFY2(r.body.startsWith(expectedHead), r.body.left(200).constData());
        QCOMPARE(r.body.mid(expectedHead.size(), bytes.size()), bytes);
        // Compares all that follows the file, so any byte after the closing boundary would fail
        // the test.
        QCOMPARE(r.body.mid(expectedHead.size() + bytes.size()), "\r\n--" + boundary + "--\r\n");
    }

    void formOfSeveralPartsOnTheWire()
    {
        ScriptedHttpServer server;
        QVERIFY(server.start());
        setServiceBaseURL(server.origin());
        server.script(QStringLiteral("/upload"), ScriptedReply::json(R"({"success":true})"));
        const QByteArray bytes(40000, 'q');
        QCOMPARE(run(FormEndpoint(QStringLiteral("u1"), bytes)).kind, NetworkResult::Kind::Reply);
        const RecordedRequest r = server.requests(QStringLiteral("/upload")).first();
        const QByteArray type = r.header("Content-Type");
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // Two parts share one boundary. A line break precedes each boundary after the first, and
        // just the last one ends in "--".
        QCOMPARE(r.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"u1.png\"\r\n"
                         "Content-Type: image/png\r\n\r\n" + bytes + "\r\n--" + boundary
                         + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n--" + boundary + "--\r\n");
        // The length is declared up front for the whole body, part headers and boundaries
        // included.
        QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));
    }

    // Qt reads a body in chunks of its own size, which cross the pieces anywhere.
    void bodyReadsAcrossItsPieces_data()
    {
        QTest::addColumn<int>("chunk");
        // The pieces are 7, 0, 40000 and 9 bytes long, 40016 in all. Reads of 7 end exactly at the
        // first edge, reads of 16384 start across the first three pieces and finish across the
        // last two, and one read of 100000 asks for more than there is.
        for (int chunk : {1, 7, 16384, 100000})
            QTest::addRow("%d", chunk) << chunk;
    }
    void bodyReadsAcrossItsPieces()
    {
        QFETCH(int, chunk);
        QByteArray file(40000, Qt::Uninitialized);
        for (int i = 0; i < file.size(); ++i)
            file[i] = char(i * 13);
        // The empty piece in the middle must be skipped within a read: readAll takes an empty read
        // for the end, so stopping there would lose the file.
        const QByteArrayList pieces{"--b\r\n\r\n", QByteArray(), file, "\r\n--b--\r\n"};
        const QByteArray whole = pieces.join();
        const auto readAll = [chunk](CallBody &body) {
            QByteArray out;
            QByteArray part;
            while (!(part = body.read(chunk)).isEmpty())
                out += part;
            return out;
        };

        // The second argument decides whether the body may be rewound after it was read: never
        // with false, once with true.
        CallBody post(pieces, false);
        QCOMPARE(post.size(), whole.size());
        QCOMPARE(readAll(post), whole);
        QVERIFY(!post.seek(0)); // it went out: a call that changes something is never sent again

        CallBody get(pieces, true);
        QCOMPARE(readAll(get), whole);
        QVERIFY(get.seek(0));
        QCOMPARE(readAll(get), whole);
        // The single rewind is used up, which limits a GET to two sends.
        QVERIFY(!get.seek(0));
    }

    // Both servers run on this machine, but their ports differ, and that alone makes them
    // different origins. The redirect has to surface as a failure, not as a reply with status 302.
    void crossOriginRedirectIsNotFollowed()
    {
        ScriptedHttpServer origin, other;
        QVERIFY(origin.start());
        QVERIFY(other.start());
        setServiceBaseURL(origin.origin());
        ScriptedReply redirect = ScriptedReply::text("", 302);
        redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray((other.origin() + QStringLiteral("/steal")).toUtf8())));
        origin.script(QStringLiteral("/moved"), redirect);
        other.script(QStringLiteral("/steal"), ScriptedReply::json("{}"));

        const NetworkResult result = run(PathEndpoint(QStringLiteral("/moved")));
        QCOMPARE(result.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(result.exchange.error, QNetworkReply::InsecureRedirectError);
        QVERIFY(other.requests().isEmpty());
    }

    // Whatever the peer does to a connection, a call that changes something reaches it once, on a
    // connection of its own. A GET goes again at most once, on a new connection, and only after going
    // out on one left idle. (Qt tells nothing between the status line and the end of the headers, so
    // "status line then close" counts as closed before the answer.)
    void dropOnAReusedConnection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ScriptedReply::Drop>("drop");
        QTest::addColumn<int>("mostSends");
        for (const DropCase &d : dropCases()) {
            // Once the headers have arrived whole, the answer has begun and a GET is not repeated.
            // Before that point it may go out a second time.
            const int getSends = d.headersWhole ? 1 : 2;
            QTest::addRow("GET, %s", d.name) << "get" << d.drop << getSends;
            QTest::addRow("POST, %s", d.name) << "post" << d.drop << 1;
            QTest::addRow("upload, %s", d.name) << "upload" << d.drop << 1;
        }
    }
    void dropOnAReusedConnection()
    {
        QFETCH(QString, kind);
        QFETCH(ScriptedReply::Drop, drop);
        QFETCH(int, mostSends);
        ScriptedHttpServer server;
        QVERIFY(server.start());
        setServiceBaseURL(server.origin());
        std::unique_ptr<NetworkAPI> api;
        if (kind == u"get")
            api = std::make_unique<PathEndpoint>(QStringLiteral("/target"));
        else if (kind == u"post")
            api = std::make_unique<PostEndpoint>(QStringLiteral("x"), 1);
        else
            api = std::make_unique<UploadEndpoint>(QStringLiteral("u1"), QByteArray(200000, 'p'));
        const QString path = api->path();
        const QByteArray body = "{\"success\":true,\"data\":\"" + QByteArray(4000, 'd') + "\"}";

        // Connections a call could find open and idle.
        server.script(QStringLiteral("/warm"), ScriptedReply::json(body));
        server.script(path, ScriptedReply::json(body));
        // The GET to "/warm" leaves a connection behind that the next GET can reuse. The call
        // under test then also runs once without a drop, so its own connection is known too.
        QCOMPARE(run(PathEndpoint(QStringLiteral("/warm"))).kind, NetworkResult::Kind::Reply);
        QCOMPARE(run(*api).kind, NetworkResult::Kind::Reply);
        QSet<quint16> open;
        for (const RecordedRequest &r : server.requests())
            open.insert(r.connection);
        // The requests so far have served to collect connections. They must be cleared, or the
        // count of sends below would include them.
        server.clearRequests();

        ScriptedReply dropped = ScriptedReply::json(body);
        dropped.drop = drop;
        server.script(path, dropped);
        // Does not use run(), because the spy has to outlive the end of the reply: it must still
        // show one finished signal after the extra wait, even if a repeat took place.
        QNetworkReply *reply = RequestProvider::shared().send(*api);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(15000));
        const NetworkResult result = RequestProvider::shared().finish(*reply, *api);
        QTest::qWait(300); // a late second send would have arrived by now
        QCOMPARE(finished.count(), 1);
        reply->deleteLater();
        QCOMPARE(result.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(judgeResult(result, ReplyMode::Generic).error.message, QStringLiteral("Unable to connect to the server!"));

        const QList<RecordedRequest> sent = server.requests(path);
        QVERIFY2(!sent.isEmpty() && sent.size() <= mostSends, qPrintable(QStringLiteral("%1 sends").arg(sent.size())));
        // A GET must start on a connection known from before, and its repeat on one not seen yet.
        // The other kinds must never start on a known connection.
        if (kind == u"get") {
            QVERIFY(open.contains(sent.first().connection)); // the idle connection was taken
            if (sent.size() == 2)
                QVERIFY(!open.contains(sent.last().connection));
        } else {
            QVERIFY(!open.contains(sent.first().connection));
        }
    }

    // Produces three failures: a refused connection, a timeout and a connection reset before any
    // answer. All of them end as TransportFailure, and just the timeout has a message of its own.
    void transportFailures()
    {
        // A port nothing listens on.
        QTcpServer probe;
        // Listening without a port number lets the system pick a free one. Closing the probe then
        // leaves a port number that refuses connections.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closed = probe.serverPort();
        probe.close();
        setServiceBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(closed));
        NetworkResult refused = run(PathEndpoint(QStringLiteral("/x")));
        QCOMPARE(refused.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(judgeResult(refused, ReplyMode::Generic).error.message, QStringLiteral("Unable to connect to the server!"));

        ScriptedHttpServer server;
        QVERIFY(server.start());
        setServiceBaseURL(server.origin());
        ScriptedReply slow = ScriptedReply::json("{}");
        slow.delayMs = 3000;
        server.script(QStringLiteral("/slow"), slow);
        // Shortens both timeouts, far below the 3 seconds the server waits before it answers.
        NetworkCustomPlugin::setTimeoutsMs(400, 400);
        QElapsedTimer clock;
        clock.start();
        NetworkResult timedOut = run(PathEndpoint(QStringLiteral("/slow")));
        const qint64 elapsed = clock.elapsed();
        // Restored before the checks, because a failing QCOMPARE leaves the function at once and
        // later calls would keep the short timeouts.
        NetworkCustomPlugin::setTimeoutsMs(60000, 180000);
        QCOMPARE(timedOut.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(judgeResult(timedOut, ReplyMode::Generic).error.message, QStringLiteral("The request timed out."));
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(elapsed >= 370, QByteArray::number(elapsed).constData());
        // An end before 2900 ms shows that the timeout stopped the call, not the answer due at
        // 3000 ms.
        QVERIFY2(elapsed < 2900, QByteArray::number(elapsed).constData());

        ScriptedReply dropped;
        dropped.drop = ScriptedReply::Drop::Reset;
        server.script(QStringLiteral("/drop"), dropped);
        NetworkResult closedEarly = run(PathEndpoint(QStringLiteral("/drop")));
        QCOMPARE(closedEarly.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(judgeResult(closedEarly, ReplyMode::Generic).error.message, QStringLiteral("Unable to connect to the server!"));
    }
};

// Runs with an event loop but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(tst_NetworkRequest)
#include "tst_NetworkRequest.moc"
