/*
 * Runs the local service as a separate process and checks its HTTP behaviour from outside:
 * accounts, sign-in, pictures, tasks, templates, error replies, the request log, the fault
 * switches and the command line. Most tests talk to one shared process through one ServiceClient,
 * so what a test creates there stays for the tests after it. Fault switches are set over a debug
 * address and put back after each test. Tests that need other arguments or end the process start
 * one of their own.
 */
#include "ServiceClient.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <csignal>

namespace {

// Belongs to the user u_ann and shows what a second account can see and do.
const QByteArray annToken = "tovix-ann-token";
// Refused as expired even while the expireTokens switch is off.
const QByteArray expiredToken = "tovix-expired-token";

// Polls until the check holds or the time is up.
template <typename Check>
bool eventually(Check check, int timeoutMs = 8000)
{
    // The check runs before the clock is read, so it is tried at least once. Waiting through qWait
    // keeps this process's own events running between two tries.
    QElapsedTimer timer;
    timer.start();
    while (!check()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(40);
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a name ending in _data
// supplies the rows for the slot of the same name. Since the service keeps its state, counts are
// compared with a value read earlier or the test removes what it added.
class tst_LocalService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void accountCalls();
    void duplicateEventConflicts();
    void signInThroughLoginPage();
    void invitationAndProfilePages();
    void helpAndPolicyPages();
    void uploadServesVariants_data();
    void uploadServesVariants();
    void userPicturesRegisterListDelete();
    void faceSwapTaskReachesSuccess();
    void faceSwapTaskWithUnknownPicturesFails();
    void emojiTaskLifecycle();
    void publicEmoji();
    void templatesAndCategories();
    void authFailures_data();
    void authFailures();
    void usersSeeOnlyTheirOwnTasks();
    void badRequests_data();
    void badRequests();
    void rawBadRequestsKeepServing();
    void requestsAreRecordedWithoutSecrets();
    void latencySwitch();
    void errorShareSwitch();
    void seededShareSwitch();
    void dropSwitch();
    void expiredTokenSwitch();
    void slowUploadSwitch();
    void commandLineSwitches();
    void badCommandLineIsRefused();
    void stopsCleanlyOnSignal_data();
    void stopsCleanlyOnSignal();

private:
    quint16 port() const { return quint16(m_service.url("/").port()); }
    void setFaults(const QJsonObject& faults);
    QString seededTemplateUrl(const QString& category);

    // The short task delays keep waiting tests quick. The two size limits belong to rows of
    // badRequests_data: a JSON body of over 70000 bytes exceeds 65536, and an upload of 2100000
    // bytes exceeds 2000000.
    LocalServiceProcess m_service{{"--task-delay", "300", "--emoji-delay", "300", "--max-upload-bytes",
                                   "2000000", "--max-body-bytes", "65536", "--quiet"}};
    // Keeps a pointer to m_service, so it is declared after it and destroyed before it.
    std::unique_ptr<ServiceClient> m_client;
};

// A failure in this slot makes Qt Test skip all the test functions, so they can rely on a running
// service and a client.
void tst_LocalService::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(port() > 0);
    m_client = std::make_unique<ServiceClient>(&m_service);
}

// Runs after each test and each data row, also after a failed one, so that no fault reaches the
// next. A switch that a test sets must be listed here with its resting value; the two delays
// repeat the command line of m_service.
void tst_LocalService::cleanup()
{
    setFaults({{"latencyMs", 0}, {"errorRate", 0}, {"dropRate", 0}, {"faultPaths", QJsonArray()},
               {"expireTokens", false}, {"expiredStatus", 401}, {"uploadBytesPerSecond", 0},
               {"taskDelayMs", 300}, {"emojiDelayMs", 300}, {"faultSeed", 0}});
}

// Changes only the switches named in the object, and the others keep their values;
// expiredTokenSwitch depends on that. The debug address needs no bearer token, because the client
// adds the debug secret to such paths by itself. A failed comparison returns from here only, and
// the calling test goes on with the old switches.
void tst_LocalService::setFaults(const QJsonObject& faults)
{
    const Answer answer = m_client->post("/__debug/faults", faults, QByteArray());
    QCOMPARE(answer.status, 200);
}

// Gives the picture address of the first template in a category, or an empty string when the list
// is empty. The name is percent-encoded because category names hold Chinese characters, spaces and
// "&".
QString tst_LocalService::seededTemplateUrl(const QString& category)
{
    const Answer answer = m_client->get("/getJINListByCategory?jin_cat_name="
                                        + QString::fromLatin1(QUrl::toPercentEncoding(category)));
    return answer.data().toArray().first().toObject().value("image_url").toString();
}

// Walks the development user through the account calls and leaves it renamed to "Dev" with an
// avatar. The calls build on each other, so their order matters.
void tst_LocalService::accountCalls()
{
    const Answer user = m_client->get("/user");
    QCOMPARE(user.status, 200);
    QCOMPARE(user.json.value("success").toBool(), true);
    const QJsonObject data = user.data().toObject();
    QCOMPARE(data.value("UserID").toString(), QString("u_dev"));
    QCOMPARE(data.value("Email").toString(), QString("dev@tovix.test"));
    QCOMPARE(data.value("code").toString(), QString("TOVIXDEV"));
    // Only the type is checked, since events add to the balance.
    QVERIFY(data.value("Tokens").isDouble());
    // The two times have different forms: "updated" has a space and no zone, "created" has a T,
    // milliseconds and a Z. In the second pattern the quotes make T and Z literal letters.
    QVERIFY(QDateTime::fromString(data.value("updated").toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    QVERIFY(QDateTime::fromString(data.value("created").toString(), "yyyy-MM-dd'T'HH:mm:ss.zzz'Z'").isValid());
    // Two separate Set-Cookie headers, taken apart again by ServiceClient::finish.
    QCOMPARE(user.setCookies.size(), 2);
    QVERIFY(user.setCookies[0].startsWith("tvx_sid="));
    QVERIFY(user.setCookies[1].startsWith("tvx_region=local;"));

    const Answer settings = m_client->get("/extraSettings");
    QCOMPARE(settings.status, 200);
    const QJsonObject extra = settings.data().toObject();
    // An exact count, so a setting that is added or dropped shows up here.
    QCOMPARE(extra.size(), 16);
    QCOMPARE(extra.value("prompt_35_16").toDouble(), 1.5);
    QCOMPARE(extra.value("limit_token_4_32").toInt(), 32768);
    QVERIFY(extra.value("blacklist").isArray());

    // The dev user exists already: the service answers with the user and success false.
    const Answer existing = m_client->post("/createUser", {{"email", "dev@tovix.test"}, {"invites", 0}, {"tokens", 0}});
    QCOMPARE(existing.status, 200);
    QCOMPARE(existing.json.value("success").toBool(), false);
    QCOMPARE(existing.data().toObject().value("UserID").toString(), QString("u_dev"));
    // The address has to be the one that belongs to the token; another one is refused.
    const Answer otherEmail = m_client->post("/createUser", {{"email", "someone@else.test"}});
    QCOMPARE(otherEmail.status, 403);

    const Answer invite = m_client->post("/createInvite", {{"inviter_id", "u_dev"}});
    QCOMPARE(invite.status, 200);
    QCOMPARE(invite.data().toString(), m_service.originText() + "/?code=TOVIXDEV");
    // An invitation can be made only in the name of the token's own user.
    QCOMPARE(m_client->post("/createInvite", {{"inviter_id", "u_ann"}}).status, 403);

    const Answer renamed = m_client->post("/updateUserInfo", {{"name", "Dev Two"}});
    QCOMPARE(renamed.status, 200);
    QCOMPARE(renamed.data().toObject().value("UserName").toString(), QString("Dev Two"));
    // The field is left out while the user has no avatar. This holds only until the next call sets
    // one.
    QVERIFY(!renamed.data().toObject().contains("Avatar"));
    const QString avatar = m_service.originText() + "/images/abc/public";
    const Answer withAvatar = m_client->post("/updateUserInfo", {{"name", "Dev"}, {"avatar", avatar}});
    QCOMPARE(withAvatar.data().toObject().value("Avatar").toString(), avatar);
    QCOMPARE(m_client->get("/user").data().toObject().value("UserName").toString(), QString("Dev"));
}

// An event name counts once per user. The second call is answered with 200 and an error text, and
// the balance stays: from 100 it goes to 105 with the first call and is still 105 after the
// second. The service remembers the event, so no earlier test may use the same name for this user.
void tst_LocalService::duplicateEventConflicts()
{
    const qint64 before = m_client->get("/user").data().toObject().value("Tokens").toInteger();
    const Answer first = m_client->post("/createEvent", {{"event", "first-review"}, {"tks", 5}});
    QCOMPARE(first.status, 200);
    QCOMPARE(first.data().toObject().value("Tokens").toInteger(), before + 5);
    const Answer again = m_client->post("/createEvent", {{"event", "first-review"}, {"tks", 5}});
    QCOMPARE(again.status, 200);
    QVERIFY(again.errorText().contains("Conflict detected"));
    QVERIFY(again.errorText().contains("EXTRA.EventName"));
    QCOMPARE(m_client->get("/user").data().toObject().value("Tokens").toInteger(), before + 5);
}

// Follows a new user from the login form to the service account: the form gives a token and a
// login user, /createUser makes the service user from them, and the inviter's count goes up.
void tst_LocalService::signInThroughLoginPage()
{
    const qint64 invitationsBefore = m_client->get("/user").data().toObject().value("Invitations").toInteger();
    // %2B stands for the plus sign, because a bare "+" in a form body means a space. The token is
    // null, as somebody who signs in has none yet.
    const Answer login = m_client->send("POST", "/login", "email=new%2Buser%40example.test&code=TOVIXDEV",
                                        QByteArray(), "application/x-www-form-urlencoded");
    QCOMPARE(login.status, 303);
    // The result travels in the redirect address itself, under the app's own scheme, so it is read
    // from Location and never opened.
    const QUrl callback(QString::fromLatin1(login.location));
    QCOMPARE(callback.scheme(), QString("drovane"));
    QCOMPARE(callback.host(), QString("login"));
    const QUrlQuery query(callback);
    const QString token = query.queryItemValue("token", QUrl::FullyDecoded);
    // The "user" item is a JSON text inside a query string. It must be fully decoded before
    // parsing, or escapes left in it could spoil the JSON.
    const QJsonObject authUser =
        QJsonDocument::fromJson(query.queryItemValue("user", QUrl::FullyDecoded).toUtf8()).object();
    QVERIFY(!token.isEmpty());
    QCOMPARE(authUser.value("email").toString(), QString("new+user@example.test"));
    QVERIFY(!authUser.value("user_id").toString().isEmpty());
    QCOMPARE(authUser.value("id"), authUser.value("user_id"));
    QVERIFY(!authUser.value("email_id").toString().isEmpty());
    QCOMPARE(query.queryItemValue("inviter"), QString("u_dev"));
    // The same token is also set as a cookie, which is what the profile page reads.
    QVERIFY(login.setCookies.value(0).startsWith("hanko=" + token.toUtf8() + "; Path=/; HttpOnly"));

    // Until the app creates the service user, the token knows only the login user.
    QCOMPARE(m_client->get("/user", token.toUtf8()).status, 404);
    const Answer created = m_client->post("/createUser", {{"email", "new+user@example.test"}, {"invites", 0},
                                                          {"tokens", 0}, {"invite_id", "u_dev"}},
                                          token.toUtf8());
    QCOMPARE(created.status, 200);
    QCOMPARE(created.json.value("success").toBool(), true);
    QCOMPARE(created.data().toObject().value("UserID"), authUser.value("user_id"));
    QCOMPARE(m_client->get("/user", token.toUtf8()).data().toObject().value("Email").toString(),
             QString("new+user@example.test"));
    // Only the invite_id given to /createUser can account for this step; the count was read before
    // the sign-in.
    QCOMPARE(m_client->get("/user").data().toObject().value("Invitations").toInteger(), invitationsBefore + 1);

    // Signing in again finds the same user.
    const Answer again = m_client->send("POST", "/login", "email=NEW%2Buser%40example.test",
                                        QByteArray(), "application/x-www-form-urlencoded");
    const QJsonObject againUser = QJsonDocument::fromJson(
        QUrlQuery(QUrl(QString::fromLatin1(again.location))).queryItemValue("user", QUrl::FullyDecoded).toUtf8()).object();
    // The address was written with capitals this time, so the match does not depend on case.
    QCOMPARE(againUser.value("user_id"), authUser.value("user_id"));
    // This sign-in carried no invitation code, hence there is no inviter to report.
    QVERIFY(!QUrlQuery(QUrl(QString::fromLatin1(again.location))).hasQueryItem("inviter"));

    const Answer badEmail = m_client->send("POST", "/login", "email=not-an-address", QByteArray(),
                                           "application/x-www-form-urlencoded");
    // The error page brings the form again, so the user can correct the address.
    QCOMPARE(badEmail.status, 400);
    QVERIFY(badEmail.body.contains("<form"));
}

// Asks for the pages as a browser would, without a bearer token. The login page takes over an
// invitation code, the profile page knows its user by cookie, and signing out redirects into the
// app.
void tst_LocalService::invitationAndProfilePages()
{
    const Answer login = m_client->get("/", QByteArray());
    QCOMPARE(login.status, 200);
    QVERIFY(login.contentType.startsWith("text/html"));
    QVERIFY(login.body.contains("<form method=\"post\" action=\"/login\">"));
    QVERIFY(login.body.contains("name=\"email\""));
    // The login page has to work as plain HTML.
    QVERIFY(!login.body.contains("<script"));

    const Answer invited = m_client->get("/?code=TOVIXDEV", QByteArray());
    QCOMPARE(invited.status, 200);
    // The code from the address is placed in the form, so that it is sent on to /login together
    // with the email.
    QVERIFY(invited.body.contains("name=\"code\" value=\"TOVIXDEV\""));
    // The search is case-sensitive, so the "DEV" in the code itself does not satisfy it.
    QVERIFY(invited.body.contains("Dev"));
    // Markup in a code is never echoed back.
    const Answer hostile = m_client->get("/?code=%3Cscript%3Ex%3C%2Fscript%3E", QByteArray());
    QVERIFY(!hostile.body.contains("<script>x"));

    QNetworkRequest profile = m_client->request("/profile", QByteArray());
    // The header is set by hand, which works because request() switches Qt's own cookie loading to
    // manual.
    profile.setRawHeader("Cookie", QByteArray("hanko=") + LocalServiceProcess::devToken);
    const Answer signedIn = ServiceClient::finish(m_client->manager().get(profile));
    QCOMPARE(signedIn.status, 200);
    QVERIFY(signedIn.body.contains("dev@tovix.test"));
    QVERIFY(signedIn.body.contains("/?code=TOVIXDEV"));
    QVERIFY(signedIn.body.contains("action=\"/logout\""));
    // Without the cookie the page is still served with 200, only without the user's data.
    const Answer anonymous = m_client->get("/profile", QByteArray());
    QCOMPARE(anonymous.status, 200);
    QVERIFY(!anonymous.body.contains("dev@tovix.test"));

    const Answer logout = m_client->send("POST", "/logout", {}, QByteArray(), "application/x-www-form-urlencoded");
    QCOMPARE(logout.status, 303);
    QCOMPARE(logout.location, QByteArray("drovane://logout"));
    // An empty value with Max-Age=0 makes the browser drop the session cookie.
    QVERIFY(logout.setCookies.value(0).startsWith("hanko=; Path=/; Max-Age=0"));
}

void tst_LocalService::helpAndPolicyPages()
{
    // These pages are open to everybody, so no token is sent.
    for (const char* path : {"/tovix/how-to-use.html", "/pages/Tovix-Privacy-Policy", "/pages/Tovix-usage"}) {
        const Answer page = m_client->get(QString::fromLatin1(path), QByteArray());
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(page.body.contains("<h1>"));
    }
    const Answer code = m_client->get("/tovix/tovix_qr_code.JPG", QByteArray());
    QCOMPARE(code.status, 200);
    QCOMPARE(code.contentType, QByteArray("image/jpeg"));
    // The content type alone would not show that the bytes really decode as a picture.
    QVERIFY(!code.image().isNull());
}

// The rows cover the three ways a variant size can come out: reduced for both smaller variants,
// reduced for the thumbnail only, and never reduced.
void tst_LocalService::uploadServesVariants_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("mimeType");
    QTest::newRow("png, larger than medium") << QByteArray("PNG") << QSize(900, 700) << QByteArray("image/png");
    QTest::newRow("jpeg, portrait") << QByteArray("JPEG") << QSize(300, 500) << QByteArray("image/jpeg");
    QTest::newRow("png, smaller than a thumbnail") << QByteArray("PNG") << QSize(120, 90) << QByteArray("image/png");
}

// Uploads one picture and fetches each of its variants, checking type and size. No variant may be
// larger than the picture that was sent.
void tst_LocalService::uploadServesVariants()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QByteArray, mimeType);
    const QByteArray bytes = pictureBytes(size.width(), size.height(), format.constData());
    const Answer upload = m_client->upload("u_dev", bytes);
    QCOMPARE(upload.status, 200);
    QCOMPARE(upload.json.value("success").toBool(), true);
    const QJsonObject result = upload.data().toObject().value("result").toObject();
    QCOMPARE(result.value("filename").toString(), QString("u_dev.png"));
    QCOMPARE(result.value("requireSignedURLs").toBool(), false);
    const QJsonArray variants = result.value("variants").toArray();
    QCOMPARE(variants.size(), 3);

