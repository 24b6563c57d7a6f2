/*
 * Checks how cookies are captured from replies, kept, sent and cleared. NetworkCustomPlugin reads
 * Set-Cookie headers into NetworkCookies, which keeps them as JSON text in TokenStore and builds
 * the Cookie header from them; AppCookieStore holds a separate set that clearCookies() empties
 * too. These objects are shared by the whole process, so init() clears the cookies before each
 * test. Replies are made up in memory and need no server.
 */
#include "AppBasic/AppSettings.h"
#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkAPI.h"
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkPlugins.h"
#include "signin/TokenStore.h"

#include <QFile>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;
// QTest can only carry a type in a data column when the meta-type system knows it.
Q_DECLARE_METATYPE(CookieDictionary)

namespace {

class AnyEndpoint : public NetworkAPI
{
public:
    QString path() const override { return QStringLiteral("/x"); }
};

// Sends a made-up reply through the plugin and returns it as judged. Cookies it captures land in
// the shared NetworkCookies, which is what the callers look at. Statuses from 400 up also carry a
// Qt error, the same one for 404 as for 500.
NetworkResult processed(int status, const QByteArray &body, const HeaderList &headers)
{
    NetworkResult r;
    r.exchange.statusCode = status;
    r.exchange.body = body;
    r.exchange.headers = headers;
    if (status >= 400)
        r.exchange.error = QNetworkReply::InternalServerError;
    NetworkCustomPlugin().process(r, AnyEndpoint());
    return r;
}

} // namespace

