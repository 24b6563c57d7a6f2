/*
 * Hands URLs to URLHandler and compares what the fake services recorded and what the log capture
 * caught. Most cases are rows of urlTable, which sends each text directly, as the desktop or
 * through the web navigation rules, and checks the effects as soon as the call returns. The other
 * tests follow what comes later or needs several calls: the "/createUser" reply, overlapping
 * sign-ins, the one open question, log masking, scheme handlers and filters. Every case builds its
 * own fakes and handler, while the schemes, cookie host and language set in initTestCase are
 * shared by the whole process.
 */
#include "AppAccountLogin/URLHandler.h"
#include "language/LanguageSettings.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include "AccountTestSupport.h"
#include "FakeAccountServices.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kWelcome = QStringLiteral("🚀 欢迎回来");
// The record is in the form a link carries in its "user" item; rows put it straight into the query
// text.
const QString kUser = userItem(R"({"user_id":"u1","email":"a@b.test"})");
const QString kLoginLine = QStringLiteral("外链url:drovane://login?token=&user=");
const QString kAsking = QStringLiteral("Sign-in link from outside the app: asking before signing in");

QString refused(const char *why)
{
    return QStringLiteral("Sign-in link refused: ") + QLatin1String(why);
}

// Hands the text to the handler the way its source would.
bool deliver(URLHandler &handler, const QString &text, const QStringList &schemes, const QString &route)
{
    // Leaves the source at its default, which asks no question: a direct sign-in takes effect at
    // once.
    if (route == u"direct")
        return handler.handleURL(text, schemes);
    // The only route here on which a sign-in link waits for a person's yes.
    if (route == u"desktop")
        return handler.handleURL(text, schemes, URLHandler::Source::desktop);
    // A web page: the view's own navigation rules, the page's handlers, and the page it shows.
    const QUrl page(route == u"offHost" ? QStringLiteral("https://elsewhere.test/")
                                        : QStringLiteral("http://127.0.0.1:8787/"));
    const WebSchemeHandlers handlers = handler.schemeHandlers(schemes, [page] { return page; });
    // The result is turned round: a link the app takes is a navigation the view must not follow.
    // It is also true when the rules cancel a link without acting on it, as on the subframe and
    // offHost routes.
    return !decideWebNavigation(QUrl(text), route != u"subframe", {}, handlers).accept;
}

} // namespace

// Every kind of URL the app can be handed, and what each changes.
class tst_URLHandler : public QObject
{
    Q_OBJECT

    QStringList custom() const { return {QStringLiteral("drovane"), QStringLiteral("tovix")}; }
    // The custom schemes followed by "https", the same list that acceptedSchemes() is expected to
    // give in filtersAndSchemes.
    QStringList accepted() const { return custom() << QStringLiteral("https"); }

private Q_SLOTS:
    // The fakes answer after a delay of up to 300 ms; let every call a test started finish, so no
    // suspended call outlives its test.
    void cleanup() { QTest::qWait(400); }
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppEnviroment::setAvaliableSchemes(custom());
        // The rows for pages off the login host and for invitation links both depend on this host.
        Config::setCookieHost(QStringLiteral("127.0.0.1"));
        // The expected toasts are Chinese text, so the language is fixed.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }

    void urlTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("httpsToo");   // the accepted schemes, else the custom ones only
        QTest::addColumn<QString>("route");   // direct, desktop, page, subframe, offHost
        QTest::addColumn<int>("answer");      // to a confirmation: -1 none asked, 0 declined, 1 accepted
        QTest::addColumn<bool>("taken");      // the handler's result (a page: the navigation cancelled)
        QTest::addColumn<QString>("token");   // stored afterwards
        QTest::addColumn<QStringList>("cookies");
        QTest::addColumn<QStringList>("createUser");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<int>("signOuts");
        QTest::addColumn<QStringList>("log");