    for (const QJsonValue& variant : variants) {
        const QString url = variant.toString();
        QVERIFY2(url.startsWith(m_service.originText() + "/images/" + result.value("id").toString() + "/"), qPrintable(url));
        // The variant is a full address, which the client uses unchanged. Pictures are readable
        // without a token.
        const Answer file = m_client->get(url, QByteArray());
        QCOMPARE(file.status, 200);
        // The client labels its upload image/png in every row, so for the JPEG row the type can
        // only come from the bytes.
        QCOMPARE(file.contentType, mimeType);
        const QImage image = file.image();
        QVERIFY(!image.isNull());
        const int edge = url.endsWith("/thumbnail") ? 200 : url.endsWith("/medium") ? 640 : 2048;
        // The box is the variant's edge, but at most the picture's longer side. For 900x700 this
        // gives 200x155, 640x497 and 900x700; for 300x500 it gives 120x200 and twice 300x500;
        // 120x90 stays as it is throughout.
        QCOMPARE(image.size(), size.scaled(qMin(edge, qMax(size.width(), size.height())),
                                           qMin(edge, qMax(size.width(), size.height())), Qt::KeepAspectRatio));
        if (url.endsWith("/public"))
            QCOMPARE(file.body, bytes); // the picture exactly as it was sent
    }
}

