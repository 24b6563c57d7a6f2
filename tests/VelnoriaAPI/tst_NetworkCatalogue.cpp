/*
 * Pins down how calls built by the Network factories turn into HTTP requests, without waiting for
 * any reply. Each call yields a target object through api(), RequestProvider::prepare() turns that
 * into a verb, URL, headers and body, and the tests compare those with literal values. One
 * table-driven test covers the JSON and query calls; separate ones cover the multipart upload, the
 * Authorization header and the names. The base URL and the token in MainUser are shared by all of
 * them, so the setup must run first and a test that stores a token has to clear it again.
 */
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/RequestProvider.h"
#include "VelnoriaAPI/Network.h"
#include "signin/MainUser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using NetworkRef = std::shared_ptr<Network>;
// QTest data columns store their values as meta types, so the pointer type must be known to Qt
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(NetworkRef)

namespace {

const QByteArray none; // no body / no query

// JSON written with single quotes, to keep the table readable.
QByteArray J(const char *text)
{
    // Swaps each single quote, so {'id':'e1'} becomes {"id":"e1"}. A value in the table therefore
    // can't contain an apostrophe. UTF-8 text passes unharmed, because the quote byte never occurs
    // inside a multi-byte character.
    return QByteArray(text).replace('\'', '"');
}

NetworkRef N(Network call)
{
    // Moves the temporary call into shared ownership, so the row and the fetched variable hold a
    // pointer to one call instead of copying it.
    return std::make_shared<Network>(std::move(call));
}

} // namespace