        // The token the fake services start with. A row that expects it back says that the stored
        // sign-in was left alone.
        const QString old = QStringLiteral("OLD-TOKEN");
        const QStringList none;
        // A sign-out closes both sheets, the login sheet first. Sign-in rows expect no sheet
        // calls, since theirs come after the "/createUser" reply, which the table does not wait
        // for.
        const QStringList closed{QStringLiteral("login:0"), QStringLiteral("profile:0")};
        const auto signedIn = [&](const char *name, const QString &text, const QString &route, const QString &token,
                                  const QString &email, const QStringList &log) {
            QTest::newRow(name) << text << false << route << -1 << true << token << QStringList{token}
                                << QStringList{email} << QStringList{kWelcome} << none << none << 0 << log;
        };
        // A refused link changes nothing and the handler answers false, so the page's navigation
        // is not cancelled. Two lines are logged: the masked link first, then the reason.
        const auto refusedRow = [&](const char *name, const QString &text, const QString &line,
                                    const char *why) {
            QTest::newRow(name) << text << false << QStringLiteral("page") << -1 << false << old << none << none
                                << none << none << none << 0 << QStringList{line, refused(why)};
        };
        // For links that leave token, cookies, toasts, events and sheets alone. The taken column
        // still varies, because a navigation can be cancelled without the link being acted on.
        const auto ignored = [&](const char *name, const QString &text, bool httpsToo, const QString &route,
                                 bool taken, const QStringList &log) {
            QTest::newRow(name) << text << httpsToo << route << -1 << taken << old << none << none << none << none
                                << none << 0 << log;
        };

        // Sign-in from the login page.
        signedIn("sign-in", "drovane://login?token=T0K&user=" + kUser, "page", "T0K", "a@b.test|", {kLoginLine});
        // "id" and "email_id" are accepted in place of "user_id" and "email".
        signedIn("id and email_id", "drovane://login?token=T0K&user=" + userItem(R"({"id":"u2","email_id":"e@x.test"})"),
                 "page", "T0K", "e@x.test|", {kLoginLine});
        // The inviter is passed on to "/createUser" and, unlike token and user, keeps its value in
        // the log.
        signedIn("inviter", "tovix://login?token=T0K&user=" + kUser + "&inviter=u_inv", "page", "T0K",
                 "a@b.test|u_inv", {QStringLiteral("外链url:tovix://login?token=&user=&inviter=u_inv")});
        // With repeated items the first token and the first user count, yet the log must blank
        // every repeat: SECOND is as secret as FIRST.
        signedIn("first of each item", "drovane://login?token=FIRST&user=" + kUser + "&token=SECOND&user="
                     + userItem(R"({"user_id":"u9","email":"other@b.test"})"),
                 "page", "FIRST", "a@b.test|", {QStringLiteral("外链url:drovane://login?token=&user=&token=&user=")});
        // A bare plus stays a plus and is not read as a space, as form decoding would do. The next
        // row writes it as %2B and must store the same "a+b".
        signedIn("plus in the token", "drovane://login?token=a+b&user=" + kUser, "page", "a+b", "a@b.test|",
                 {kLoginLine});
        signedIn("encoded plus in the token", "drovane://login?token=a%2Bb&user=" + kUser, "page", "a+b",
                 "a@b.test|", {kLoginLine});
        // %65 is the letter e, so the name decodes to "token". The value is used and also masked,
        // while the log keeps the name as it was written.
        signedIn("token named in escapes", "drovane://login?tok%65n=S3CRET&user=" + kUser, "direct", "S3CRET",
                 "a@b.test|", {QStringLiteral("外链url:drovane://login?tok%65n=&user=")});