// Takes a picture through its life as an avatar: uploaded, registered under its address, listed
// and deleted.
void tst_LocalService::userPicturesRegisterListDelete()
{
    const Answer upload = m_client->upload("u_dev", pictureBytes(320, 320, "PNG"));
    const QString url = upload.data().toObject().value("result").toObject().value("variants").toArray().last().toString();
    const Answer registered = m_client->post("/uploadAvatarBody", {{"url", url}, {"type", "Avatar"}});
    QCOMPARE(registered.status, 200);
    const QString id = registered.data().toString();
    QVERIFY(!id.isEmpty());

    const Answer avatars = m_client->get("/avatarBodylist?limit=100&offset=0&type=Avatar");
    QCOMPARE(avatars.status, 200);
    // The list starts with the newest entry, so the one just registered comes first.
    const QJsonObject newest = avatars.data().toArray().first().toObject();
    QCOMPARE(newest.value("ID").toString(), id);
    QCOMPARE(newest.value("AType").toString(), QString("Avatar"));
    QCOMPARE(newest.value("ImageURL").toString(), url);
    QCOMPARE(newest.value("UserID").toString(), QString("u_dev"));
    const Answer bodies = m_client->get("/avatarBodylist?offset=0&type=Body");
    for (const QJsonValue& body : bodies.data().toArray())
        QCOMPARE(body.toObject().value("AType").toString(), QString("Body"));
    // The loop above would also pass on an empty list.
    QVERIFY(!bodies.data().toArray().isEmpty()); // the seeded body

    // The type must match as well as the id. The wrong type is answered with 404 and leaves the
    // entry in place, as the next call shows by deleting it.
    QCOMPARE(m_client->post("/deleteAvatarBody", {{"avatarID", id}, {"type", "Body"}}).status, 404);
    QCOMPARE(m_client->post("/deleteAvatarBody", {{"avatarID", id}, {"type", "Avatar"}}).status, 200);
    for (const QJsonValue& avatar : m_client->get("/avatarBodylist?type=Avatar").data().toArray())
        QVERIFY(avatar.toObject().value("ID").toString() != id);
}

