/*
 * Checks how the user session is refreshed, how its login cookie is made and what signing out
 * removes. Each case starts from a stored user with one token, while the scripted service reports
 * nine, so a look at the number tells whether a reply was taken over. The stored user, the token
 * and the cookies live in process-wide stores shared by the cases, and init() puts them back each
 * time. Cases that expect a notification, or none, attach their spy before they start the call.
 */
#include "AppBasic/AppNotifications.h"
#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkCookies.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/Config.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include "ScriptedHttpServer.h"
#include "ServiceTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Builds a user from its two halves, the service record and the login record, with different ids:
// "u1" gives "h-u1" in the second. The flag set at the end is not part of the scripted replies, so
// it shows whether a merge keeps local state.
MainUserPtr storedUser(const QString &id, const QString &email)
{
    VelnoriaUser v;
    v.UserID = id;
    v.Tokens = 1;
    HankoCreateUserResponse h;
    h.email = email;
    h.userID = QStringLiteral("h-") + id;
    MainUserPtr user = MainUser::create(v, h);
    user->setHasAlreadyMoveToEXTRA_V3_conflict(true);
    return user;
}

// Returns a copy of the first cookie with that name, or nothing, so one call serves both the
// presence and the absence checks.
std::optional<QNetworkCookie> hanko()
{
    for (const QNetworkCookie &c : AppCookieStore::shared().cookies()) {
        if (c.name() == "hanko")
            return c;
    }
    return std::nullopt;
}

} // namespace