        // Sign-in links that change nothing.
        refusedRow("no id", "drovane://login?token=T0K&user=" + userItem(R"({"email":"a@b.test"})"), kLoginLine,
                   "the user record has no id");
        refusedRow("empty id", "drovane://login?token=T0K&user=" + userItem(R"({"user_id":"","email":"a@b.test"})"),
                   kLoginLine, "the user record has no id");
        // A value of the wrong type counts as missing; the e-mail given as a list further down is
        // treated the same way.
        refusedRow("id that is an object",
                   "drovane://login?token=T0K&user=" + userItem(R"({"user_id":{},"email":"a@b.test"})"), kLoginLine,
                   "the user record has no id");
        refusedRow("empty e-mail", "drovane://login?token=T0K&user=" + userItem(R"({"user_id":"u1","email":""})"),
                   kLoginLine, "the user record has no e-mail");
        refusedRow("e-mail that is a list",
                   "drovane://login?token=T0K&user=" + userItem(R"({"user_id":"u1","email":[]})"), kLoginLine,
                   "the user record has no e-mail");
        // The id is checked before the e-mail: this record lacks both, and the reason names the
        // id.
        refusedRow("empty object", "drovane://login?token=T0K&user=" + userItem("{}"), kLoginLine,
                   "the user record has no id");
        // A list is valid JSON, so it gets as far as the id check; "abc" in the next row is not
        // and gets a reason of its own.
        refusedRow("list for the user", "drovane://login?token=T0K&user=" + userItem("[]"), kLoginLine,
                   "the user record has no id");
        refusedRow("user not JSON", "drovane://login?token=T0K&user=abc", kLoginLine,
                   "the user record does not decode");
        refusedRow("no user", "drovane://login?token=T0K", QStringLiteral("外链url:drovane://login?token="),
                   "no user record");
        // An item without a value is the same as no item for the decision, but the log writes it
        // with an equals sign.
        refusedRow("user without value", "drovane://login?token=T0K&user",
                   QStringLiteral("外链url:drovane://login?token=&user="), "no user record");
        refusedRow("no token", "drovane://login?user=" + kUser, QStringLiteral("外链url:drovane://login?user="),
                   "no token");
        // A token that is absent, has no value or is empty gives the same refusal.
        refusedRow("token without value", "drovane://login?token&user=" + kUser, kLoginLine, "no token");
        refusedRow("empty token", "drovane://login?token=&user=" + kUser, kLoginLine, "no token");
        refusedRow("no query", "drovane://login", QStringLiteral("外链url:drovane://login"), "no query");

        // Who may sign in or out.
        ignored("scheme in another case", "Drovane://login?token=T0K&user=" + kUser, false, "direct", false, {});
        // "https" is in the accepted list here, so the link is logged, but signing in and out is
        // left to the custom schemes. The next row checks the same for logout.
        ignored("https sign-in", "https://login?token=T0K&user=" + kUser, true, "page", false,
                {QStringLiteral("外链url:https://login?token=&user=")});
        QTest::newRow("https sign-out") << QStringLiteral("https://logout") << true << "page" << -1 << false << old
                                        << none << none << none << none << none << 0
                                        << QStringList{QStringLiteral("外链url:https://logout")};
        // Cancelled before the handler looks at it, hence no log line at all.
        ignored("from a frame inside the page", "drovane://login?token=T0K&user=" + kUser, false, "subframe", true, {});
        // The navigation is cancelled and the log line leaves out the address altogether.
        ignored("from a page off the login host", "drovane://login?token=T0K&user=" + kUser, false, "offHost", true,
                {QStringLiteral("Link of the app from a page off the login host: cancelled")});
        // Without the host check any site could sign the person out with a link; the old token
        // must remain.
        ignored("sign-out from a page off the login host", "drovane://logout", false, "offHost", true,
                {QStringLiteral("Link of the app from a page off the login host: cancelled")});