// Submits a face swap, watches it change from processing to success and then looks at the composed
// picture itself.
void tst_LocalService::faceSwapTaskReachesSuccess()
{
    const Answer upload = m_client->upload("u_dev", pictureBytes(300, 300, "JPEG", QColor(230, 190, 160)));
    const QJsonArray variants = upload.data().toObject().value("result").toObject().value("variants").toArray();
    const QString source = variants.last().toString();
    const QString target = seededTemplateUrl("海滩");
    // Also stops the test here if the category gave no template, since the address would then be
    // empty.
    QVERIFY(target.endsWith("/public"));

    // Long enough for a loaded machine to ask once while the task still runs.
    setFaults({{"taskDelayMs", 2000}});
    // Started before the request goes out, so the measured time covers the whole task delay.
    QElapsedTimer sinceSubmit;
    sinceSubmit.start();
    const Answer added = m_client->post("/addTask", {{"source", source}, {"target", target}});
    QCOMPARE(added.status, 200);
    const QString id = added.data().toString();
    QVERIFY(!id.isEmpty());

    const QJsonObject first = m_client->get("/getTaskInfo?taskID=" + id).data().toObject();
    QCOMPARE(first.value("TaskStatus").toString(), QString("processing"));
    QCOMPARE(first.value("Source").toString(), source);
    QCOMPARE(first.value("TargetURL").toString(), target);
    // The field is missing until there is an output, rather than present and empty.
    QVERIFY(!first.contains("OutputURL"));

    QJsonObject task;
    // The lambda stores each answer in task, so after the wait it holds the one that ended the
    // polling.
    QVERIFY(eventually([&] {
        task = m_client->get("/getTaskInfo?taskID=" + id).data().toObject();
        return task.value("TaskStatus").toString() != QLatin1String("processing");
    }));
    QVERIFY(sinceSubmit.elapsed() >= 2000);
    QCOMPARE(task.value("TaskStatus").toString(), QString("success"));
    // Given in seconds: the delay of 2000 ms becomes 2.0.
    QCOMPARE(task.value("Duration").toDouble(), 2.0);
    const Answer output = m_client->get(task.value("OutputURL").toString(), QByteArray());
    QCOMPARE(output.status, 200);
    const QImage composed = output.image();
    const QImage templatePicture = m_client->get(target, QByteArray()).image();
    // The output fits a square of 768 and keeps the template's proportions. Unlike the upload
    // variants there is no cap, so a smaller template is enlarged: 300x400 would become 576x768.
    QCOMPARE(composed.size(), templatePicture.size().scaled(768, 768, Qt::KeepAspectRatio));
    // The portrait's colour shows in the badge, the template around it.
    const QColor badge = composed.pixelColor(composed.width() / 2, int(composed.height() * 0.27));
    // Red and green must both be above 215. The white ellipse in the middle of the uploaded
    // picture passes, while its fill of 230, 190, 160 fails on green.
    QVERIFY2(qAbs(badge.red() - 255) < 40 && qAbs(badge.green() - 255) < 40, qPrintable(badge.name()));

    const QJsonArray list = m_client->get("/tasks?limit=20&offset=0").data().toArray();
    // The newest task comes first, so this holds as long as nothing else is submitted in between.
    QCOMPARE(list.first().toObject().value("ID").toString(), id);
    QCOMPARE(m_client->get("/tasks?limit=1&offset=0").data().toArray().size(), 1);
}

// A well-formed address is accepted even when the service has no such picture. The failure shows
// only in the task, unlike text that is no address, which badRequests expects to be refused at
// once.
void tst_LocalService::faceSwapTaskWithUnknownPicturesFails()
{
    const Answer added = m_client->post("/addTask", {{"source", "https://img.example.test/i/a/public"},
                                                     {"target", seededTemplateUrl("城市夜景")}});
    QCOMPARE(added.status, 200);
    QJsonObject task;
    QVERIFY(eventually([&] {
        task = m_client->get("/getTaskInfo?taskID=" + added.data().toString()).data().toObject();
        return task.value("TaskStatus").toString() != QLatin1String("processing");
    }));
    QCOMPARE(task.value("TaskStatus").toString(), QString("fail"));
    QVERIFY(!task.contains("OutputURL"));
}

// Follows an emoji through its stages, checks the picture with and without background, deletes it,
// and then makes a second one fail on purpose.
void tst_LocalService::emojiTaskLifecycle()
{
    // Queued for the first second, then without its background until the third: each stage long
    // enough for a loaded machine to see it.
    setFaults({{"emojiDelayMs", 3000}});
    const Answer created = m_client->post("/createEmoji", {{"prompt", "  戴墨镜的柴犬  "}});
    QCOMPARE(created.status, 200);
    const QString id = created.data().toString();
    const QJsonObject queued = m_client->get("/emojiInfo?taskID=" + id).data().toObject();
    QCOMPARE(queued.value("TaskStatus").toString(), QString("InQueue"));
    // The spaces around the prompt are gone, those that might stand inside it are not at issue
    // here.
    QCOMPARE(queued.value("RawPrompt").toString(), QString("戴墨镜的柴犬"));

    QJsonObject task;
    QStringList seen;
    QVERIFY(eventually([&] {
        task = m_client->get("/emojiInfo?taskID=" + id).data().toObject();
        // Records a status only when it differs from the last one, so repeated polls collapse into
        // the list of stages. On the empty list value(-1) gives an empty string, and the first
        // status is added.
        if (seen.value(seen.size() - 1) != task.value("TaskStatus").toString())
            seen.append(task.value("TaskStatus").toString());
        return task.value("TaskStatus").toString() == QLatin1String("Done");
    }));
    // Each stage must have been seen at least once and in this order, which is why the delay was
    // raised above.
    QCOMPARE(seen, (QStringList{"InQueue", "RemovingBKG", "Done"}));

    const QImage withBackground = m_client->get(task.value("OutputURL").toString(), QByteArray()).image();
    const QImage transparent = m_client->get(task.value("OutputNoBkgURL").toString(), QByteArray()).image();
    QVERIFY(!withBackground.isNull() && !transparent.isNull());
    QVERIFY(transparent.hasAlphaChannel());
    // The corner is fully transparent while the centre, checked below, is opaque: the background
    // was removed and the emoji kept.
    QCOMPARE(qAlpha(transparent.pixel(4, 4)), 0);
    QVERIFY(qAlpha(withBackground.pixel(40, 40)) == 255);
    QVERIFY(qAlpha(transparent.pixel(transparent.width() / 2, transparent.height() / 2)) == 255);

    QCOMPARE(m_client->get("/emojiList?limit=5&offset=0").data().toArray().first().toObject().value("ID").toString(), id);
    QCOMPARE(m_client->post("/deleteEmoji", {{"id", id}}).status, 200);
    QCOMPARE(m_client->get("/emojiInfo?taskID=" + id).status, 404);
    // The first deletion removed it, so the same call now finds nothing.
    QCOMPARE(m_client->post("/deleteEmoji", {{"id", id}}).status, 404);

    // The marker "[fail]" in the prompt makes the service fail the task, which gives this path a
    // fixed trigger.
    const QString failing = m_client->post("/createEmoji", {{"prompt", "please [fail] this"}}).data().toString();
    QVERIFY(eventually([&] {
        task = m_client->get("/emojiInfo?taskID=" + failing).data().toObject();
        return task.value("TaskStatus").toString() == QLatin1String("Failed");
    }));
    QVERIFY(!task.value("EmojiError").toString().isEmpty());
}