class tst_NetworkCookies : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private Q_SLOTS:
    // Set before any test touches the shared settings, so files placed by XDG_CONFIG_HOME go to
    // the temporary directory.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init() { NetworkCookies::shared().clearCookies(); }

    void emptyCookieHeaderIsStillSent()
    {
        const NetworkHeaders h = NetworkCookies::shared().defaultHeaders();
        // The whole key list is compared, so adding or dropping a default header has to be matched
        // here.
        QCOMPARE(h.keys(), QStringList({"Content-Type", "Cookie", "X-Request-Device", "X-Request-UTM-Source"}));
        // value() also gives an empty string for a missing key; the key list above is what proves
        // the header is there.
        QCOMPARE(h.value(QStringLiteral("Cookie")), QString());
    }

    void cookieText_data()
    {
        QTest::addColumn<CookieDictionary>("cookies");
        QTest::addColumn<QString>("text");
        // Each pair ends in a semicolon, the last one too, and no space follows it.
        QTest::newRow("two") << CookieDictionary{{"a", "1"}, {"b", "2"}} << "a=1;b=2;";
        QTest::newRow("empty value skipped") << CookieDictionary{{"a", "1"}, {"b", ""}} << "a=1;";
        QTest::newRow("none") << CookieDictionary{} << "";
    }
    void cookieText()
    {
        QFETCH(CookieDictionary, cookies);
        QFETCH(QString, text);
        QCOMPARE(NetworkCookies::cookieHeaderText(cookies), text);
    }

    void setCookiesMergesPersistsAndRebuildsHeaders()
    {
        auto &cookies = NetworkCookies::shared();
        cookies.setCookies({{"a", "1"}, {"b", "2"}});
        QCOMPARE(cookies.defaultHeaders().value(QStringLiteral("Cookie")), QStringLiteral("a=1;b=2;"));
        // Merges by name: "b" changes from 2 to 3, "c" is added and "a" stays although this call
        // does not mention it.
        cookies.setCookies({{"b", "3"}, {"c", "4"}});
        QCOMPARE(cookies.defaultHeaders().value(QStringLiteral("Cookie")), QStringLiteral("a=1;b=3;c=4;"));

        // Kept as one JSON object text in the token store's cookie item, never in the settings.
        QCOMPARE(TokenStore::shared().cookies(), QStringLiteral(R"({"a":"1","b":"3","c":"4"})"));
        // Pending settings are written out first; otherwise a cookie still waiting in memory could
        // be missed by the file check.
        AppSettings::shared().sync();
        QVERIFY(!AppSettings::shared().contains(standardSuite(), TokenStore::cookiesAccount()));
        QFile settings(AppSettings::shared().fileName(standardSuite()));
        // A file that cannot be opened passes too, as there may be no settings file at all.
        QVERIFY(!settings.open(QIODevice::ReadOnly) || !settings.readAll().contains("\"c\":\"4\""));
    }

    void unreadableStoreMeansNoCookies_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << QStringLiteral("a=1");
        QTest::newRow("array") << QStringLiteral(R"(["a"])");
        // One value that is not text discards the whole object, so the well-formed "a" is lost as
        // well.
        QTest::newRow("number value") << QStringLiteral(R"({"a":"1","b":2})");
    }
    void unreadableStoreMeansNoCookies()
    {
        QFETCH(QString, stored);
        TokenStore::shared().setCookies(stored);
        QCOMPARE(NetworkCookies::shared().customCookies(), CookieDictionary());
        // The merge starts from nothing here, so only "z" remains and the unreadable text is
        // replaced.
        NetworkCookies::shared().setCookies({{"z", "9"}});
        QCOMPARE(NetworkCookies::shared().customCookies(), CookieDictionary({{"z", "9"}}));
    }

    // The store's copy arriving later (its first keychain read) is what the next request carries.
    void storedCookiesReplaceTheCachedOnes()
    {
        NetworkCookies::shared().setCookies({{"a", "1"}});
        QCOMPARE(NetworkCookies::shared().defaultHeaders().value(QStringLiteral("Cookie")), QStringLiteral("a=1;"));
        // Writes to the token store directly, past NetworkCookies. The result has "k" and no "a",
        // so the stored set replaces the cached one and is not merged into it.
        TokenStore::shared().setCookies(QStringLiteral(R"({"k":"v"})"));
        QCOMPARE(NetworkCookies::shared().defaultHeaders().value(QStringLiteral("Cookie")), QStringLiteral("k=v;"));
    }

    void clearCookiesEmptiesTheAppStoreToo()
    {
        NetworkCookies::shared().setCookies({{"a", "1"}});
        QNetworkCookie hanko("hanko", "secret");
        hanko.setDomain(QStringLiteral("login.test"));
        hanko.setPath(QStringLiteral("/"));
        AppCookieStore::shared().insertCookie(hanko);
        // Created after the insert and just before the clear, so the count covers this one call.
        QSignalSpy cleared(&AppCookieStore::shared(), &AppCookieStore::cleared);
        NetworkCookies::shared().clearCookies();
        QCOMPARE(NetworkCookies::shared().defaultHeaders().value(QStringLiteral("Cookie")), QString());
        QVERIFY(AppCookieStore::shared().cookies().isEmpty());
        QCOMPARE(cleared.count(), 1);
        // The stored item is gone altogether, not left behind as an empty object.
        QCOMPARE(TokenStore::shared().cookies(), std::nullopt);
    }

    // A reply to a request sent before the cookies were cleared (a sign-out) brings none back.
    void captureAfterClearingIsDropped()
    {
        // Taken before the clear, this stands for the moment the request was sent.
        const quint64 sentIn = NetworkCookies::shared().generation();
        NetworkCookies::shared().clearCookies();
        NetworkResult late;
        late.exchange.statusCode = 200;
        late.exchange.body = "{}";
        late.exchange.headers = {{"Set-Cookie", "tvx_sid=old"}};
        late.exchange.cookieGeneration = sentIn;
        NetworkCustomPlugin().process(late, AnyEndpoint());
        QVERIFY(NetworkCookies::shared().customCookies().isEmpty());

        // The same reply with the current generation is captured, which shows that the generation
        // alone caused the drop above.
        late.exchange.cookieGeneration = NetworkCookies::shared().generation();
        NetworkCustomPlugin().process(late, AnyEndpoint());
        QCOMPARE(NetworkCookies::shared().customCookies(), CookieDictionary({{"tvx_sid", "old"}}));
    }

    void appStoreReplacesSameIdentifier()
    {
        auto &store = AppCookieStore::shared();
        QNetworkCookie one("hanko", "1");
        one.setDomain(QStringLiteral("h"));
        one.setPath(QStringLiteral("/"));
        one.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        // The copy keeps name, domain and path, which together identify a cookie, and differs only
        // in its value.
        QNetworkCookie two = one;
        two.setValue("2");
        store.insertCookie(one);
        store.insertCookie(two);
        QCOMPARE(store.cookies().size(), 1);
        QCOMPARE(store.cookies().first().value(), QByteArray("2"));
        QNetworkCookie old("old", "x");
        old.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-5));
        store.insertCookie(old);
        QCOMPARE(store.cookies().size(), 1); // expired ones are not handed out
        // The return value is the number of cookies removed under that name.
        QCOMPARE(store.deleteCookies("hanko"), 1);
        store.clear();
    }

    void capture_data()
    {
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<CookieDictionary>("captured");
        QTest::newRow("lower-case name") << HeaderList{{"set-cookie", "a=1"}} << CookieDictionary{{"a", "1"}};
        QTest::newRow("capitalised name") << HeaderList{{"Set-Cookie", "a=1"}} << CookieDictionary{{"a", "1"}};
        QTest::newRow("attributes are not cookies")
            << HeaderList{{"Set-Cookie", "id=7; Path=/; Max-Age=60; HttpOnly"}} << CookieDictionary{{"id", "7"}};
        // Two header lines joined by a newline in one value. Each line is read by itself, so "low"
        // counts as a cookie and not as an attribute of "sid".
        QTest::newRow("merged lines") << HeaderList{{"set-cookie", "sid=abc; Path=/\nlow=1"}}
                                      << CookieDictionary{{"sid", "abc"}, {"low", "1"}};
        // Only the first "=" separates name from value; the rest belong to the value.
        QTest::newRow("value with =") << HeaderList{{"Set-Cookie", "t=ab==; Secure"}} << CookieDictionary{{"t", "ab=="}};
        // Without an "=" there is no name and value, so nothing is captured.
        QTest::newRow("flag only") << HeaderList{{"Set-Cookie", "HttpOnly"}} << CookieDictionary{};
        QTest::newRow("other header") << HeaderList{{"X-Set-Cookie", "a=1"}, {"Cookie", "b=2"}} << CookieDictionary{};
        QTest::newRow("later wins") << HeaderList{{"Set-Cookie", "a=1"}, {"Set-Cookie", "a=2"}} << CookieDictionary{{"a", "2"}};
    }
    void capture()
    {
        QFETCH(HeaderList, headers);
        QFETCH(CookieDictionary, captured);
        QCOMPARE(NetworkCustomPlugin::cookiesFromHeaders(headers), captured);
    }

    void captureFollowsTheStatus()
    {
        const HeaderList cookie{{"Set-Cookie", "s=1"}};
        // A 404 is a status failure, and its Set-Cookie header is ignored.
        const NetworkResult notFound = processed(404, R"({"message":"m"})", cookie);
        QCOMPARE(notFound.kind, NetworkResult::Kind::StatusFailure);
        QVERIFY(NetworkCookies::shared().customCookies().isEmpty());

        // A 2xx that carries a service error still leaves its cookies behind.
        const NetworkResult coded = processed(200, R"({"code":5,"message":"bad"})", cookie);
        // The HTTP status is 200, yet the code in the body makes the result a failure, with the
        // service's message in the underlying error.
        QCOMPARE(coded.kind, NetworkResult::Kind::TransportFailure);
        QCOMPARE(coded.underlying->message, QStringLiteral("bad"));
        QCOMPARE(NetworkCookies::shared().customCookies(), CookieDictionary({{"s", "1"}}));
        QCOMPARE(NetworkCookies::shared().defaultHeaders().value(QStringLiteral("Cookie")), QStringLiteral("s=1;"));
    }
};

QTEST_GUILESS_MAIN(tst_NetworkCookies)
#include "tst_NetworkCookies.moc"