        // From the desktop: asked first.
        QTest::newRow("desktop sign-in accepted")
            << "drovane://login?token=T0K&user=" + kUser << true << "desktop" << 1 << true << "T0K"
            << QStringList{"T0K"} << QStringList{"a@b.test|"} << QStringList{kWelcome} << none << none << 0
            << QStringList{kLoginLine, kAsking};
        // Taken is true even though the person says no: the call returns before the answer, so its
        // result cannot depend on it.
        QTest::newRow("desktop sign-in declined")
            << "drovane://login?token=T0K&user=" + kUser << true << "desktop" << 0 << true << old << none << none
            << none << none << none << 0
            << QStringList{kLoginLine, kAsking, QStringLiteral("Sign-in link from outside the app declined")};
        // The record is checked before the question, so nobody is asked about a link that could
        // not sign in anyway.
        QTest::newRow("desktop sign-in refused before asking")
            << "drovane://login?token=T0K&user=" + userItem("{}") << true << "desktop" << -1 << false << old << none
            << none << none << none << none << 0 << QStringList{kLoginLine, refused("the user record has no id")};

        // Sign-out, task links, others.
        QTest::newRow("sign-out") << QStringLiteral("drovane://logout") << false << "page" << -1 << true << QString()
                                  << none << none << none << none << closed << 1
                                  << QStringList{QStringLiteral("外链url:drovane://logout")};
        // A sign-out from the desktop is carried out without a question. The empty QString stands
        // for no stored token.
        QTest::newRow("sign-out from the desktop")
            << QStringLiteral("tovix://logout") << true << "desktop" << -1 << true << QString() << none << none
            << none << none << closed << 1 << QStringList{QStringLiteral("外链url:tovix://logout")};
        // All of these are taken and differ only in the event sent. The last argument is the log
        // text for links where masking changes it.
        const auto link = [&](const char *name, const char *text, const QStringList &events,
                              const char *logged = nullptr) {
            QTest::newRow(name) << QString::fromLatin1(text) << true << "desktop" << -1 << true << old << none << none
                                << none << events << none << 0
                                << QStringList{QStringLiteral("外链url:") + QLatin1String(logged ? logged : text)};
        };
        link("task link without query", "drovane://tasks", {});
        link("task link", "drovane://tasks?id=42", {"go_to_tasks:42"});
        // Without a value no event is sent, whereas the next row's "id=" sends one with an empty
        // id.
        link("task link, id without value", "drovane://tasks?id", {});
        link("task link, empty id", "drovane://tasks?id=", {"go_to_tasks:"});
        // Masking goes by the item's name, not by the kind of link: the token is cut from a task
        // link too, and the event carries just the id.
        link("task link with a token", "drovane://tasks?id=42&token=SECRET", {"go_to_tasks:42"}, "drovane://tasks?id=42&token=");
        // Unlike a task link, an emoji link sends its event even without a query, and the event
        // carries all the query items instead of a single id.
        link("emoji link without query", "drovane://emojitasks", {"go_to_emoji_tasks:(none)"});
        link("emoji link", "drovane://emojitasks?id=7&x=1", {"go_to_emoji_tasks:id=7&x=1"});
        link("emoji link, item without value", "tovix://emojitasks?flag", {"go_to_emoji_tasks:flag(no value)"});
        // Nothing follows the scheme, so there is no host to choose an action by.
        ignored("no host", "drovane:", false, "direct", false,
                {QStringLiteral("Unknown URL, we can't handle this one!")});
        // %zz is no valid escape, so the text does not parse and the log line does not quote it.
        ignored("broken escape", "drovane://tasks?id=%zz", true, "desktop", false, {QStringLiteral("Invalid URL")});
        // An unknown host is logged in its masked form but not taken, and nothing changes.
        ignored("other host", "drovane://elsewhere?token=x", false, "direct", false,
                {QStringLiteral("外链url:drovane://elsewhere?token=")});
        ignored("scheme not accepted", "file:///etc/passwd", true, "direct", false, {});
        ignored("over-long", "drovane://tasks?id=" + QString(URLHandler::maxURLLength, QLatin1Char('a')), true,
                "desktop", false, {QStringLiteral("URL dropped: longer than 16384 characters")});