// Reads the seeded public emoji page by page and opens one of them through the ordinary call.
void tst_LocalService::publicEmoji()
{
    const Answer page = m_client->get("/publicEmojis?limit=4&offset=0");
    QCOMPARE(page.status, 200);
    const QJsonArray list = page.data().toArray();
    QCOMPARE(list.size(), 4);
    for (const QJsonValue& value : list) {
        const QJsonObject emoji = value.toObject();
        QCOMPARE(emoji.value("TaskStatus").toString(), QString("Done"));
        QVERIFY(emoji.value("OutputNoBkgURL").toString().endsWith("/public"));
    }
    // The second page holds the rest: 4 and 2 make six public emoji in the seed.
    QCOMPARE(m_client->get("/publicEmojis?limit=4&offset=4").data().toArray().size(), 2);
    const QString id = list.first().toObject().value("ID").toString();
    QCOMPARE(m_client->get("/emojiInfo?taskID=" + id).data().toObject().value("ID").toString(), id);
}

// Lists the seeded templates, then adds a category with one template and removes both again, so
// the seed is unchanged at the end.
void tst_LocalService::templatesAndCategories()
{
    const QJsonArray categories = m_client->get("/getAllCategories").data().toArray();
    QCOMPARE(categories.size(), 3);
    QCOMPARE(categories.first().toObject().value("CatName").toString(), QString("海滩"));
    // The escapes spell the same name as the first category above, in UTF-8.
    QCOMPARE(m_client->get("/getJINListByCategory?jin_cat_name=%E6%B5%B7%E6%BB%A9").data().toArray().size(), 2);
    // "&" and "+" inside a name arrive percent-encoded and are taken literally.
    const QJsonArray space = m_client->get("/getJINListByCategory?jin_cat_name=Sci-Fi%20%26%20Space%2B&limit=20&offset=1")
                                 .data().toArray();
    // With offset 1 two entries are left, so the category holds three.
    QCOMPARE(space.size(), 2);
    QCOMPARE(space.first().toObject().value("category_name").toString(), QString("Sci-Fi & Space+"));
    // An unknown category gives an empty list and not a 404.
    QCOMPARE(m_client->get("/getJINListByCategory?jin_cat_name=nothing").data().toArray().size(), 0);

    const Answer category = m_client->post("/uploadNewCategory", {{"jin_cat_name", "我的分类"}});
    QCOMPARE(category.status, 200);
    // Category names are unique, and a second one is a conflict.
    QCOMPARE(m_client->post("/uploadNewCategory", {{"jin_cat_name", "我的分类"}}).status, 409);
    const QString imageUrl = seededTemplateUrl("城市夜景");
    // Reuses the picture address of a seeded template, so that address now belongs to two
    // templates.
    const Answer added = m_client->post("/uploadNewJIN", {{"jin_cat_name", "我的分类"}, {"imageUrl", imageUrl}});
    QCOMPARE(added.status, 200);
    const QJsonArray mine = m_client->get("/getJINListByCategory?jin_cat_name=%E6%88%91%E7%9A%84%E5%88%86%E7%B1%BB").data().toArray();
    QCOMPARE(mine.size(), 1);
    QCOMPARE(mine.first().toObject().value("ID").toString(), added.data().toString());
    QCOMPARE(mine.first().toObject().value("category_id").toString(), category.data().toString());

    QCOMPARE(m_client->post("/deleteJIN", {}).status, 400);
    QCOMPARE(m_client->post("/deleteJIN", {{"url", imageUrl + "?nope"}}).status, 404);
    // Deleted by id, because the address would also fit the seeded template it was taken from.
    QCOMPARE(m_client->post("/deleteJIN", {{"id", added.data().toString()}}).status, 200);
    QCOMPARE(m_client->post("/deleteJINCategory", {{"name", "我的分类"}}).status, 200);
    // The category went with the call by name, so its id is unknown now.
    QCOMPARE(m_client->post("/deleteJINCategory", {{"id", category.data().toString()}}).status, 404);
    // Back to the count at the start.
    QCOMPARE(m_client->get("/getAllCategories").data().toArray().size(), 3);
}

// Three kinds of refusal are told apart by their text. A header without a usable bearer token
// counts as missing, a token the service does not know as unknown, and one it knows to be out of
// date as expired.
void tst_LocalService::authFailures_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization"); // null: no header
    QTest::addColumn<QString>("message");
    const QString missing = "Unauthorized: missing bearer token";
    const QString unknown = "Unauthorized: unknown token";
    const QString expired = "JWT is expired";
    QTest::newRow("no header") << QByteArray("GET") << "/user" << QByteArray() << missing;
    QTest::newRow("empty bearer") << QByteArray("GET") << "/tasks" << QByteArray("Bearer ") << missing;
    QTest::newRow("other scheme") << QByteArray("GET") << "/tasks" << QByteArray("Basic dXNlcjpwdw==") << missing;
    QTest::newRow("unknown token") << QByteArray("POST") << "/addTask" << QByteArray("Bearer nope") << unknown;
    QTest::newRow("expired token, GET") << QByteArray("GET") << "/getAllCategories" << ("Bearer " + expiredToken) << expired;
    QTest::newRow("expired token, POST") << QByteArray("POST") << "/createEmoji" << ("Bearer " + expiredToken) << expired;
    QTest::newRow("expired token, upload") << QByteArray("POST") << "/uploadAvtar?uid=u_dev" << ("Bearer " + expiredToken) << expired;
}

void tst_LocalService::authFailures()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(QString, message);
    // Built without a token, so that the row's own header, or none, is what goes out.
    QNetworkRequest request = m_client->request(path, QByteArray());
    if (!authorization.isNull())
        request.setRawHeader("Authorization", authorization);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The same small body goes out in each row. It fits neither /addTask nor the upload, so a 401
    // there shows that the token is judged before the body.
    const Answer answer = ServiceClient::finish(m_client->manager().sendCustomRequest(request, method, "{\"prompt\":\"x\"}"));
    QCOMPARE(answer.status, 401);
    QCOMPARE(answer.json.value("message").toString(), message);
    QCOMPARE(answer.json.value("error").toString(), message);
    QCOMPARE(answer.json.value("code").toInt(), 401);
    // The default of true makes the comparison fail if the field is missing.
    QCOMPARE(answer.json.value("success").toBool(true), false);
}