// Every call the app makes, as it goes on the wire.
class tst_NetworkCatalogue : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase()
    {
        // On Unix, Qt places per-user settings under this variable. It is redirected before the
        // first MainUser call so the tokens stored here don't mix with a developer's own
        // configuration.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // The path part of this base is what wire() puts in front of each expected path: "/user"
        // is checked as "/api/user".
        setServiceBaseURL(QStringLiteral("http://127.0.0.1:8787/api"));
        // Starts signed out, whatever was stored before; the wire() rows expect nothing about a
        // token.
        MainUser::setToken(std::nullopt);
    }

    void wire_data()
    {
        using T = NetworkAPIUploadAvatarBodyType;
        // Each row must stream its values in this column order and with exactly these types, or
        // QtTest aborts the run.
        QTest::addColumn<NetworkRef>("call");
        QTest::addColumn<QByteArray>("method");
        // A bare literal streamed into a row arrives as a QString. That suits this column, while
        // the method column needs its explicit QByteArray wrapper.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fresh"); // never from a cache

        // This row and the next are the only ones that expect the cache attribute to be set.
        QTest::newRow("getUserInfo") << N(Network::getUserInfo()) << QByteArray("GET") << "/user" << none << none << true;
        QTest::newRow("extraSettings") << N(Network::extraSettings()) << QByteArray("GET") << "/extraSettings" << none << none << true;
        // Optional arguments left empty must drop their keys altogether, not send null or an empty
        // string.
        QTest::newRow("createUser, email only") << N(Network::createUser("a@b", {}, {}, {})) << QByteArray("POST") << "/createUser"
                                                << none << J("{'email':'a@b'}") << false;
        // Zero is a value, not an absence: invites and tokens are given as 0 and must appear in
        // the body.
        QTest::newRow("createUser, inviter") << N(Network::createUser("a@b", 0, 0, QString("i9"))) << QByteArray("POST")
                                             << "/createUser" << none
                                             << J("{'email':'a@b','invite_id':'i9','invites':0,'tokens':0}") << false;
        QTest::newRow("createInvite") << N(Network::createInvite("u1")) << QByteArray("POST") << "/createInvite" << none
                                      << J("{'inviter_id':'u1'}") << false;
        QTest::newRow("createEvent, no tks") << N(Network::createEvent("EXTRA_V3")) << QByteArray("POST") << "/createEvent"
                                             << none << J("{'event':'EXTRA_V3'}") << false;
        // A negative amount goes out unchanged as a JSON number; without the argument, as in the
        // row above, the key is missing.
        QTest::newRow("createEvent, tks") << N(Network::createEvent("E", -2)) << QByteArray("POST") << "/createEvent"
                                          << none << J("{'event':'E','tks':-2}") << false;
        // The path is spelled differently from the factory function, so neither can be derived
        // from the other.
        QTest::newRow("updataUser, name only") << N(Network::updataUserWithAvatarAndName({}, "N")) << QByteArray("POST")
                                               << "/updateUserInfo" << none << J("{'name':'N'}") << false;
        QTest::newRow("updataUser, avatar") << N(Network::updataUserWithAvatarAndName(QString("http://i/p"), "N"))
                                            << QByteArray("POST") << "/updateUserInfo" << none
                                            << J("{'avatar':'http://i/p','name':'N'}") << false;
        QTest::newRow("createEmoji") << N(Network::createEmoji("猫 + 狗")) << QByteArray("POST") << "/createEmoji" << none
                                     << J("{'prompt':'猫 + 狗'}") << false;
        QTest::newRow("deleteEmoji") << N(Network::deleteEmoji("e1")) << QByteArray("POST") << "/deleteEmoji" << none
                                     << J("{'id':'e1'}") << false;
        // Queries are compared byte for byte, so parameter order counts. The rows with several
        // parameters expect them sorted by key: limit comes before offset although offset is the
        // first argument.
        QTest::newRow("emojiList") << N(Network::emojiList(0, 20)) << QByteArray("GET") << "/emojiList"
                                   << QByteArray("limit=20&offset=0") << none << false;
        QTest::newRow("publicEmojiList") << N(Network::publicEmojiList({}, 5)) << QByteArray("GET") << "/publicEmojis"
                                         << QByteArray("limit=5") << none << false;
        // A space must become %20, not a plus sign.
        QTest::newRow("emojiInfo") << N(Network::emojiInfo("t 1")) << QByteArray("GET") << "/emojiInfo"
                                   << QByteArray("taskID=t%201") << none << false;
        QTest::newRow("addTask") << N(Network::addTask("http://s/public", "http://t/public")) << QByteArray("POST") << "/addTask"
                                 << none << J("{'source':'http://s/public','target':'http://t/public'}") << false;
        QTest::newRow("faceSwapTasks, none") << N(Network::faceSwapTasks({}, {})) << QByteArray("GET") << "/tasks" << none << none << false;
        // An explicit offset of 0 is sent, while the empty optional in the row above produces no
        // query at all.
        QTest::newRow("faceSwapTasks, offset 0") << N(Network::faceSwapTasks(0, {})) << QByteArray("GET") << "/tasks"
                                                 << QByteArray("offset=0") << none << false;
        // The plus sign has to be escaped as %2B, because servers that decode queries as form data
        // read a bare one as a space.
        QTest::newRow("getTaskInfo") << N(Network::getTaskInfo("a+b")) << QByteArray("GET") << "/getTaskInfo"
                                     << QByteArray("taskID=a%2Bb") << none << false;
        // The enum value travels as its text, "Avatar" or "Body", not as a number.
        QTest::newRow("uploadAvatarBody") << N(Network::uploadAvatarBody("http://i/p/public", T::Avatar)) << QByteArray("POST")
                                          << "/uploadAvatarBody" << none
                                          << J("{'type':'Avatar','url':'http://i/p/public'}") << false;
        QTest::newRow("avatarBodylist") << N(Network::avatarBodylist(0, {}, T::Body)) << QByteArray("GET") << "/avatarBodylist"
                                        << QByteArray("offset=0&type=Body") << none << false;
        QTest::newRow("deleteAvatarBody") << N(Network::deleteAvatarBody("b1", T::Body)) << QByteArray("POST")
                                          << "/deleteAvatarBody" << none << J("{'avatarID':'b1','type':'Body'}") << false;
        QTest::newRow("uploadNewJIN") << N(Network::uploadNewJIN("人像", "http://i/p/public")) << QByteArray("POST") << "/uploadNewJIN"
                                      << none << J("{'imageUrl':'http://i/p/public','jin_cat_name':'人像'}") << false;
        // The name is percent-encoded as UTF-8, three bytes for each Chinese character. The
        // ampersand must be %26, since a raw one would end the value and start another parameter.
        QTest::newRow("getJINListByCategory") << N(Network::getJINListByCategory(0, 30, "风景 & 城市")) << QByteArray("GET")
                                              << "/getJINListByCategory"
                                              << QByteArray("jin_cat_name=%E9%A3%8E%E6%99%AF%20%26%20%E5%9F%8E%E5%B8%82&limit=30&offset=0")
                                              << none << false;
        QTest::newRow("uploadNewCategory") << N(Network::uploadNewCategory("c")) << QByteArray("POST") << "/uploadNewCategory"
                                           << none << J("{'jin_cat_name':'c'}") << false;
        QTest::newRow("getAllCategories") << N(Network::getAllCategories()) << QByteArray("GET") << "/getAllCategories"
                                          << none << none << false;
        QTest::newRow("deleteJIN, id") << N(Network::deleteJIN(QString("x"), {})) << QByteArray("POST") << "/deleteJIN"
                                       << none << J("{'id':'x'}") << false;
        // With both arguments empty the expected body is still a JSON object. The two bytes are
        // not empty, so wire() takes its object comparison here.
        QTest::newRow("deleteJIN, nothing") << N(Network::deleteJIN({}, {})) << QByteArray("POST") << "/deleteJIN"
                                            << none << QByteArray("{}") << false;
        // The second argument alone yields only the name key, the counterpart of the id-only row
        // for deleteJIN.
        QTest::newRow("deleteJINCategory") << N(Network::deleteJINCategory({}, QString("n"))) << QByteArray("POST")
                                           << "/deleteJINCategory" << none << J("{'name':'n'}") << false;
    }
    void wire()
    {
        QFETCH(NetworkRef, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, fresh);

        // Each api() call builds a new object, so this one is kept: showLoading() and prepare()
        // must act on the same target.
        const auto api = call->api();
        // Called before prepare() so that the check further down can show the loading flag doesn't
        // end up in the body.
        api->showLoading();
        const auto p = RequestProvider::shared().prepare(*api);
        QCOMPARE(p.verb, method);
        QCOMPARE(p.request.url().path(), QStringLiteral("/api") + path);
        // FullyEncoded keeps escapes such as %20 as they are sent; the default formatting would
        // decode some of them and hide a mistake.
        QCOMPARE(p.request.url().query(QUrl::FullyEncoded).toUtf8(), query);
        // Tells a URL without a query from one ending in a bare question mark, which the
        // comparison above can't do as both give an empty string.
        QCOMPARE(p.request.url().hasQuery(), !query.isEmpty());
        // Key order inside a body is free; compare as objects.
        if (body.isEmpty())
            QVERIFY(p.body.isEmpty());
        else
            QCOMPARE(QJsonDocument::fromJson(p.body).object(), QJsonDocument::fromJson(body).object());
        // The closing quote in the second pattern matters: it lets the legitimate "tokens" key of
        // createUser pass while still catching "token".
        QVERIFY(!p.body.contains("isShowLoading") && !p.body.contains("\"token\""));
        QCOMPARE(p.request.rawHeader("Content-Type"), QByteArray("application/json"));
        // An attribute that was never set comes back as an invalid QVariant, so this tests whether
        // a cache policy is present, not which one.
        QCOMPARE(p.request.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid(), fresh);
        // Milliseconds, so one minute; the upload below is allowed three.
        QCOMPARE(p.request.transferTimeout(), 60000);
    }

    void uploadShape()
    {
        const auto p = RequestProvider::shared().prepare(*Network::uploadAvatar("u1", "bytes").api());
        QCOMPARE(p.verb, QByteArray("POST"));
        // The path is asserted letter by letter as it is sent, including its spelling; the user id
        // goes into the query because the body is multipart.
        QCOMPARE(p.request.url().path(), QStringLiteral("/api/uploadAvtar"));
        QCOMPARE(p.request.url().query(), QStringLiteral("uid=u1"));
        // The expected header is built from the boundary that prepare() returned, since that same
        // value must separate the parts of the body.
        QCOMPARE(p.request.rawHeader("Content-Type"), "multipart/form-data; boundary=" + p.boundary);
        QCOMPARE(p.request.transferTimeout(), 180000);
        const NetworkTask task = Network::uploadAvatar("u1", "bytes").api()->task();
        QCOMPARE(task.parts.size(), 1);
        QCOMPARE(task.parts[0].name, QByteArray("file"));
        // The file name comes from the user id: "u1" gives "u1.png".
        QCOMPARE(task.parts[0].fileName, QStringLiteral("u1.png"));
        QCOMPARE(task.parts[0].mimeType, QByteArray("image/png"));
        QCOMPARE(task.parts[0].data, QByteArray("bytes"));
    }

    // The token is read for every request, so one stored after sign-in is used at once.
    void authorizationFollowsTheStoredToken()
    {
        // Prepares a new request on each call, so it reflects the token stored at that moment.
        const auto authorization = [] {
            return RequestProvider::shared().prepare(*Network::faceSwapTasks({}, {}).api()).request.rawHeader("Authorization");
        };
        MainUser::setToken(std::nullopt);
        // Signed out means the header is missing, not present with an empty value.
        QVERIFY(!RequestProvider::shared().prepare(*Network::getUserInfo().api()).request.hasRawHeader("Authorization"));
        MainUser::setToken(QStringLiteral("tok-1"));
        QCOMPARE(authorization(), QByteArray("Bearer tok-1"));
        // The multipart route must carry the token just like the JSON one.
        QCOMPARE(RequestProvider::shared().prepare(*Network::uploadAvatar("u", "b").api()).request.rawHeader("Authorization"),
                 QByteArray("Bearer tok-1"));
        MainUser::setToken(QStringLiteral("tok-2"));
        QCOMPARE(authorization(), QByteArray("Bearer tok-2"));
        MainUser::setToken(QString()); // an empty token is no token
        QVERIFY(!RequestProvider::shared().prepare(*Network::getUserInfo().api()).request.hasRawHeader("Authorization"));
        // The stored token outlives this function, so the signed-out state is restored for the
        // slots that run after it.
        MainUser::setToken(std::nullopt);
    }

    void nameOfEachCase()
    {
        QCOMPARE(Network::getUserInfo().name(), QStringLiteral("getUserInfo"));
        QCOMPARE(Network::addTask("s", "t").name(), QStringLiteral("addTask"));
        // Every read builds a new object.
        const Network call = Network::getAllCategories();
        // Both temporaries live until the end of the full expression, so the second object can't
        // reuse the first one's address and make them look equal.
        QVERIFY(call.api().get() != call.api().get());
    }
};

// Needs only a core application, so it runs without a display. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_NetworkCatalogue)
#include "tst_NetworkCatalogue.moc"
