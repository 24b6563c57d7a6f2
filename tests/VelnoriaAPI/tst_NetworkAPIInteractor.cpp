/*
 * Exercises the service client call by call: which requests it sends, how it reads envelopes,
 * which toasts and notifications a failure causes, and how uploads, cookies and cancelled requests
 * behave. A case scripts a reply for a path, awaits the call and then compares the recorded
 * requests and the captured toasts. The awaited results are nested: the outer optional is empty
 * when the wait ran out, the inner one when the call produced no value. Scripts stay on the server
 * between cases, so a case sets the reply for the paths it calls, while logs, requests and cookies
 * are cleared each time. Base URL and time-outs are shared by the whole process and must be put
 * back by a case that changes them.
 */
#include "AppBasic/AppNotifications.h"
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkPlugins.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include "ScriptedHttpServer.h"
#include "ServiceTestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

// Gives the body of a successful upload with the variants in the order passed, which lets a case
// show that the choice does not depend on that order.
QByteArray uploadReply(const QStringList &variants)
{
    QJsonArray list;
    for (const QString &v : variants)
        list.append(v);
    const QJsonObject data{{"success", true}, {"result", QJsonObject{{"id", "p1"}, {"variants", list}}}};
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

class tst_NetworkAPIInteractor : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    ScriptedHttpServer m_server;

    NetworkAPIInteractor &api() { return NetworkAPIInteractor::shared(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first so that nothing is written to the real configuration once the token is
        // stored.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        QVERIFY(m_server.start());
        api().setBaseURL(m_server.origin());
        setTokenAndSettle(QStringLiteral("test-token"));
    }
    // Cookies are cleared too, since one captured from an earlier reply would be sent along with
    // the next request.
    void init()
    {
        LogCapture::clear();
        m_server.clearRequests();
        NetworkCookies::shared().clearCookies();
    }

    // Covers the two kinds of return value: getUserInfo hands back the unwrapped user, createUser
    // the whole envelope.
    void envelopeAndResult()
    {
        m_server.script(QStringLiteral("/user"), ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1","Email":"a@b"}})"));
        const auto user = awaitTask(api().getUserInfo());
        QVERIFY(user && *user);
        QCOMPARE((*user)->UserID, std::optional<QString>("u1"));
        // An object as the datum shows no toast, unlike the plain string in textDatumIsShown.
        QCOMPARE(LogCapture::toasts(), QStringList());
        const RecordedRequest sent = m_server.requests(QStringLiteral("/user")).first();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer test-token"));
        QCOMPARE(sent.header("Cache-Control"), QByteArray("no-cache"));

        // The caller judges an envelope itself, whatever "success" says.
        m_server.script(QStringLiteral("/createUser"), ScriptedReply::json(R"({"success":false,"data":{"UserID":"u2"}})"));
        const auto created = awaitTask(api().createUser(QStringLiteral("a@b"), 0, 0, std::nullopt));
        QVERIFY(created && *created);
        QCOMPARE((*created)->success, false);
        QCOMPARE((*created)->data->UserID, std::optional<QString>("u2"));
        // The comparison is for the whole object: the zeros are sent, while the argument passed as
        // nullopt leaves no key behind.
        QCOMPARE(QJsonDocument::fromJson(m_server.requests(QStringLiteral("/createUser")).first().body).object(),
                 QJsonObject({{"email", "a@b"}, {"invites", 0}, {"tokens", 0}}));
    }

    // When the datum is a plain string, it is returned and also shown to the user.
    void textDatumIsShown()
    {
        m_server.script(QStringLiteral("/createInvite"), ScriptedReply::json(R"({"success":true,"data":"ok"})"));
        const auto text = awaitTask(api().createInvite(QStringLiteral("u1")));
        QVERIFY(text);
        QCOMPARE(*text, std::optional<QString>("ok"));
        QCOMPARE(LogCapture::toasts(), QStringList{"✅ APIResonse result(): ok"});
    }

    // One row per kind of failure, with the toast it must show and how often the two notifications
    // must fire. The rows share one call, so the differences come from the reply alone.
    void failures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("expired");
        QTest::addColumn<int>("conflicts");

        const QString expired = QStringLiteral("❌ 出错啦！⚠️ 登录已过期，请重新登陆");
        // Status 200 does not make a success: an "error" field, or the non-zero "code" in the next
        // row, is enough for a failure.
        QTest::newRow("service error") << ScriptedReply::json(R"({"error":"bad"})") << QStringList{"❌ 出错啦！bad"} << 0 << 0;
        QTest::newRow("non-zero code") << ScriptedReply::json(R"({"code":1001,"message":"m"})") << QStringList{"❌ 出错啦！m"} << 0 << 0;
        // The body has no message to show, so a general text is used; in the 502 row the plain
        // body itself becomes the text.
        QTest::newRow("HTTP 500") << ScriptedReply::json("{}", 500) << QStringList{"❌ 出错啦！😭 出现错误"} << 0 << 0;
        QTest::newRow("HTTP 502 text") << ScriptedReply::text("Bad Gateway", 502) << QStringList{"❌ 出错啦！Bad Gateway"} << 0 << 0;
        // For a 404 the status text is shown and the body is ignored: it speaks of an expired
        // token, yet no expiry is announced.
        QTest::newRow("HTTP 404") << ScriptedReply::json(R"({"message":"JWT is expired"})", 404)
                                  << QStringList{"❌ 出错啦！404 Not Found"} << 0 << 0;
        // The expiry is recognised by its message, with status 200 here and 401 in the next row,
        // and the raw text is replaced by a request to sign in again.
        QTest::newRow("expired, 200") << ScriptedReply::json(R"({"error":"JWT is expired"})") << QStringList{expired} << 1 << 0;
        QTest::newRow("expired, 401") << ScriptedReply::json(R"({"message":"JWT is expired"})", 401) << QStringList{expired} << 1 << 0;
        // The conflict keeps its ordinary error toast and sends the notification in addition.
        QTest::newRow("conflict") << ScriptedReply::json(R"({"error":"Conflict detected on EXTRA.EventName"})")
                                  << QStringList{"❌ 出错啦！Conflict detected on EXTRA.EventName"} << 0 << 1;
        // These two bytes are not valid UTF-8, so the failure lies in reading the body as text and
        // has a heading of its own.
        QTest::newRow("not text") << ScriptedReply::json("\xff\xfe")
                                  << QStringList{"⚠️ 发生错误！Failed to map data to a String."} << 0 << 0;
        ScriptedReply dropped;
        dropped.drop = ScriptedReply::Drop::Reset;
        QTest::newRow("dropped") << dropped << QStringList{"❌ 出错啦！Unable to connect to the server!"} << 0 << 0;
        ScriptedReply slow = ScriptedReply::json("{}");
        // Far beyond the 500 ms time-out that failures() sets for a delayed reply.
        slow.delayMs = 2500;
        QTest::newRow("time-out") << slow << QStringList{"❌ 出错啦！The request timed out."} << 0 << 0;
    }
    void failures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, toasts);
        QFETCH(int, expired);
        QFETCH(int, conflicts);
        m_server.script(QStringLiteral("/tasks"), reply);
        // Both spies must exist before the call, as a signal sent earlier is not recorded.
        QSignalSpy jwt(&AppNotifications::shared(), &AppNotifications::JWTExpired);
        QSignalSpy conflict(&AppNotifications::shared(), &AppNotifications::EXTRA_conflict);
        // Short only for the row about the time-out: a loaded machine may take long over the others.
        const int timeoutMs = reply.delayMs > 0 ? 500 : 60000;
        NetworkCustomPlugin::setTimeoutsMs(timeoutMs, timeoutMs);
        const auto result = awaitTask(api().faceSwapTasks(0, 10));
        // Restored before the first check, because a failing QVERIFY leaves the function and the
        // short time-out would then apply to the rows that follow.
        NetworkCustomPlugin::setTimeoutsMs(60000, 180000);
        QVERIFY(result);
        QVERIFY(!result->has_value());
        QTest::qWait(20); // anything queued would show by now
        QCOMPARE(LogCapture::toasts(), toasts);
        QCOMPARE(jwt.count(), expired);
        QCOMPARE(conflict.count(), conflicts);
        // The log line about the conflict goes hand in hand with the notification: one or none.
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("检测到重复添加 EXTRA")).size(), conflicts);
        // Whatever the kind of failure, it is logged once.
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("[VelnoriaAPI]❌ 错误：")).size(), 1);
        // Nothing is retried (a GET may go once more after going out on a connection left idle).
        QVERIFY(m_server.requests(QStringLiteral("/tasks")).size() <= (reply.drop != ScriptedReply::Drop::None ? 2 : 1));
    }

    // A connection that closes under a call, after the call's connections were used once: the
    // service hears a call that changes something once (a GET at most twice), and the caller gets
    // one failure and its toast (an upload's failure shows its usual pair, as in uploadFailures).
    void dropUnderACall_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ScriptedReply::Drop>("drop");
        QTest::addColumn<int>("mostSends");
        QTest::addColumn<QStringList>("toasts");
        // An upload shows two toasts for a failure, a heading and the bare message; the other
        // calls show one.
        const QStringList generic{QStringLiteral("❌ 出错啦！Unable to connect to the server!")};
        const QStringList upload{QStringLiteral("❌ Error！Unable to connect to the server!"),
                                 QStringLiteral("Unable to connect to the server!")};
        for (const DropCase &d : dropCases()) {
            // Once the reply's headers have arrived whole, a second send is not allowed even for a
            // GET. The other three paths change something on the service and are held to one send
            // in every drop case.
            const int getSends = d.headersWhole ? 1 : 2;
            QTest::addRow("/tasks, %s", d.name) << "/tasks" << d.drop << getSends << generic;
            QTest::addRow("/uploadAvtar, %s", d.name) << "/uploadAvtar" << d.drop << 1 << upload;
            QTest::addRow("/createEmoji, %s", d.name) << "/createEmoji" << d.drop << 1 << generic;
            QTest::addRow("/addTask, %s", d.name) << "/addTask" << d.drop << 1 << generic;
        }
    }
    // Works in two stages: good calls first, so that connections have been used, then the same
    // call with a reply that breaks off.
    void dropUnderACall()
    {
        QFETCH(QString, path);
        QFETCH(ScriptedReply::Drop, drop);
        QFETCH(int, mostSends);
        QFETCH(QStringList, toasts);
        const auto call = [&]() -> bool { // true: the call failed
            if (path == u"/tasks") {
                const auto r = awaitTask(api().faceSwapTasks(0, 10));
                return r && !r->has_value();
            }
            if (path == u"/uploadAvtar") {
                const auto r = awaitTask(api().uploadAvatar(QStringLiteral("u1"), QByteArray(300000, 'p'), {}));
                return r && !r->has_value();
            }
            // Both calls return the same type, which the conditional expression needs, and so they
            // can share one check.
            const auto r = path == u"/createEmoji" ? awaitTask(api().createEmoji(QStringLiteral("a cat")))
                                                   : awaitTask(api().addTask(QStringLiteral("http://i/t"), QStringLiteral("http://i/s")));
            return r && !r->has_value();
        };
        // Each path needs an answer its caller accepts, or the first, good call would already
        // count as failed.
        const QByteArray answer = path == u"/uploadAvtar" ? uploadReply({"http://i.test/p1/public"})
                                : path == u"/tasks"       ? QByteArray(R"({"success":true,"data":[]})")
                                                          : QByteArray(R"({"success":true,"data":"id-1"})");
        m_server.script(QStringLiteral("/user"), ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1"}})"));
        m_server.script(path, ScriptedReply::json(answer));
        QVERIFY(awaitTask(api().getUserInfo()));
        QVERIFY(!call());
        // Removes the traces of the good calls, such as the toast for the "id-1" datum, so that
        // what is counted below belongs to the dropped call.
        LogCapture::clear();
        m_server.clearRequests();

        // The body is the same as in the good call, so the drop is the one difference.
        ScriptedReply dropped = ScriptedReply::json(answer);
        dropped.drop = drop;
        m_server.script(path, dropped);
        QVERIFY(call());
        QTest::qWait(300); // a late second send or toast would show by now
        const qsizetype sends = m_server.requests(path).size();
        // The lower bound shows that the request did reach the service, and the upper one that it
        // was not repeated too often.
        QVERIFY2(sends >= 1 && sends <= mostSends, qPrintable(QStringLiteral("%1 sends").arg(sends)));
        QCOMPARE(LogCapture::toasts(), toasts);
    }

    void refusedConnection()
    {
        // Finds a port where nobody listens: the system assigns a free one, and closing the probe
        // releases it. The number is read before close(), since a closed server reports port 0.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closed = probe.serverPort();
        probe.close();
        api().setBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(closed));
        const auto result = awaitTask(api().getAllCategories());
        // Put back before the checks, so that a failing one does not leave later cases talking to
        // the closed port.
        api().setBaseURL(m_server.origin());
        QVERIFY(result && !result->has_value());
        QCOMPARE(LogCapture::toasts(), QStringList{"❌ 出错啦！Unable to connect to the server!"});
    }

    // A 200 reply that is not JSON counts as a finished call with an empty envelope: no success,
    // no data, no error and no toast.
    void malformedBodyIsAnEmptyEnvelope()
    {
        m_server.script(QStringLiteral("/tasks"), ScriptedReply::text("<html>not json</html>"));
        const auto result = awaitTask(api().faceSwapTasks(std::nullopt, std::nullopt));
        QVERIFY(result && result->has_value());
        QCOMPARE((*result)->success, false);
        QVERIFY(!(*result)->data && !(*result)->error);
        QCOMPARE(LogCapture::toasts(), QStringList());
        // Both paging arguments were left out, so the address has no query at all.
        QCOMPARE(m_server.requests(QStringLiteral("/tasks")).first().query, QString());
    }

    // Sends 3 MiB and collects the fractions reported on the way.
    void uploadProgressIsMonotonic()
    {
        m_server.script(QStringLiteral("/uploadAvtar"), ScriptedReply::json(uploadReply({"http://i.test/p1/thumbnail",
                                                                                          "http://i.test/p1/public"})));
        QList<double> fractions;
        const QByteArray bytes(3 * 1024 * 1024, 'x');
        const auto result = awaitTask(api().uploadAvatar(QStringLiteral("u1"), bytes, [&](double f) { fractions << f; }));
        QVERIFY(result && result->has_value());
        // The thumbnail comes first in the reply, so this shows that the public variant is
        // preferred and not the first one.
        QCOMPARE((*result)->data->pictureAddress(), std::optional<QString>("http://i.test/p1/public"));
        QVERIFY(!fractions.isEmpty());
        // Starts at 1 because each value is compared with the one before it; equal neighbours are
        // accepted.
        for (qsizetype i = 1; i < fractions.size(); ++i)
            QVERIFY2(fractions[i] >= fractions[i - 1], qPrintable(QString::number(i)));
        QCOMPARE(fractions.last(), 1.0);
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("上传进度:")).size(), fractions.size());
        // The whole number is printed with its decimal, "1.0" and not "1".
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("上传进度:")).last(), QStringLiteral("上传进度:1.0"));
        const RecordedRequest sent = m_server.requests(QStringLiteral("/uploadAvtar")).first();
        QCOMPARE(sent.query, QStringLiteral("uid=u1"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer test-token"));
        // The uid is used twice, as the query parameter and as the name of the file in the form.
        QVERIFY(sent.body.contains("filename=\"u1.png\""));
    }

    // A failed upload shows a heading and then the bare message. For an expired token the heading
    // changes to the sign-in text, while the second toast keeps the service's own words.
    void uploadFailures_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("expired");
        QTest::newRow("500") << ScriptedReply::json(R"({"message":"M"})", 500) << QStringList{"❌ Error！M", "M"} << 0;
        QTest::newRow("code") << ScriptedReply::json(R"({"code":7,"message":"bad"})") << QStringList{"❌ Error！bad", "bad"} << 0;
        QTest::newRow("expired") << ScriptedReply::json(R"({"message":"JWT is expired"})", 401)
                                 << QStringList{"⚠️ 登录已过期，请重新登陆", "JWT is expired"} << 1;
    }
    void uploadFailures()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QStringList, toasts);
        QFETCH(int, expired);
        m_server.script(QStringLiteral("/uploadAvtar"), reply);
        QSignalSpy jwt(&AppNotifications::shared(), &AppNotifications::JWTExpired);
        // The empty braces stand for no progress callback.
        const auto result = awaitTask(api().uploadAvatar(QStringLiteral("u1"), "png", {}));
        QVERIFY(result && !result->has_value());
        QCOMPARE(LogCapture::toasts(), toasts);
        QCOMPARE(jwt.count(), expired);
    }

    // An "error" field alone does not fail an upload, although it does fail the calls in
    // failures(): the envelope goes to the caller, who has to look at it, and no toast is shown. A
    // body that is not JSON likewise ends as an empty envelope.
    void uploadKeepsServiceErrorInTheEnvelope()
    {
        m_server.script(QStringLiteral("/uploadAvtar"), ScriptedReply::json(R"({"success":false,"error":"x"})"));
        const auto result = awaitTask(api().uploadAvatar(QStringLiteral("u1"), "png", {}));
        QVERIFY(result && result->has_value());
        QCOMPARE((*result)->error, std::optional<QString>("x"));
        m_server.script(QStringLiteral("/uploadAvtar"), ScriptedReply::text("plain"));
        const auto plain = awaitTask(api().uploadAvatar(QStringLiteral("u1"), "png", {}));
        QVERIFY(plain && plain->has_value());
        QVERIFY(!(*plain)->data && !(*plain)->error);
        QCOMPARE(LogCapture::toasts(), QStringList());
    }

    // The rows follow the choice of address: public first wherever it stands in the list, then the
    // thumbnail, otherwise none.
    void profileUpdate_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QStringList>("variants");
        QTest::addColumn<QString>("avatar"); // empty: no profile request at all
        QTest::newRow("name only") << false << QStringList() << "";
        QTest::newRow("public wins") << true << QStringList{"http://i/p/thumbnail", "http://i/p/public"} << "http://i/p/public";
        QTest::newRow("thumbnail") << true << QStringList{"http://i/p/thumbnail", "http://i/p/medium"} << "http://i/p/thumbnail";
        // The upload succeeds but offers neither of the two accepted variants, so the outcome is
        // the same as with no variants.
        QTest::newRow("medium only") << true << QStringList{"http://i/p/medium"} << "";
        QTest::newRow("no variants") << true << QStringList() << "";
    }
    // A profile update with a picture takes two steps, the upload and then the update with its
    // address. If the first yields no usable address, the second is not sent and the name stays
    // unsaved as well.
    void profileUpdate()
    {
        QFETCH(bool, withPicture);
        QFETCH(QStringList, variants);
        QFETCH(QString, avatar);
        m_server.script(QStringLiteral("/uploadAvtar"), ScriptedReply::json(uploadReply(variants)));
        m_server.script(QStringLiteral("/updateUserInfo"), ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1"}})"));
        const auto result = awaitTask(api().updateUserProfile(
            QStringLiteral("u1"), withPicture ? std::optional<QByteArray>("png") : std::nullopt, QStringLiteral("N"), {}));
        QVERIFY(result);
        const QList<RecordedRequest> updates = m_server.requests(QStringLiteral("/updateUserInfo"));
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvtar")).size(), withPicture ? 1 : 0);
        if (!withPicture) {
            QCOMPARE(updates.size(), 1);
            // The body holds the name alone; an "avatar" key, even an empty one, would fail the
            // comparison.
            QCOMPARE(QJsonDocument::fromJson(updates.first().body).object(), QJsonObject({{"name", "N"}}));
        } else if (avatar.isEmpty()) {
            QVERIFY(!result->has_value());
            QVERIFY(updates.isEmpty());
        } else {
            QVERIFY(result->has_value());
            QCOMPARE(updates.size(), 1);
            QCOMPARE(QJsonDocument::fromJson(updates.first().body).object(), QJsonObject({{"avatar", avatar}, {"name", "N"}}));
        }
        QCOMPARE(LogCapture::toasts(), QStringList());
    }

    // A request dies with its owner: no result and nothing shown.
    void ownerEndsTheRequest()
    {
        ScriptedReply slow = ScriptedReply::json(R"({"success":true,"data":[]})");
        // Held much longer than the owner lives, so the request is still open when the owner goes.
        slow.delayMs = 3000;
        m_server.script(QStringLiteral("/getAllCategories"), slow);
        auto *owner = new QObject;
        QElapsedTimer clock;
        clock.start();
        auto task = api().getAllCategories(owner);
        // The deletion happens inside the event loop that awaitTask runs, 100 ms after the call
        // was made.
        QTimer::singleShot(100, owner, &QObject::deleteLater);
        const auto result = awaitTask(std::move(task));
        // The task must still finish: whoever awaits it gets an empty result and is not left
        // waiting.
        QVERIFY(result);
        QVERIFY(!result->has_value());
        // The reply is due after 3000 ms, so ending before 2500 ms shows that the call did not
        // wait for it.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(20);
        QCOMPARE(LogCapture::toasts(), QStringList());
    }

    // Two calls in a row: the first reply sets cookies, and the second request has to carry them.
    void cookiesAreCapturedAndSentNext()
    {
        ScriptedReply withCookies = ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1"}})");
        withCookies.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("tvx_sid=s1; Path=/; HttpOnly")));
        withCookies.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("tvx_region=local; Max-Age=60")));
        m_server.script(QStringLiteral("/user"), withCookies);
        m_server.script(QStringLiteral("/extraSettings"), ScriptedReply::json(R"({"success":true,"data":{}})"));
        QVERIFY(awaitTask(api().getUserInfo()));
        // Nothing was stored before the first call, so its request has no cookies.
        QCOMPARE(m_server.requests(QStringLiteral("/user")).first().header("Cookie"), QByteArray());
        QVERIFY(awaitTask(api().extraSettings()));
        // Names and values alone are sent back, without attributes such as Path or Max-Age. Each
        // pair ends in a semicolon, and tvx_region comes first although the reply set it second.
        QCOMPARE(m_server.requests(QStringLiteral("/extraSettings")).first().header("Cookie"),
                 QByteArray("tvx_region=local;tvx_sid=s1;"));
    }
};

// The moc output is included after this because the test class is defined in the .cpp file itself.
QTEST_MAIN(tst_NetworkAPIInteractor)
#include "tst_NetworkAPIInteractor.moc"