// A second user can neither read nor list the first user's tasks, nor upload in that user's name.
void tst_LocalService::usersSeeOnlyTheirOwnTasks()
{
    const QString devTask = m_client->post("/addTask", {{"source", seededTemplateUrl("海滩")},
                                                        {"target", seededTemplateUrl("海滩")}}).data().toString();
    // The answer is 404 and not 403, so another user's task looks like one that does not exist.
    QCOMPARE(m_client->get("/getTaskInfo?taskID=" + devTask, annToken).status, 404);
    for (const QJsonValue& task : m_client->get("/tasks", annToken).data().toArray())
        QCOMPARE(task.toObject().value("UserID").toString(), QString("u_ann"));
    QCOMPARE(m_client->get("/user", annToken).data().toObject().value("UserID").toString(), QString("u_ann"));
    // The uid in the query has to belong to the token.
    QCOMPARE(m_client->upload("u_dev", pictureBytes(50, 50, "PNG"), annToken).status, 403);
}

// Each row is one request and the status it must get: 400 for unusable input, 404 for an unknown
// thing, 405 for the wrong method, 413 for too much data and 415 for a type that is not accepted.
void tst_LocalService::badRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    const QByteArray json = "application/json";
    QTest::newRow("malformed JSON") << QByteArray("POST") << "/createEmoji" << QByteArray("{\"prompt\":") << json << 400;
    QTest::newRow("JSON array body") << QByteArray("POST") << "/createEmoji" << QByteArray("[1,2]") << json << 400;
    QTest::newRow("empty body") << QByteArray("POST") << "/addTask" << QByteArray() << json << 400;
    QTest::newRow("missing field") << QByteArray("POST") << "/createEmoji" << QByteArray("{}") << json << 400;
    // Spaces alone count as empty once they are trimmed.
    QTest::newRow("empty prompt") << QByteArray("POST") << "/createEmoji" << QByteArray("{\"prompt\":\"  \"}") << json << 400;
    QTest::newRow("number for text") << QByteArray("POST") << "/createEmoji" << QByteArray("{\"prompt\":5}") << json << 400;
    // Values are not converted: the text "3" is no integer, and neither is 1.5 in the next row.
    QTest::newRow("text for integer") << QByteArray("POST") << "/createEvent" << QByteArray("{\"event\":\"e\",\"tks\":\"3\"}") << json << 400;
    QTest::newRow("fraction for integer") << QByteArray("POST") << "/createEvent" << QByteArray("{\"event\":\"e\",\"tks\":1.5}") << json << 400;
    QTest::newRow("not an address") << QByteArray("POST") << "/addTask" << QByteArray("{\"source\":\"a\",\"target\":\"b\"}") << json << 400;
    // The type is case-sensitive; "Avatar" would be accepted.
    QTest::newRow("unknown picture type") << QByteArray("GET") << "/avatarBodylist?type=avatar" << QByteArray() << json << 400;
    QTest::newRow("query offset not a number") << QByteArray("GET") << "/tasks?offset=abc" << QByteArray() << json << 400;
    QTest::newRow("negative limit") << QByteArray("GET") << "/emojiList?limit=-1" << QByteArray() << json << 400;
    QTest::newRow("missing taskID") << QByteArray("GET") << "/getTaskInfo" << QByteArray() << json << 400;
    QTest::newRow("unknown task") << QByteArray("GET") << "/getTaskInfo?taskID=nope" << QByteArray() << json << 404;
    QTest::newRow("GET on a POST call") << QByteArray("GET") << "/addTask" << QByteArray() << json << 405;
    QTest::newRow("POST on a GET call") << QByteArray("POST") << "/user" << QByteArray("{}") << json << 405;
    QTest::newRow("DELETE") << QByteArray("DELETE") << "/tasks" << QByteArray() << json << 405;
    QTest::newRow("unknown path") << QByteArray("GET") << "/nothing/here" << QByteArray() << json << 404;
    // The slash makes it another path, although /user exists.
    QTest::newRow("path with trailing slash") << QByteArray("GET") << "/user/" << QByteArray() << json << 404;
    QTest::newRow("oversized JSON") << QByteArray("POST") << "/createEmoji"
                                    << "{\"prompt\":\"" + QByteArray(70000, 'a') + "\"}" << json << 413;
    // The bytes are no valid multipart body either, so 413 rather than 400 shows that the size is
    // judged first.
    QTest::newRow("upload over the limit") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                           << QByteArray(2100000, 'x') << QByteArray("multipart/form-data; boundary=b") << 413;
    QTest::newRow("upload without multipart") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                              << pictureBytes(20, 20, "PNG") << QByteArray("image/png") << 415;
    QTest::newRow("upload without uid") << QByteArray("POST") << "/uploadAvtar" << QByteArray()
                                        << QByteArray("multipart/form-data; boundary=b") << 400;
    // The closing boundary is missing, so the part may be incomplete and is refused. The boundary
    // is given in quotes here, which the header allows.
    QTest::newRow("upload cut short") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                      << QByteArray("--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nabc")
                                      << QByteArray("multipart/form-data; boundary=\"b\"") << 400;
    QTest::newRow("upload without file part") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                              << QByteArray("--b\r\nContent-Disposition: form-data; name=\"other\"\r\n\r\nabc\r\n--b--\r\n")
                                              << QByteArray("multipart/form-data; boundary=b") << 400;
    // The part claims to be a PNG, but the content decides.
    QTest::newRow("upload of text") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                    << QByteArray("--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"u_dev.png\"\r\n"
                                                  "Content-Type: image/png\r\n\r\nnot a picture\r\n--b--\r\n")
                                    << QByteArray("multipart/form-data; boundary=b") << 415;
    // The first 60 bytes keep the PNG signature and header, so a look at the start of the data is
    // not enough to refuse it.
    QTest::newRow("upload of a broken PNG") << QByteArray("POST") << "/uploadAvtar?uid=u_dev"
                                            << "--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n"
                                                   + pictureBytes(64, 64, "PNG").left(60) + "\r\n--b--\r\n"
                                            << QByteArray("multipart/form-data; boundary=b") << 415;
    QTest::newRow("encoded slash in an image id") << QByteArray("GET") << "/images/a%2Fb/public"
                                                  << QByteArray() << json << 400;
    QTest::newRow("unknown image variant") << QByteArray("GET") << "/images/abc/original" << QByteArray() << json << 404;
    QTest::newRow("unknown image") << QByteArray("GET") << "/images/abc/public" << QByteArray() << json << 404;
}