class tst_MainUserSession : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    ScriptedHttpServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the settings are first used, so that stored users and tokens do not touch the
        // real configuration.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        // withoutUserOnlyTheCookie expects this host as the cookie's domain.
        Config::setCookieHost(QStringLiteral("login.test"));
        QVERIFY(m_server.start());
        NetworkAPIInteractor::shared().setBaseURL(m_server.origin());
        setTokenAndSettle(QStringLiteral("session-token"));
    }
    // Several cases remove the token or the user or replace a reply, so the whole starting state
    // is built again before each one.
    void init()
    {
        MainUser::setToken(QStringLiteral("session-token"));
        AppCookieStore::shared().clear();
        SettingsKeys::setMainUser(storedUser(QStringLiteral("u1"), QStringLiteral("a@b")));
        // Back to the defaults, so the 99 found later must come from the service.
        SettingsKeys::setExtraSetting(VelnoriaExtraSetting());
        m_server.script(QStringLiteral("/user"), ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1","Tokens":9}})"));
        m_server.script(QStringLiteral("/extraSettings"), ScriptedReply::json(R"({"success":true,"data":{"prompt_4_8":99}})"));
        m_server.clearRequests();
        LogCapture::clear();
    }

    // With a token but no stored user, a refresh still sets the cookie and then asks the service
    // nothing.
    void withoutUserOnlyTheCookie()
    {
        SettingsKeys::setMainUser(MainUserPtr());
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QVERIFY(m_server.requests().isEmpty());
        const auto cookie = hanko();
        QVERIFY(cookie);
        QCOMPARE(cookie->value(), QByteArray("session-token"));
        QCOMPARE(cookie->domain(), QStringLiteral("login.test"));
        QCOMPARE(cookie->path(), QStringLiteral("/"));
        // One calendar month, not 30 days.
        const QDateTime expected = QDateTime::currentDateTime().addMonths(1);
        // Leaves a minute for the time between the two clock readings. In a month of 31 days, a
        // cookie of 30 days would miss by 86,400 seconds and fail.
        QVERIFY(qAbs(cookie->expirationDate().secsTo(expected)) < 60);
    }

    // init() has emptied the cookie store, so finding no cookie means that none was made, not that
    // an old one was removed.
    void noTokenNoCookie()
    {
        MainUser::setToken(std::nullopt);
        MainUserSession::setHankoCookie();
        QVERIFY(!hanko());
    }

    // The good path: the user is asked for first and the settings second, and the reply is merged
    // into the stored user instead of replacing it.
    void refreshMergesAndStoresSettings()
    {
        QSignalSpy saved(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QCOMPARE(m_server.requests().size(), 2);
        QCOMPARE(m_server.requests().at(0).path, QStringLiteral("/user"));
        QCOMPARE(m_server.requests().at(1).path, QStringLiteral("/extraSettings"));
        QCOMPARE(m_server.requests().at(0).header("Authorization"), QByteArray("Bearer session-token"));
        const MainUserPtr user = SettingsKeys::mainUser();
        QVERIFY(user);
        // Was 1 in the stored user; the 9 comes from the reply.
        QCOMPARE(user->velnoriaUser().Tokens, std::optional<qint64>(9));
        QCOMPARE(user->hankoUser().email, std::optional<QString>("a@b")); // kept
        QVERIFY(user->hasAlreadyMoveToEXTRA_V3_conflict());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(SettingsKeys::extraSetting().prompt_4_8, 99);
    }

    // The two calls of a refresh are independent on failure: the user stays as stored and no
    // notification goes out, but the settings are still fetched and saved.
    void failedUserCallKeepsTheUser()
    {
        m_server.script(QStringLiteral("/user"), ScriptedReply::json("{}", 500));
        QSignalSpy saved(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().Tokens, std::optional<qint64>(1));
        QCOMPARE(SettingsKeys::extraSetting().prompt_4_8, 99);
        QCOMPARE(LogCapture::toasts(), QStringList{"❌ 出错啦！😭 出现错误"});
    }

    // The reply claims success, but its id is empty, so it is not taken as a user and its 5 tokens
    // are dropped.
    void recordWithoutIdChangesNothing()
    {
        m_server.script(QStringLiteral("/user"), ScriptedReply::json(R"({"success":true,"data":{"UserID":"","Tokens":5}})"));
        QSignalSpy saved(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QCOMPARE(saved.count(), 0);
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().Tokens, std::optional<qint64>(1));
    }

    // The answer to a refresh never lands on a user who is not the one it was asked for.
    void userChangedWhileAsking_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out meanwhile") << true;
        QTest::newRow("another user meanwhile") << false;
    }
    void userChangedWhileAsking()
    {
        QFETCH(bool, signOut);
        ScriptedReply slow = ScriptedReply::json(R"({"success":true,"data":{"UserID":"u1","Tokens":9}})");
        // The reply is held for 300 ms and the user changes after 100 ms, so the answer arrives
        // for a user who is no longer the stored one.
        slow.delayMs = 300;
        m_server.script(QStringLiteral("/user"), slow);
        // Fires while awaitVoid runs the event loop, that is, in the middle of the refresh.
        QTimer::singleShot(100, this, [signOut] {
            MainUser::save(signOut ? MainUserPtr() : storedUser(QStringLiteral("u2"), QStringLiteral("c@d")));
        });
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        const MainUserPtr user = SettingsKeys::mainUser();
        QVERIFY(m_server.requests(QStringLiteral("/extraSettings")).isEmpty()); // not this session's any more
        if (signOut) {
            QVERIFY(!user);
        } else {
            QVERIFY(user);
            QCOMPARE(user->userID(), std::optional<QString>("u2"));
            // Both stored users begin with 1, so a 9 here would be the first user's answer written
            // to the second.
            QCOMPARE(user->velnoriaUser().Tokens, std::optional<qint64>(1));
        }
    }

    void signOutForgetsEverySecret()
    {
        // The cookies are put in place and checked first; otherwise their absence after signing
        // out would prove nothing.
        MainUserSession::setHankoCookie();
        QVERIFY(hanko());
        NetworkCookies::shared().setCookies({{"tvx_sid", "s1"}});
        // Attached after the setup, so the single notification counted below belongs to signOut().
        QSignalSpy saved(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);

        MainUserSession::signOut();
        QVERIFY(!MainUser::token());
        QVERIFY(!hanko());
        QVERIFY(NetworkCookies::shared().customCookies().isEmpty());
        QVERIFY(!SettingsKeys::mainUser());
        QCOMPARE(saved.count(), 1);
        QVERIFY(!saved.first().first().isValid()); // announced with no user

        // A refresh afterwards asks nothing and sets no cookie; a request carries no credential.
        QVERIFY(awaitVoid(MainUserSession::refresh()));
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(!hanko());
        // The refresh sent no request, so a separate call is needed to see which headers still go
        // out.
        m_server.script(QStringLiteral("/getAllCategories"), ScriptedReply::json(R"({"success":true,"data":[]})"));
        QVERIFY(awaitTask(NetworkAPIInteractor::shared().getAllCategories()));
        const RecordedRequest after = m_server.requests(QStringLiteral("/getAllCategories")).first();
        QVERIFY(!after.hasHeader("Authorization"));
        QCOMPARE(after.header("Cookie"), QByteArray());
    }
};

QTEST_MAIN(tst_MainUserSession)
#include "tst_MainUserSession.moc"
