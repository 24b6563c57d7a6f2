/*
 * Drives the shared API client over HTTP against one local service process and checks both ends:
 * what the client returns and shows as toasts, and what ServiceProbe says the service received.
 * The client's state lasts for the whole run, so init() resets the token, the faults and the
 * captured log, while a test that changes the base URL or the timeouts puts them back itself.
 * awaitTask() wraps the call's own optional in another: the outer one tells that the wait
 * succeeded, the inner one holds the answer. For submitFaceSwapTask() the inner one is the error,
 * so empty means none was returned.
 */
#include "AppBasic/AppNotifications.h"
#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkPlugins.h"
#include "NetworkKit/AppCookieStore.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "language/Localized.h"
#include "signin/Config.h"
#include "signin/MainUser.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ServiceTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The user the development token belongs to, as getWithoutFields() confirms; the expected query
// "uid=u_dev" and file name "u_dev.png" in the upload test follow from it.
const QString kUser = QStringLiteral("u_dev");

// A real PNG of roughly the given size (noise does not compress).
QByteArray noisePNG(int edge)
{
    QImage image(edge, edge, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < edge; ++y) {
        // Format_RGB32 keeps a pixel in 32 bits, so one random quint32 fills one pixel. The
        // address is asked for row by row because each QImage row has its own aligned start.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < edge; ++x)
            line[x] = rng->generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps the keys in the order they were sent and does not decode them, so the caller can check the
// order on the wire: "b=2&a=1" gives b, a. An empty query gives an empty list.
QStringList queryKeys(const QString &query)
{
    QStringList keys;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        keys << pair.section(QLatin1Char('='), 0, 0);
    return keys;
}

} // namespace

// The real client against tovix-local-service on a free port.
class tst_ServiceIntegration : public QObject
{
    Q_OBJECT
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    // Created in initTestCase() and not with the object, because ServiceProbe reads the origin
    // once, in its constructor, and the port is known only after the service has started.
    std::unique_ptr<ServiceProbe> m_probe;
    QTemporaryDir m_config;
    // Only lends paths to faceSwapSubmission(); the test writes no picture there, since the models
    // carry the bytes and the file URL serves as the key of the progress reports.
    QTemporaryDir m_pictures;

    NetworkAPIInteractor &api() { return NetworkAPIInteractor::shared(); }
    ServiceProbe &probe() { return *m_probe; }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        LogCapture::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_probe = std::make_unique<ServiceProbe>(m_service);
        api().setBaseURL(m_service.originText());
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
    }
    // Runs before every test function and every data row, so a test that stopped halfway at a
    // failed check cannot pass on its faults or its missing token. The log is cleared last: lines
    // written by the reset itself do not count as the test's. Cookies and the stored user are left
    // as they are.
    void init()
    {
        MainUser::setToken(QString::fromLatin1(LocalServiceProcess::devToken));
        QVERIFY(probe().clearFaults());
        LogCapture::clear();
    }

    void getWithoutFields()
    {
        const auto user = awaitTask(api().getUserInfo());
        QVERIFY(user && *user);
        QCOMPARE((*user)->UserID, std::optional<QString>(kUser));
        const QJsonObject sent = probe().last(QStringLiteral("/user"));
        QCOMPARE(sent.value("method").toString(), QStringLiteral("GET"));
        QCOMPARE(sent.value("query").toString(), QString());
        QCOMPARE(sent.value("auth").toString(), QStringLiteral("valid"));
        QCOMPARE(sent.value("contentType").toString(), QStringLiteral("application/json"));
        const QStringList headers = stringList(sent.value("headers"));
        for (const char *name : {"Content-Type", "Cookie", "X-Request-Device", "X-Request-UTM-Source", "Authorization",
                                 "User-Agent", "Cache-Control"})
            QVERIFY2(headers.contains(QLatin1String(name), Qt::CaseInsensitive), name);
        QVERIFY(LogCapture::toasts().isEmpty());
    }

    // Keys ascending; '+', '&', spaces and Chinese survive the trip.
    void queryEncoding_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("templates");
        // The counts are what the service holds for these two categories, so a change to its data
        // needs a change here.
        QTest::newRow("plus and ampersand") << "Sci-Fi & Space+" << 3;
        QTest::newRow("Chinese") << "城市夜景" << 2;
    }
    void queryEncoding()
    {
        QFETCH(QString, category);
        QFETCH(int, templates);
        const auto list = awaitTask(api().getJINListByCategory(0, 10, category));
        QVERIFY(list && *list);
        QCOMPARE(int((*list)->data->size()), templates);
        const QJsonObject sent = probe().last(QStringLiteral("/getJINListByCategory"));
        QCOMPARE(queryKeys(sent.value("query").toString()), QStringList({"jin_cat_name", "limit", "offset"}));
        QCOMPARE(sent.value("queryItems").toObject().value("jin_cat_name").toString(), category);
        // A server may read '+' in a query as a space, so neither a space nor a plus may be sent
        // that way. "Sci-Fi & Space+" has to travel as "Sci-Fi%20%26%20Space%2B", which the
        // service decodes back to the value compared above.
        QVERIFY(!sent.value("query").toString().contains(QLatin1Char('+')));
    }

    void postBodies()
    {
        // The random number, 0 to 99999, makes it unlikely that the category exists already, so
        // finding it in the list below points to this very call.
        const QString name = QStringLiteral("测试 + 分类 %1").arg(QRandomGenerator::global()->generate() % 100000);
        const auto created = awaitTask(api().uploadNewCategory(name));
        QVERIFY(created && *created);
        QCOMPARE(probe().last(QStringLiteral("/uploadNewCategory")).value("json").toObject(),
                 QJsonObject({{"jin_cat_name", name}}));
        const auto all = awaitTask(api().getAllCategories());
        QVERIFY(all && *all);
        bool found = false;
        for (const JIN_Category_Model &c : *(*all)->data)
            found = found || c.CatName == name;
        QVERIFY(found);

        // No field at all: an empty object.
        awaitTask(api().deleteJIN(std::nullopt, std::nullopt));
        QCOMPARE(probe().last(QStringLiteral("/deleteJIN")).value("json").toObject(), QJsonObject());
    }

    void multipartUploadWithProgress()
    {
        const QByteArray png = noisePNG(700); // about 2 MB
        QList<double> fractions;
        const auto uploaded = awaitTask(api().uploadAvatar(kUser, png, [&](double f) { fractions << f; }));
        QVERIFY(uploaded && *uploaded);
        const auto variants = (*uploaded)->data->result->variants;
        QVERIFY(variants && variants->size() == 3);
        QVERIFY((*uploaded)->data->pictureAddress()->endsWith(QLatin1String("/public")));

        // Equal neighbours are allowed, so a repeated report is fine, but progress must never step
        // back and has to end at 1, the whole body sent.
        QVERIFY(!fractions.isEmpty());
        for (qsizetype i = 1; i < fractions.size(); ++i)
            QVERIFY(fractions[i] >= fractions[i - 1]);
        QCOMPARE(fractions.last(), 1.0);

        const QJsonObject sent = probe().last(QStringLiteral("/uploadAvtar"));
        QCOMPARE(sent.value("query").toString(), QStringLiteral("uid=u_dev"));
        QVERIFY(sent.value("contentType").toString().startsWith(QLatin1String("multipart/form-data; boundary=")));
        const QJsonArray parts = sent.value("parts").toArray();
        QCOMPARE(parts.size(), 1);
        const QJsonObject part = parts.first().toObject();
        QCOMPARE(part.value("name").toString(), QStringLiteral("file"));
        QCOMPARE(part.value("filename").toString(), QStringLiteral("u_dev.png"));
        QCOMPARE(part.value("contentType").toString(), QStringLiteral("image/png"));
        QCOMPARE(part.value("bytes").toInteger(), qint64(png.size()));
    }

    // Only the name=value of each Set-Cookie line is kept, and the next request carries it.
    void cookieCapture()
    {
        // With the jar empty the first request can carry no cookie; its answer then fills the jar,
        // and the second request shows that the stored pairs are sent.
        NetworkCookies::shared().clearCookies();
        QVERIFY(awaitTask(api().getUserInfo()));
        QCOMPARE(stringList(probe().last(QStringLiteral("/user")).value("cookies")), QStringList());
        QCOMPARE(NetworkCookies::shared().customCookies().keys(), QStringList({"tvx_region", "tvx_sid"}));
        QVERIFY(awaitTask(api().extraSettings()));
        QCOMPARE(stringList(probe().last(QStringLiteral("/extraSettings")).value("cookies")),
                 QStringList({"tvx_region", "tvx_sid"}));
    }

    void authorizationOnlyWithAToken()
    {
        // An absent token must leave the header out altogether, not send it empty; the test checks
        // both the recorded header names and the service's own verdict.
        MainUser::setToken(std::nullopt);
        const auto refused = awaitTask(api().faceSwapTasks(0, 10));
        QVERIFY(refused && !refused->has_value());
        const QJsonObject without = probe().last(QStringLiteral("/tasks"));
        QVERIFY(!stringList(without.value("headers")).contains(QStringLiteral("Authorization"), Qt::CaseInsensitive));
        QCOMPARE(without.value("auth").toString(), QStringLiteral("missing"));
        QCOMPARE(LogCapture::toasts(), QStringList{"❌ 出错啦！Unauthorized: missing bearer token"});

        // Signed in again: the very next request carries the new token.
        MainUser::setToken(QString::fromLatin1(LocalServiceProcess::devToken));
        const auto tasks = awaitTask(api().faceSwapTasks(0, 10));
        QVERIFY(tasks && *tasks);
        QCOMPARE(probe().last(QStringLiteral("/tasks")).value("auth").toString(), QStringLiteral("valid"));
    }

    void faceSwapSubmission()
    {
        const QByteArray portraitBytes = noisePNG(300), templateBytes = noisePNG(320);
        const QUrl portraitFile = QUrl::fromLocalFile(m_pictures.filePath(QStringLiteral("portrait.png")));
        const QUrl templateFile = QUrl::fromLocalFile(m_pictures.filePath(QStringLiteral("template.png")));
        // Shared pointers, because submitFaceSwapTask() stores the uploaded address in the models'
        // remoteURL, which is read back below.
        const auto portrait = std::make_shared<AvatarDataModel>(portraitFile, AvatarDataModel::AvatarType::Source, portraitBytes);
        const auto templ = std::make_shared<AvatarDataModel>(templateFile, AvatarDataModel::AvatarType::Target, templateBytes);
        // Earlier tests may have left tasks and registrations in the service, so both are counted
        // now and only the growth is checked.
        const int tasksBefore = int((*awaitTask(api().faceSwapTasks(0, 100)))->data->size());
        const int registrationsBefore = int(probe().requests(QStringLiteral("/uploadAvatarBody")).size());

        QList<UploadProgressMap> progress;
        QStringList events;
        const auto result = awaitTask(api().submitFaceSwapTask(
            kUser, {portrait, templ}, [&](const UploadProgressMap &m) { progress << m; },
            [&](bool ok) { events << QStringLiteral("uploaded:%1").arg(ok); },
            [&](bool ok) { events << QStringLiteral("submitted:%1").arg(ok); }));
        QVERIFY(result && !result->has_value());
        QCOMPARE(events, QStringList({"uploaded:1", "submitted:1"}));
        QCOMPARE(LogCapture::toasts(), QStringList{"提交换脸任务"});

        QVERIFY(portrait->remoteURL && portrait->remoteURL->path().endsWith(QLatin1String("/public")));
        QVERIFY(templ->remoteURL && templ->remoteURL->path().endsWith(QLatin1String("/public")));
        const QList<QJsonObject> registrations = probe().requests(QStringLiteral("/uploadAvatarBody")).mid(registrationsBefore);
        QCOMPARE(registrations.size(), 2);
        // A set leaves open which of the two registrations came first; that source and target are
        // not swapped is checked on the /addTask body below.
        QSet<QString> kinds;
        for (const QJsonObject &r : registrations)
            kinds << r.value("json").toObject().value("type").toString();
        QCOMPARE(kinds, QSet<QString>({"Avatar", "Body"}));
        QCOMPARE(probe().last(QStringLiteral("/addTask")).value("json").toObject(),
                 QJsonObject({{"source", portrait->remoteURL->toString()}, {"target", templ->remoteURL->toString()}}));

        QSet<QUrl> keys;
        for (const UploadProgressMap &m : std::as_const(progress)) {
            // A report speaks of one file only, so the set of keys shows that both files were
            // reported, however many reports came.
            QCOMPARE(m.size(), 1);
            keys << m.begin().key();
        }
        QCOMPARE(keys, QSet<QUrl>({portraitFile, templateFile}));
        QCOMPARE(int((*awaitTask(api().faceSwapTasks(0, 100)))->data->size()), tasksBefore + 1);
    }

    void submissionFailures()
    {
        // A file that is no picture: its upload fails (two toasts), the other still goes through.
        const auto broken = std::make_shared<AvatarDataModel>(QUrl::fromLocalFile("/tmp/a.png"),
                                                              AvatarDataModel::AvatarType::Source, QByteArray("not a picture"));
        const auto templ = std::make_shared<AvatarDataModel>(QUrl::fromLocalFile("/tmp/b.png"),
                                                             AvatarDataModel::AvatarType::Target, noisePNG(64));
        QStringList events;
        const auto failed = awaitTask(api().submitFaceSwapTask(kUser, {broken, templ}, {},
                                                               [&](bool) { events << "uploaded"; },
                                                               [&](bool) { events << "submitted"; }));
        QVERIFY(failed && failed->has_value());
        QCOMPARE((*failed)->text, localized(QStringLiteral("存在上传失败图片")));
        // One failed upload stops the submission before either callback runs, yet the other upload
        // is completed and keeps its address.
        QVERIFY(events.isEmpty());
        QVERIFY(templ->remoteURL);
        QCOMPARE(LogCapture::toasts().size(), 2);
        QVERIFY(LogCapture::toasts().first().startsWith(QStringLiteral("❌ Error！")));

        LogCapture::clear();
        const auto single = std::make_shared<AvatarDataModel>(QUrl::fromLocalFile("/tmp/c.png"),
                                                              AvatarDataModel::AvatarType::Source, noisePNG(64));
        const auto unpaired = awaitTask(api().submitFaceSwapTask(kUser, {single}, {}, [&](bool ok) { events << QStringLiteral("uploaded:%1").arg(ok); },
                                                                 [&](bool ok) { events << QStringLiteral("submitted:%1").arg(ok); }));
        // A lone picture uploads well but has no counterpart to be submitted with. That failure is
        // told through the second callback and a toast, while the returned error stays empty.
        QVERIFY(unpaired && !unpaired->has_value());
        QCOMPARE(events, QStringList({"uploaded:1", "submitted:0"}));
        QCOMPARE(LogCapture::toasts(), QStringList{"图片存在错误"});
    }

    // Each failure: one toast with its text, the caller gets nothing, nothing is sent again.
    void failureClasses_data()
    {
        QTest::addColumn<QJsonObject>("faults");
        QTest::addColumn<QString>("toast");
        // The number of JWTExpired signals the row must cause: 1 for an expired login, 0 for the
        // other failures.
        QTest::addColumn<int>("expired");
        const QString expired = QStringLiteral("❌ 出错啦！⚠️ 登录已过期，请重新登陆");
        QTest::newRow("HTTP 500") << QJsonObject{{"errorRate", 1}, {"faultPaths", QJsonArray{"/getAllCategories"}}}
                                  << "❌ 出错啦！Internal Server Error" << 0;
        QTest::newRow("expired, 401") << QJsonObject{{"expireTokens", true}, {"expiredStatus", 401}} << expired << 1;
        // With status 200 the client cannot tell the expiry from the HTTP status, yet toast and
        // signal have to be the same as for 401.
        QTest::newRow("expired, 200") << QJsonObject{{"expireTokens", true}, {"expiredStatus", 200}} << expired << 1;
        QTest::newRow("time-out") << QJsonObject{{"latencyMs", 2500}} << "❌ 出错啦！The request timed out." << 0;
        QTest::newRow("dropped") << QJsonObject{{"dropRate", 1}, {"faultPaths", QJsonArray{"/getAllCategories"}}}
                                 << "❌ 出错啦！Unable to connect to the server!" << 0;
    }
    void failureClasses()
    {
        QFETCH(QJsonObject, faults);
        QFETCH(QString, toast);
        QFETCH(int, expired);
        QVERIFY(probe().setFaults(faults));
        QSignalSpy jwt(&AppNotifications::shared(), &AppNotifications::JWTExpired);
        // The record spans the whole run, earlier rows included, so the requests of this row are
        // counted as a difference.
        const qsizetype before = probe().requests(QStringLiteral("/getAllCategories")).size();
        // Short only for the row about the time-out: a loaded machine may take long over the others.
        const int timeoutMs = faults.contains(QStringLiteral("latencyMs")) ? 800 : 60000;
        // In the time-out row 800 ms stand against 2500 ms of latency, so the limit is reached
        // well before the answer.
        NetworkCustomPlugin::setTimeoutsMs(timeoutMs, timeoutMs);
        const auto result = awaitTask(api().getAllCategories());
        // Restored before the first check on the result, because a failing QVERIFY returns at once
        // and would leave the short limit to the tests after it.
        NetworkCustomPlugin::setTimeoutsMs(60000, 180000);
        QVERIFY(result && !result->has_value());
        // Gives late toasts, signals or a second request time to appear before they are counted.
        QTest::qWait(50);
        QCOMPARE(LogCapture::toasts(), QStringList{toast});
        QCOMPARE(jwt.count(), expired);
        QVERIFY(probe().clearFaults());
        // The client sends nothing again; only Qt's HTTP layer resends once on a connection the
        // server closed without answering.
        const qsizetype sent = probe().requests(QStringLiteral("/getAllCategories")).size() - before;
        QVERIFY2(sent == 1 || (faults.contains("dropRate") && sent == 2), qPrintable(QString::number(sent)));
    }

    void serviceError()
    {
        // An empty name has length 0, below the service's minimum of 1. The client sends it
        // anyway, and the service's message becomes the toast.
        const auto result = awaitTask(api().updataUserWithAvatarAndName(std::nullopt, QString()));
        QVERIFY(result && !result->has_value());
        QCOMPARE(LogCapture::toasts(), QStringList{"❌ 出错啦！field \"name\" must hold 1 to 64 characters"});
    }

    void connectionRefused()
    {
        // Listening makes the system choose a free port, and closing it leaves an address that
        // refuses connections. The number is read before close(), after which serverPort() returns
        // 0.
        QTcpServer probePort;
        QVERIFY(probePort.listen(QHostAddress::LocalHost));
        const quint16 closed = probePort.serverPort();
        probePort.close();
        api().setBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(closed));
        const auto result = awaitTask(api().getAllCategories());
        // Put back before the checks: a failed one returns at once and would leave the dead
        // address to the following tests.
        api().setBaseURL(m_service.originText());
        QVERIFY(result && !result->has_value());
        QCOMPARE(LogCapture::toasts(), QStringList{"❌ 出错啦！Unable to connect to the server!"});
    }

    void refreshAndSignOut()
    {
        // The refresh is expected to set the hanko cookie for this host; the loop over
        // AppCookieStore below looks for exactly this domain.
        Config::setCookieHost(QStringLiteral("127.0.0.1"));
        VelnoriaUser stale;
        stale.UserID = kUser;
        // A marker the service's answer must overwrite: if -1 is still there afterwards, the
        // refresh did not replace the stored user.
        stale.Tokens = -1;
        HankoCreateUserResponse hanko;
        hanko.email = QStringLiteral("dev@tovix.test");
        SettingsKeys::setMainUser(MainUser::create(stale, hanko));
        SettingsKeys::setExtraSetting(VelnoriaExtraSetting());
        NetworkCookies::shared().clearCookies();

        QVERIFY(awaitVoid(MainUserSession::refresh()));
        const MainUserPtr refreshed = SettingsKeys::mainUser();
        QVERIFY(refreshed);
        QCOMPARE(refreshed->velnoriaUser().Email, std::optional<QString>("dev@tovix.test"));
        QVERIFY(refreshed->velnoriaUser().Tokens != std::optional<qint64>(-1));
        QCOMPARE(refreshed->hankoUser().email, std::optional<QString>("dev@tovix.test"));
        QCOMPARE(probe().last(QStringLiteral("/extraSettings")).value("auth").toString(), QStringLiteral("valid"));
        bool hankoSet = false;
        for (const QNetworkCookie &c : AppCookieStore::shared().cookies())
            hankoSet = hankoSet || (c.name() == "hanko" && c.domain() == QLatin1String("127.0.0.1"));
        QVERIFY(hankoSet);

        // The user signs out while a refresh is out: its answer does not bring the user back.
        QVERIFY(probe().setFaults({{"latencyMs", 400}}));
        const qsizetype settingsCalls = probe().requests(QStringLiteral("/extraSettings")).size();
        LogCapture::clear();
        auto refreshing = MainUserSession::refresh();
        // The answer takes at least 400 ms and signOut() comes after about 100, so the refresh
        // still has some 300 ms to wait when its user disappears.
        QTest::qWait(100);
        MainUserSession::signOut();
        QVERIFY(awaitVoid(std::move(refreshing)));
        QVERIFY(!SettingsKeys::mainUser());
        QVERIFY(probe().clearFaults());
        // ... nor does it go on to ask for what needs the token it no longer has.
        QCOMPARE(probe().requests(QStringLiteral("/extraSettings")).size(), settingsCalls);
        QVERIFY(!LogCapture::toasts().join(' ').contains(QStringLiteral("Unauthorized")));

        // After sign-out nothing carries a credential.
        QVERIFY(AppCookieStore::shared().cookies().isEmpty());
        awaitTask(api().getAllCategories());
        const QJsonObject after = probe().last(QStringLiteral("/getAllCategories"));
        QCOMPARE(after.value("auth").toString(), QStringLiteral("missing"));
        QCOMPARE(stringList(after.value("cookies")), QStringList());
    }

    void cleanupTestCase()
    {
        QCOMPARE(m_service.stop(), 0);
    }
};

QTEST_MAIN(tst_ServiceIntegration)
#include "tst_ServiceIntegration.moc"