// Sends the row as it stands, compares the status, and then makes an ordinary call to see that the
// service survived it.
void tst_LocalService::badRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QNetworkRequest request = m_client->request(QString());
    // The path is set as text on top of the usual headers. QUrl leaves %2F escaped, which the row
    // with the encoded slash needs.
    request.setUrl(QUrl(m_service.originText() + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const Answer answer = ServiceClient::finish(m_client->manager().sendCustomRequest(request, method, body));
    QCOMPARE(answer.status, status);
    // Image paths are judged by status alone; the others must also carry the JSON error with the
    // same code.
    if (!path.startsWith("/images/")) {
        QCOMPARE(answer.json.value("code").toInt(), status);
        QVERIFY(!answer.json.value("message").toString().isEmpty());
    }
    QCOMPARE(m_client->get("/user").status, 200); // still serving
}

// Covers what the Qt client would tidy up or refuse to send: dots in the path, bytes that are not
// HTTP, a body that stops early and two requests at once. The last call shows that the service
// still answers.
void tst_LocalService::rawBadRequestsKeepServing()
{
    // Sent raw: a client library would resolve the dots before they reach the service.
    for (const QByteArray& path : {QByteArray("/images/../../etc/passwd"), QByteArray("/images/%2E%2E/%2e%2e/etc/passwd"),
                                   QByteArray("/images/x/..%2F..%2Fpublic")}) {
        const QByteArray traversal = rawExchange(port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY2(traversal.startsWith("HTTP/1.1 400"), traversal.constData());
        // "root:" would be the start of a Unix password file.
        QVERIFY(!traversal.contains("root:"));
    }
    // Requests that do not parse as HTTP end their connection; none is answered with a 2xx.
    for (const QByteArray& garbage : {QByteArray("THIS IS NOT HTTP\r\n\r\n"), QByteArray(70000, 'A') + "\r\n\r\n"}) {
        const QByteArray answer = rawExchange(port(), garbage, 500);
        // Both a silent close and a 4xx reply are accepted. The wait is kept to 500 ms because
        // there may be nothing to read.
        QVERIFY2(answer.isEmpty() || answer.startsWith("HTTP/1.1 4"), answer.left(60).constData());
    }
    // Announces 100 bytes and sends 5. After 300 ms the socket is closed, and the service must get
    // over the missing rest. The answer does not matter.
    rawExchange(port(), "POST /createEmoji HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"pro", 300); // cut short
    // Two requests in one write come back in order.
    const QByteArray pipelined = rawExchange(port(),
        "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\nGET /tovix/how-to-use.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // Reading stops after a complete header block, so the text starts with whichever reply came
    // first: the 404 for /nothing, not the 200 for the help page.
    QVERIFY(pipelined.startsWith("HTTP/1.1 404"));
    QCOMPARE(m_client->get("/user").status, 200);
}

// Makes three known requests and reads them back from the service's log, then checks that tokens
// and cookie values do not appear in it and that the log can be filtered.
void tst_LocalService::requestsAreRecordedWithoutSecrets()
{
    QNetworkRequest withCookies = m_client->request("/user");
    withCookies.setRawHeader("Cookie", "tvx_sid=secret-session;tvx_region=local;");
    QCOMPARE(ServiceClient::finish(m_client->manager().get(withCookies)).status, 200);
    m_client->upload("u_dev", pictureBytes(40, 40, "PNG"));
    m_client->get("/user", expiredToken);
    const QJsonArray requests = m_client->get("/__debug/requests", QByteArray()).data().toObject().value("requests").toArray();
    QVERIFY(requests.size() >= 3);
    // Counted from the end, because earlier tests have filled the log too: third from last is the
    // call with cookies, then the upload, then the expired token. The call that reads the log is
    // not in its own answer.
    const QJsonObject user = requests[requests.size() - 3].toObject();
    QCOMPARE(user.value("path").toString(), QString("/user"));
    // Only the names of the cookies are kept, in the order sent.
    QCOMPARE(user.value("cookies").toArray(), (QJsonArray{"tvx_sid", "tvx_region"}));
    QVERIFY(user.value("headers").toArray().contains(QJsonValue("X-Request-Device")));
    QCOMPARE(requests.last().toObject().value("auth").toString(), QString("expired"));
    const QJsonObject upload = requests[requests.size() - 2].toObject();
    QCOMPARE(upload.value("path").toString(), QString("/uploadAvtar"));
    QCOMPARE(upload.value("queryItems").toObject().value("uid").toString(), QString("u_dev"));
    QCOMPARE(upload.value("auth").toString(), QString("valid"));
    QVERIFY(upload.value("contentType").toString().startsWith("multipart/form-data; boundary="));
    const QJsonObject part = upload.value("parts").toArray().first().toObject();
    QCOMPARE(part.value("name").toString(), QString("file"));
    QCOMPARE(part.value("filename").toString(), QString("u_dev.png"));
    QCOMPARE(part.value("contentType").toString(), QString("image/png"));
    // The whole log is searched as text, so a secret in any field of the returned entries would be
    // found.
    const QByteArray everything = QJsonDocument(requests).toJson();
    QVERIFY(!everything.contains(LocalServiceProcess::devToken));
    QVERIFY(!everything.contains("secret-session"));

    // Only what is asked for: the entries to one path, and from a sequence number on.
    const auto recorded = [this](const QString& query) {
        return m_client->get("/__debug/requests?" + query, QByteArray()).data().toObject().value("requests").toArray();
    };
    const QJsonArray uploads = recorded("path=%2FuploadAvtar");
    QVERIFY(!uploads.isEmpty());
    for (const QJsonValue& entry : uploads)
        QCOMPARE(entry.toObject().value("path").toString(), QString("/uploadAvtar"));
    // The sequence number identifies an entry, so the filtered list must end with the same upload
    // as the full one.
    QCOMPARE(uploads.last().toObject().value("seq"), upload.value("seq"));
    // The "since" bound is inclusive, hence the step of one. If the upload had number 41, asking
    // from 42 leaves out the upload and keeps the one /user call made after it.
    const qint64 afterUpload = upload.value("seq").toInteger() + 1;
    QVERIFY(recorded(QString("path=/uploadAvtar&since=%1").arg(afterUpload)).isEmpty());
    QCOMPARE(recorded(QString("path=/user&since=%1").arg(afterUpload)).size(), 1);
}

void tst_LocalService::latencySwitch()
{
    setFaults({{"latencyMs", 400}});
    const Answer slow = m_client->get("/getAllCategories");
    QCOMPARE(slow.status, 200);
    // The allowance of 10 ms covers rounding between the timers of two processes.
    QVERIFY2(slow.elapsedMs >= 390, qPrintable(QString::number(slow.elapsedMs)));
}

// Without a seed the share is met exactly: 0.5 of six requests gives three failures, though the
// order is not fixed here.
void tst_LocalService::errorShareSwitch()
{
    setFaults({{"errorRate", 0.5}, {"faultPaths", QJsonArray{"/user"}}});
    int failures = 0;
    for (int i = 0; i < 6; ++i) {
        const Answer answer = m_client->get("/user");
        if (answer.status == 500) {
            ++failures;
            QCOMPARE(answer.json.value("code").toInt(), 500);
        } else {
            QCOMPARE(answer.status, 200);
        }
    }
    QCOMPARE(failures, 3);
    QCOMPARE(m_client->get("/tasks").status, 200); // other paths are left alone
}

// A seed fixes which request of a path fails, whatever other paths are asked in between; giving
// the seed again starts the pattern over.
void tst_LocalService::seededShareSwitch()
{
    // Both paths are under the switch, so the /tasks calls in between also use up decisions, but
    // not those of /user.
    const QJsonObject faults{{"errorRate", 0.5}, {"faultSeed", 7}, {"faultPaths", QJsonArray{"/user", "/tasks"}}};
    const auto pattern = [&](bool interleaved) {
        // Sending the seed again restarts the pattern, so both runs begin at the same point.
        setFaults(faults);
        QList<int> statuses;
        for (int i = 0; i < 12; ++i) {
            statuses << m_client->get("/user").status;
            // Adds a call after requests 0, 3, 6 and 9, so four in all.
            if (interleaved && i % 3 == 0)
                m_client->get("/tasks");
        }
        return statuses;
    };
    const QList<int> alone = pattern(false);
    QCOMPARE(pattern(true), alone);
    // Equal lists prove little if they hold one status only, so both must occur within the twelve.
    QVERIFY(alone.contains(500) && alone.contains(200));
    QCOMPARE(alone.count(500) + alone.count(200), 12);
}

// The service closes the connection without a reply, so there is an error but no status. Only the
// chosen path is affected.
void tst_LocalService::dropSwitch()
{
    setFaults({{"dropRate", 1}, {"faultPaths", QJsonArray{"/extraSettings"}}});
    const Answer dropped = m_client->get("/extraSettings");
    QCOMPARE(dropped.status, 0);
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(m_client->get("/user").status, 200);
}

// An expired token can be reported in two ways, by a 401 or by a 200 whose body holds the error.
// The switch expiredStatus chooses between them.
void tst_LocalService::expiredTokenSwitch()
{
    setFaults({{"expireTokens", true}});
    const Answer expired = m_client->get("/user");
    QCOMPARE(expired.status, 401);
    QCOMPARE(expired.json.value("message").toString(), QString("JWT is expired"));
    // expireTokens is not repeated, because it stays on until it is changed.
    setFaults({{"expiredStatus", 200}});
    const Answer inBody = m_client->get("/user");
    QCOMPARE(inBody.status, 200);
    QCOMPARE(inBody.errorText(), QString("JWT is expired"));
    // In the 200 form the body has an error text but no code, so a client can recognise it only by
    // the text.
    QVERIFY(!inBody.json.contains("code"));
    setFaults({{"expireTokens", false}});
    QCOMPARE(m_client->get("/user").status, 200);
}

void tst_LocalService::slowUploadSwitch()
{
    const QByteArray picture = pictureBytes(400, 400, "PNG");
    setFaults({{"uploadBytesPerSecond", 20000}});
    // Bytes divided by the rate, in milliseconds: a picture of 4000 bytes takes 200 ms at 20000
    // bytes per second. The multipart framing is not counted.
    const qint64 expectedMs = picture.size() * 1000 / 20000;
    // Makes sure the picture is large enough, at least 2000 bytes, for the delay to be noticeable.
    QVERIFY(expectedMs >= 100);
    const Answer upload = m_client->upload("u_dev", picture);
    QCOMPARE(upload.status, 200);
    QVERIFY2(upload.elapsedMs >= expectedMs - 10, qPrintable(QString::number(upload.elapsedMs)));
}

// Starts a second service with its own arguments and reads them back, first from the debug address
// and then from how the calls behave.
void tst_LocalService::commandLineSwitches()
{
    LocalServiceProcess service({"--quiet", "--latency", "250", "--error-rate", "1", "--fault-path", "/tasks",
                                 "--expired-status", "200", "--upload-rate", "5000", "--task-delay", "1200",
                                 "--dev-token", "other-dev-token", "--public-origin", "http://localhost:9/"});
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    ServiceClient client(&service);
    const QJsonObject faults = client.get("/__debug/faults", QByteArray()).data().toObject();
    QCOMPARE(faults.value("latencyMs").toInt(), 250);
    QCOMPARE(faults.value("errorRate").toDouble(), 1.0);
    QCOMPARE(faults.value("faultPaths").toArray(), QJsonArray{"/tasks"});
    QCOMPARE(faults.value("expiredStatus").toInt(), 200);
    QCOMPARE(faults.value("uploadBytesPerSecond").toInteger(), 5000);
    QCOMPARE(faults.value("taskDelayMs").toInt(), 1200);
    // No emoji delay was given, so it takes the value of the task delay.
    QCOMPARE(faults.value("emojiDelayMs").toInt(), 1200);

    const Answer tasks = client.get("/tasks", "other-dev-token");
    QCOMPARE(tasks.status, 500);
    // The error reply is held back by the latency as well; 10 ms are allowed for timer rounding.
    QVERIFY(tasks.elapsedMs >= 240);
    // The new development token replaces the built-in one. With --expired-status 200 an expired
    // token would not give 401, so it counts as unknown.
    QCOMPARE(client.get("/user", LocalServiceProcess::devToken).status, 401);
    const Answer templates = client.get("/getJINListByCategory?jin_cat_name=%E6%B5%B7%E6%BB%A9", "other-dev-token");
    // Addresses are built from the public origin. Its trailing slash is dropped, as there is a
    // single slash before "images".
    QVERIFY(templates.data().toArray().first().toObject().value("image_url").toString().startsWith("http://localhost:9/images/"));
    QCOMPARE(service.stop(), 0);
}

// Wrong arguments end the program with exit code 2, a failure to start listening with 1.
void tst_LocalService::badCommandLineIsRefused()
{
    // A rate above 1, a port that is no number, a status other than the supported ones and a stray
    // argument.
    for (const QStringList& arguments : {QStringList{"--error-rate", "2"}, QStringList{"--port", "x"},
                                         QStringList{"--expired-status", "302"}, QStringList{"extra"}}) {
        QProcess process;
        process.start(LocalServiceProcess::binaryPath(), arguments);
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
    // A port that is taken ends the service with an error instead of a half-started service.
    QTcpServer taken;
    // Port 0 lets the system choose a free one. The server object lives to the end of the test and
    // keeps the port occupied.
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    QProcess process;
    process.start(LocalServiceProcess::binaryPath(), {"--port", QString::number(taken.serverPort())});
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 1);
}

// Both signals must lead to the same orderly end.
void tst_LocalService::stopsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// Gives a service of its own an empty temporary folder, lets it store a picture, sends the signal
// and looks at what is left behind.
void tst_LocalService::stopsCleanlyOnSignal()
{
    QFETCH(int, signalNumber);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    LocalServiceProcess service({"--quiet"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Must be set before the start, since a process gets its environment when it is launched.
    environment.insert("TMPDIR", temp.path());
    service.process().setProcessEnvironment(environment);
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    ServiceClient client(&service);
    QCOMPARE(client.upload("u_dev", pictureBytes(64, 64, "PNG")).status, 200);
    // The service keeps one folder while it runs. Without this check the empty folder at the end
    // would prove nothing.
    QCOMPARE(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    QCOMPARE(::kill(pid_t(service.pid()), signalNumber), 0);
    QVERIFY(service.process().waitForFinished(5000));
    // A process killed by the signal would report CrashExit, so NormalExit means that the service
    // handled it and left by itself.
    QCOMPARE(service.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.process().exitCode(), 0);
    // Looks for files as well as folders, so nothing at all may remain.
    QVERIFY(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_GUILESS_MAIN(tst_LocalService)
#include "tst_LocalService.moc"