        // Invitation links of the login site.
        QTest::newRow("invitation") << QStringLiteral("https://127.0.0.1/?code=AB12") << true << "page" << -1 << false
                                    << old << none << none << QStringList{kWelcome} << none << none << 0
                                    << QStringList{QStringLiteral("外链url:https://127.0.0.1/?code=AB12")};
        // The invitation above shows the welcome toast and still answers false, so the login
        // site's page goes on loading. Without a value for the code there is no toast.
        ignored("invitation without value", "https://127.0.0.1/?code", true, "page", false,
                {QStringLiteral("外链url:https://127.0.0.1/?code")});
        ignored("invitation elsewhere", "https://other.test/?code=AB12", true, "page", false,
                {QStringLiteral("外链url:https://other.test/?code=AB12")});
        // With the custom schemes alone the page has no handler for "https", so the link is not
        // even logged.
        ignored("invitation in a page with custom schemes", "https://127.0.0.1/?code=AB12", false, "page", false, {});
    }
    void urlTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, httpsToo);
        QFETCH(QString, route);
        QFETCH(int, answer);
        QFETCH(bool, taken);
        QFETCH(QString, token);
        QFETCH(QStringList, cookies);
        QFETCH(QStringList, createUser);
        QFETCH(QStringList, toasts);
        QFETCH(QStringList, events);
        QFETCH(QStringList, sheets);
        QFETCH(int, signOuts);
        QFETCH(QStringList, log);

        FakeAccountServices services;
        URLHandler handler(services);
        AccountLogCapture capture;
        // The checks after this line run without returning to the event loop, so they see just
        // what the call itself did; the fake's delayed reply has not come in yet.
        QCOMPARE(deliver(handler, text, httpsToo ? accepted() : custom(), route), taken);
        if (answer >= 0) {
            QCOMPARE(services.record->asked, QStringList{QStringLiteral("a@b.test")});
            // Nothing changes while the question is open.
            QCOMPARE(services.record->token, QStringLiteral("OLD-TOKEN"));
            QVERIFY(services.record->toasts.isEmpty());
            QCOMPARE(services.pendingAnswers.size(), 1);
            // Plays the person's answer by calling the stored callback. It is taken off the list
            // first, so it can be called once only.
            services.pendingAnswers.takeFirst()(answer == 1);
        } else {
            // Rows with -1 must not have asked at all; a question raised by mistake fails here.
            QVERIFY(services.record->asked.isEmpty());
        }
        // The fake holds no token after a sign-out, which is compared as the empty string those
        // rows expect.
        QCOMPARE(services.record->token.value_or(QString()), token);
        QCOMPARE(services.record->cookies, cookies);
        QCOMPARE(services.record->createUser, createUser);
        QCOMPARE(services.record->toasts, toasts);
        QCOMPARE(services.record->events, events);
        QCOMPARE(services.sheetCalls(), sheets);
        QCOMPARE(services.record->signOuts, signOuts);
        // The whole list is compared, so an unexpected extra line fails as much as a missing one.
        QCOMPARE(capture.lines(), log);
        // The token's value never reaches the log.
        for (const QString &line : capture.everything()) {
            QVERIFY2(!line.contains(QLatin1String("T0K")) && !line.contains(QLatin1String("S3CRET"))
                         && !line.contains(QLatin1String("SECRET")) && !line.contains(QLatin1String("FIRST")),
                     qPrintable(line));
            // The e-mail address is kept out of the log as well, including for links that were
            // refused.
            QVERIFY2(!line.contains(QLatin1String("a@b.test")), qPrintable(line));
        }
    }

    // After "/createUser": the user stored, the refresh awaited, both sheets closed, and the
    // greeting half a second later; no user made: nothing of that.
    void signInTask_data()
    {
        QTest::addColumn<int>("reply"); // 0 none, 1 no data, 2 data without success, 3 data with success
        QTest::addColumn<QString>("greeting");
        QTest::newRow("success") << 3 << URLHandler::hiGreeting();
        QTest::newRow("data without success") << 2 << QStringLiteral("😊 登录成功");
        QTest::newRow("no data") << 1 << QString();
        QTest::newRow("request failed") << 0 << QString();
    }
    void signInTask()
    {
        QFETCH(int, reply);
        QFETCH(QString, greeting);
        FakeAccountServices services;
        // Cuts the fake's reply down step by step: no reply, a reply without data, or data with
        // the success flag false for 2 and true for 3.
        if (reply == 0)
            services.reply.reset();
        else if (reply == 1)
            services.reply->data.reset();
        else
            services.reply->success = reply == 3;
        URLHandler handler(services);
        QSignalSpy finished(&handler, &URLHandler::signInFinished);
        const QString text = "drovane://login?token=T0K&user=" + userItem(R"({"user_id":"u1","email":"a@b.test","verified":true})");
        QVERIFY(handler.handleURL(text, custom()));
        QVERIFY(finished.wait(5000));
        // Data in the reply is what counts as signed in; the success flag only chooses the
        // greeting.
        QCOMPARE(finished.at(0).at(0).toBool(), reply >= 2);
        const auto &r = *services.record;
        if (reply < 2) {
            QVERIFY(r.saved.isEmpty());
            QVERIFY(services.sheetCalls().isEmpty());
            // Waits past the greeting delay, to show that no greeting comes later either.
            QTest::qWait(int(URLHandler::greetingDelay.count()) + 200);
            QCOMPARE(r.toasts, QStringList{kWelcome});
            QCOMPARE(r.token, QStringLiteral("T0K")); // the service client has told what went wrong
            return;
        }
        QCOMPARE(r.saved.size(), 1);
        // The stored user has two halves: one from the service's reply ("svc-user"), the other
        // from the record in the link ("u1", verified).
        QCOMPARE(r.saved.first()->velnoriaUser().UserID, QStringLiteral("svc-user"));
        QCOMPARE(r.saved.first()->hankoUser().userID, QStringLiteral("u1"));
        QCOMPARE(r.saved.first()->hankoUser().verified, true);
        // Steps before the save are cut off. The sheets must not close until the refresh has
        // ended, or the window would come into view with the old user's data.
        QCOMPARE(r.sequence.mid(r.sequence.indexOf(QStringLiteral("save"))),
                 (QStringList{"save", "refresh", "refreshed", "login:0", "profile:0"}));
        QElapsedTimer sinceClosed;
        sinceClosed.start();
        QTRY_COMPARE_WITH_TIMEOUT(r.toasts.size(), 2, 5000);
        // The timer starts slightly after the sheets have closed, so it can read a little less
        // than the full delay; 5 ms are allowed for that.
        QVERIFY2(sinceClosed.elapsed() >= URLHandler::greetingDelay.count() - 5, qPrintable(QString::number(sinceClosed.elapsed())));
        QCOMPARE(r.toasts, (QStringList{kWelcome, greeting}));
        // UTF-8 lengths: "😊 登录成功" is 4 + 1 + 4 × 3 = 17 bytes. The greeting for a success reply
        // must have 27.
        QCOMPARE(greeting.toUtf8().size(), reply == 3 ? 27 : 17);
    }

    // Two sign-in links in a row: the token of the later one is kept, and so is its user, even when
    // the earlier one's reply comes last. A sign-out while the reply is out stores nobody.
    void laterSignInWins()
    {
        FakeAccountServices services;
        URLHandler handler(services);
        QSignalSpy finished(&handler, &URLHandler::signInFinished);
        // The earlier link's reply takes 300 ms and the later one's 10 ms, so the replies come in
        // the opposite order to the links.
        services.createDelay = std::chrono::milliseconds(300);
        QVERIFY(handler.handleURL("drovane://login?token=EARLY&user=" + kUser, custom()));
        services.createDelay = std::chrono::milliseconds(10);
        services.reply->data->UserID = QStringLiteral("later-user");
        QVERIFY(handler.handleURL("drovane://login?token=LATER&user=" + userItem(R"({"user_id":"u2","email":"b@b.test"})"),
                                  custom()));
        // Both tasks must end, the overtaken one included, before the saved users are counted;
        // otherwise a late save would be missed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 5000);
        QCOMPARE(services.record->token, QStringLiteral("LATER"));
        // One save for two sign-ins: the reply that came last belonged to the earlier link and
        // stored nobody.
        QCOMPARE(services.record->saved.size(), 1);
        QCOMPARE(services.record->saved.first()->velnoriaUser().UserID, QStringLiteral("later-user"));

        FakeAccountServices signingOut;
        URLHandler second(signingOut);
        QSignalSpy ended(&second, &URLHandler::signInFinished);
        // Leaves the reply out long enough for the sign-out below to come first.
        signingOut.createDelay = std::chrono::milliseconds(100);
        QVERIFY(second.handleURL("drovane://login?token=T0K&user=" + kUser, custom()));
        QVERIFY(second.handleURL(QStringLiteral("drovane://logout"), custom()));
        QVERIFY(ended.wait(5000));
        // The reply does carry data, but the sign-out has overtaken it, so the task still
        // announces its end, with false.
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        QVERIFY(signingOut.record->saved.isEmpty());
        QCOMPARE(signingOut.record->token, std::nullopt);
    }

    // One question at a time: a sign-in link from the desktop while one is asked is dropped, so the
    // dialog a person reads is the one they answer.
    void oneQuestionAtATime()
    {
        FakeAccountServices services;
        URLHandler handler(services);
        AccountLogCapture capture;
        const QString link = "drovane://login?token=T0K&user=" + kUser;
        QVERIFY(handler.handleURL(link, custom(), URLHandler::Source::desktop));
        // A dropped link still answers true, so the result does not tell a caller whether a
        // question was shown.
        QVERIFY(handler.handleURL("drovane://login?token=OTHER&user=" + userItem(R"({"user_id":"x","email":"x@evil.test"})"),
                                  custom(), URLHandler::Source::desktop));
        QCOMPARE(services.record->asked, QStringList{QStringLiteral("a@b.test")});
        QVERIFY(capture.lines().contains(
            QStringLiteral("Sign-in link from outside the app dropped: another one is waiting for an answer")));
        services.pendingAnswers.takeFirst()(true);
        // The yes applies to the link that was shown, not to the OTHER token that arrived while
        // the question was open.
        QCOMPARE(services.record->token, QStringLiteral("T0K"));
        // Answered: the next one is asked again.
        QVERIFY(handler.handleURL(link, custom(), URLHandler::Source::desktop));
        // The answer frees the place for a new question. This second one is left unanswered.
        QCOMPARE(services.record->asked.size(), 2);
    }

    // The user record is a debug line, off unless asked for; the token is never in it.
    void userRecordLine()
    {
        const QString text = "drovane://login?token=T0K&user=" + kUser;
        const QString line = QStringLiteral(R"(外链user:{"user_id":"u1","email":"a@b.test"})");
        {
            // The first run uses the default logging rules, in a block of its own so that its
            // capture ends before the second run begins.
            FakeAccountServices services;
            URLHandler handler(services);
            AccountLogCapture capture;
            QVERIFY(handler.handleURL(text, custom()));
            QVERIFY(!capture.everything().contains(line));
        }
        // Filter rules hold for the whole process. They are cleared again before the comparison
        // below, which leaves the function when it fails.
        QLoggingCategory::setFilterRules(QStringLiteral("tovix.account.user.debug=true"));
        FakeAccountServices services;
        URLHandler handler(services);
        AccountLogCapture capture;
        QVERIFY(handler.handleURL(text, custom()));
        QLoggingCategory::setFilterRules(QString());
        // The record follows the masked link as a line of its own, in decoded form and without the
        // token.
        QCOMPARE(capture.lines(), (QStringList{kLoginLine, line}));
    }

    void logText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        // Text without a query comes back unchanged.
        QTest::newRow("no query") << "drovane://tasks" << "drovane://tasks";
        QTest::newRow("token and user") << "drovane://login?token=SECRET&user=%7B%7D&inviter=u"
                                        << "drovane://login?token=&user=&inviter=u";
        QTest::newRow("escaped name") << "drovane://login?tok%65n=SECRET" << "drovane://login?tok%65n=";
        // Each token is blanked where it stands, and the items between keep their order and
        // values.
        QTest::newRow("twice") << "drovane://x?token=ONE&a=1&token=TWO" << "drovane://x?token=&a=1&token=";
        QTest::newRow("no value") << "drovane://x?token" << "drovane://x?token=";
        // The cut ends at the "#", so the fragment after the value survives.
        QTest::newRow("fragment kept") << "drovane://x?token=SECRET#top" << "drovane://x?token=#top";
        // The decoded name has to match as a whole: "tokens" and "my_token" merely contain the
        // word and keep their values.
        QTest::newRow("other names") << "drovane://x?tokens=1&my_token=2" << "drovane://x?tokens=1&my_token=2";
    }
    void logText()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(URLHandler::logText(text), logged);
    }

    void schemeHandlers()
    {
        FakeAccountServices services;
        URLHandler handler(services);
        const auto page = [] { return QUrl(QStringLiteral("http://127.0.0.1/")); };
        const WebSchemeHandlers handlers = handler.schemeHandlers({"drovane", "drovane", "tovix"}, page);
        // Handlers are keyed by scheme, so the repeated "drovane" falls together: three names in,
        // two entries out.
        QCOMPARE(handlers.size(), 2);
        QVERIFY(handlers.contains(QStringLiteral("drovane")) && handlers.contains(QStringLiteral("tovix")));
        QVERIFY(handler.schemeHandlers({}, page).isEmpty());
        // Each entry asks with the very list it was made from: "https" is not in it.
        const WebSchemeHandlers customOnly = handler.schemeHandlers(custom(), page);
        // The entry for "tovix" is given a "drovane" link on purpose: it accepts any scheme in the
        // list, not just its own key.
        QVERIFY(customOnly.value(QStringLiteral("tovix"))(QUrl(QStringLiteral("drovane://tasks?id=1"))));
        QCOMPARE(services.record->events, QStringList{QStringLiteral("go_to_tasks:1")});
        // On the login host this would be an invitation with a welcome toast, but "https" was not
        // in the list, so it is turned down.
        QVERIFY(!customOnly.value(QStringLiteral("tovix"))(QUrl(QStringLiteral("https://127.0.0.1/?code=x"))));
        QCOMPARE(services.record->toasts, QStringList());
    }

    void filtersAndSchemes()
    {
        FakeAccountServices services;
        URLHandler handler(services);
        // The custom schemes come from the setting made in initTestCase, with "https" added at the
        // end.
        QCOMPARE(handler.acceptedSchemes(), (QStringList{"drovane", "tovix", "https"}));
        QStringList asked;
        // Lets everything through and notes the hosts, which shows that the filters are consulted
        // for both links.
        handler.urlFilters.push_back([&asked](const QUrl &url) {
            asked << url.host();
            return true;
        });
        // One filter saying false is enough to stop a link, although the filter before it said
        // true.
        handler.urlFilters.push_back([](const QUrl &url) { return url.host() != u"tasks"; });
        AccountLogCapture capture;
        QVERIFY(!handler.handleURL(QStringLiteral("drovane://tasks?id=1"), custom()));
        // The filters come before the logging: a stopped link leaves neither a log line nor an
        // event.
        QVERIFY(capture.lines().isEmpty());
        QVERIFY(services.record->events.isEmpty());
        QVERIFY(handler.handleURL(QStringLiteral("drovane://emojitasks"), custom()));
        QCOMPARE(asked, (QStringList{"tasks", "emojitasks"}));
    }
};

QTEST_MAIN(tst_URLHandler)
#include "tst_URLHandler.moc"
