/*
 * Runs the face-swap submission against a scripted HTTP server and checks what goes over the wire,
 * what the caller's records hold afterwards and which toasts show. The shared NetworkAPIInteractor
 * is pointed at the server once; after that the picture bytes steer a run, because the upload
 * script looks for marker words in the request body and picks its answer by them. Requests and
 * completion callbacks land in one event list, so their order can be compared. The last case
 * leaves the network aside and checks the coded form of a picture record.
 */
#include "NetworkKit/NetworkCookies.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "language/Localized.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include "ScriptedHttpServer.h"
#include "ServiceTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = AvatarDataModel::AvatarType;

// Pictures name what the scripted service answers for them.
const QByteArray kPortrait = "PORTRAIT";
const QByteArray kTemplate = "TEMPLATE";
// Meant to be joined to another marker: PORTRAIT followed by THUMBONLY keeps the id "portrait" but
// gets the thumbnail variant alone.
const QByteArray kThumbOnly = "THUMBONLY";
// This marker and the two below are looked for before the id is worked out, so they win over
// whatever else the body holds.
const QByteArray kNoVariants = "NOVARIANTS";
const QByteArray kBadAddress = "BADADDRESS";
const QByteArray kServerError = "SERVERERROR";

QUrl local(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral("/tmp/pictures/") + name);
}

// Leaves the remote address out, which marks the picture as still to be uploaded. The caller keeps
// the shared pointer and can read the address the submission writes into it.
AvatarDataModelRef picture(Kind kind, const QString &file, const QByteArray &bytes)
{
    return std::make_shared<AvatarDataModel>(local(file), kind, bytes);
}

// Chooses the answer by searching the raw body, so the marker is found wherever the picture sits
// among the other form data. The first match decides: failure markers, then the id, then the set
// of variants.
ScriptedReply uploadReply(const RecordedRequest &request)
{
    // Two layers, both with a "success" of their own: the outer envelope, and inside its "data"
    // the picture service's result with the variants.
    auto envelope = [](const QJsonArray &variants) {
        const QJsonObject data{{"success", true}, {"result", QJsonObject{{"id", "x"}, {"variants", variants}}}};
        return ScriptedReply::json(QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact));
    };
    const QByteArray &b = request.body;
    if (b.contains(kServerError))
        return ScriptedReply::json(R"({"message":"M"})", 500);
    if (b.contains(kNoVariants))
        return envelope({});
    // Ends in "/public" like a usable variant, but the text in front of it is no address. The
    // upload itself therefore succeeds and the trouble shows up afterwards.
    if (b.contains(kBadAddress))
        return envelope({"not an address/public"});
    const QString id = b.contains(kPortrait) ? QStringLiteral("portrait") : b.contains(kTemplate) ? QStringLiteral("template")
                                                                                                  : QStringLiteral("other");
    if (b.contains(kThumbOnly))
        return envelope({QStringLiteral("http://img.test/%1/thumbnail").arg(id)});
    // The thumbnail stands first, so a client that simply took the first variant would fail the
    // "/public" comparisons.
    return envelope({QStringLiteral("http://img.test/%1/thumbnail").arg(id), QStringLiteral("http://img.test/%1/public").arg(id)});
}

// A body that is not a JSON object comes back as an empty object, so a comparison fails with a
// readable difference.
QJsonObject bodyOf(const RecordedRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

class tst_FaceSwapSubmission : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;
    ScriptedHttpServer m_server;
    QStringList m_events; // requests and callbacks, in the order they happened
    // One map per progress report, in order of arrival.
    QList<UploadProgressMap> m_progress;

    NetworkAPIInteractor &api() { return NetworkAPIInteractor::shared(); }

    // The nested optional has three outcomes: outer empty means the wait ran out, inner empty
    // means the submission ended without an error, inner set holds the error. The callbacks record
    // their flag as a digit, so a true upload result becomes "uploaded:1".
    std::optional<std::optional<TextError>> submit(QList<AvatarDataModelRef> models)
    {
        return awaitTask(api().submitFaceSwapTask(
            QStringLiteral("u1"), std::move(models), [this](const UploadProgressMap &m) { m_progress << m; },
            [this](bool ok) { m_events << QStringLiteral("uploaded:%1").arg(ok); },
            [this](bool ok) { m_events << QStringLiteral("submitted:%1").arg(ok); }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the first use of the settings, so that they are kept in the temporary
        // directory and not in the developer's own configuration.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // Installed before the token is set, so the toast the token store may show goes to the
        // capture and is cleared before the first case.
        LogCapture::install();
        QVERIFY(m_server.start());
        api().setBaseURL(m_server.origin());
        setTokenAndSettle(QStringLiteral("test-token"));
        // Writes into the same list as the callbacks in submit(); the order checks depend on that.
        connect(&m_server, &ScriptedHttpServer::received, this,
                [this](const RecordedRequest &r) { m_events << QStringLiteral("request:") + r.path; });
        // Scripted with a function and set once: the cases steer it through their picture bytes
        // and do not replace it.
        m_server.script(QStringLiteral("/uploadAvtar"), &uploadReply);
        QTest::qWait(50);
    }
    // Runs before each case and each data row. Scripting the replies again undoes an override such
    // as the 500 that taskRequestFails puts on /addTask.
    void init()
    {
        m_server.script(QStringLiteral("/uploadAvatarBody"), ScriptedReply::json(R"({"success":true,"data":"ok"})"));
        m_server.script(QStringLiteral("/addTask"), ScriptedReply::json(R"({"success":true,"data":"task-1"})"));
        m_server.script(QStringLiteral("/uploadNewJIN"), ScriptedReply::json(R"({"success":true,"data":"已添加"})"));
        m_server.clearRequests();
        m_events.clear();
        m_progress.clear();
        LogCapture::clear();
    }

    void portraitAndTemplate()
    {
        // The upper-case marker leads and 200,000 lower-case filler bytes follow, which cannot
        // form another marker by chance.
        const auto portrait = picture(Kind::Source, "p.png", kPortrait + QByteArray(200000, 'p'));
        const auto templ = picture(Kind::Target, "t.png", kTemplate + QByteArray(200000, 't'));
        const auto result = submit({portrait, templ});
        QVERIFY(result);
        QVERIFY(!result->has_value());

        // The caller's own records now carry the "/public" addresses.
        QCOMPARE(portrait->remoteURL, std::optional<QUrl>(QUrl("http://img.test/portrait/public")));
        QCOMPARE(templ->remoteURL, std::optional<QUrl>(QUrl("http://img.test/template/public")));

        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvtar")).size(), 2);
        // Collected first and then searched, because the case does not fix which of the two
        // pictures is registered first.
        QList<QJsonObject> registered;
        for (const RecordedRequest &r : m_server.requests(QStringLiteral("/uploadAvatarBody")))
            registered << bodyOf(r);
        QCOMPARE(registered.size(), 2);
        // The kind decides the registered type: Source goes in as "Avatar", Target as "Body".
        QVERIFY(registered.contains(QJsonObject({{"url", "http://img.test/portrait/public"}, {"type", "Avatar"}})));
        QVERIFY(registered.contains(QJsonObject({{"url", "http://img.test/template/public"}, {"type", "Body"}})));

        const QList<RecordedRequest> task = m_server.requests(QStringLiteral("/addTask"));
        QCOMPARE(task.size(), 1);
        QCOMPARE(bodyOf(task.first()),
                 QJsonObject({{"source", "http://img.test/portrait/public"}, {"target", "http://img.test/template/public"}}));

        // Uploaded before the task goes; submitted only once its reply is in.
        QCOMPARE(m_events.count(QStringLiteral("uploaded:1")), 1);
        QCOMPARE(m_events.count(QStringLiteral("submitted:1")), 1);
        // indexOf gives -1 for an entry that is missing, which would pass as "earlier". The counts
        // above rule that out for the callbacks, and this line rules it out for the request before
        // the next one relies on it.
        QVERIFY(m_events.indexOf(QStringLiteral("uploaded:1")) < m_events.indexOf(QStringLiteral("request:/addTask")));
        QVERIFY(m_events.indexOf(QStringLiteral("request:/addTask")) < m_events.indexOf(QStringLiteral("submitted:1")));
        QCOMPARE(LogCapture::toasts(), QStringList{"提交换脸任务"});
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("提交换脸任务-结果:")).size(), 1);

        // One entry per report, keyed by each picture's own file.
        QVERIFY(!m_progress.isEmpty());
        QSet<QUrl> keys;
        for (const UploadProgressMap &m : std::as_const(m_progress)) {
            // Must hold before begin() is read: a failed QCOMPARE leaves the function, so an empty
            // map is not dereferenced.
            QCOMPARE(m.size(), 1);
            keys.insert(m.begin().key());
        }
        // Comparing whole sets demands a report for both pictures and none under a foreign key.
        QCOMPARE(keys, QSet<QUrl>({local("p.png"), local("t.png")}));
    }

    // A picture that already has a remote address and no bytes skips both upload and registration.
    // The template is passed first here, so the roles must come from the kind and not from the
    // position in the list.
    void templateAlreadyOnTheService()
    {
        const auto portrait = picture(Kind::Source, "p.png", kPortrait);
        const auto templ = std::make_shared<AvatarDataModel>(std::nullopt, Kind::Target, std::nullopt,
                                                             QUrl("http://img.test/t9/thumbnail"));
        const auto result = submit({templ, portrait});
        QVERIFY(result && !result->has_value());
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvtar")).size(), 1);
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvatarBody")).size(), 1);
        QCOMPARE(bodyOf(m_server.requests(QStringLiteral("/uploadAvatarBody")).first()).value("type"), QJsonValue("Avatar"));
        QCOMPARE(templ->remoteURL, std::optional<QUrl>(QUrl("http://img.test/t9/thumbnail")));
        // The switch from "thumbnail" to "public" is made for the task request alone; the record
        // checked above keeps its t9/thumbnail address.
        QCOMPARE(bodyOf(m_server.requests(QStringLiteral("/addTask")).first()).value("target"),
                 QJsonValue("http://img.test/t9/public"));
        QCOMPARE(m_events.count(QStringLiteral("submitted:1")), 1);
    }

    // With no "/public" variant in the reply, the record keeps the thumbnail address it was given,
    // while the task asks for the public one derived from it.
    void thumbnailOnlyBecomesItsPublicVariant()
    {
        const auto portrait = picture(Kind::Source, "p.png", kPortrait + kThumbOnly);
        const auto templ = picture(Kind::Target, "t.png", kTemplate);
        QVERIFY(submit({portrait, templ}));
        QCOMPARE(portrait->remoteURL, std::optional<QUrl>(QUrl("http://img.test/portrait/thumbnail")));
        QCOMPARE(bodyOf(m_server.requests(QStringLiteral("/uploadAvatarBody")).constFirst()).contains("url"), true);
        QCOMPARE(bodyOf(m_server.requests(QStringLiteral("/addTask")).first()).value("source"),
                 QJsonValue("http://img.test/portrait/public"));
    }

    void failedUpload_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QStringList>("toasts");
        // A reply without variants is a request that went well, so no toast appears and the
        // returned error is the one sign of the failure.
        QTest::newRow("no variants") << kNoVariants << QStringList();
        QTest::newRow("server error") << kServerError << QStringList{"❌ Error！M", "M"};
    }
    // One bad upload stops the submission before either callback and before the task, yet the
    // pictures are handled independently, so the good one is still uploaded and registered.
    void failedUpload()
    {
        QFETCH(QByteArray, marker);
        QFETCH(QStringList, toasts);
        const auto broken = picture(Kind::Source, "p.png", marker);
        const auto templ = picture(Kind::Target, "t.png", kTemplate);
        const auto result = submit({broken, templ});
        QVERIFY(result && result->has_value());
        // Both sides go through the same lookup, so the check does not depend on the language in
        // use.
        QCOMPARE((*result)->localizedDescription(), localized(QStringLiteral("存在上传失败图片")));
        // The other picture still went all the way; nothing else happened.
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvtar")).size(), 2);
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvatarBody")).size(), 1);
        QCOMPARE(templ->remoteURL, std::optional<QUrl>(QUrl("http://img.test/template/public")));
        QVERIFY(m_server.requests(QStringLiteral("/addTask")).isEmpty());
        QVERIFY(!m_events.join(' ').contains(QStringLiteral("uploaded")));
        QVERIFY(!m_events.join(' ').contains(QStringLiteral("submitted")));
        QCOMPARE(LogCapture::toasts(), toasts);
    }

    // The second column counts the pictures that end up with a valid address, as those are
    // registered even when the pair cannot be used.
    void unusablePair_data()
    {
        QTest::addColumn<QList<AvatarDataModelRef>>("models");
        QTest::addColumn<int>("registrations");
        QTest::newRow("one picture") << QList<AvatarDataModelRef>{picture(Kind::Source, "p.png", kPortrait)} << 1;
        QTest::newRow("two portraits") << QList<AvatarDataModelRef>{picture(Kind::Source, "p.png", kPortrait),
                                                                    picture(Kind::Source, "q.png", kPortrait)} << 2;
        // Two uploads but one registration: the picture whose address does not parse is left out.
        QTest::newRow("address not valid") << QList<AvatarDataModelRef>{picture(Kind::Source, "p.png", kBadAddress),
                                                                        picture(Kind::Target, "t.png", kTemplate)} << 1;
        // Both kinds are present, yet a third picture makes the set unusable.
        QTest::newRow("three pictures") << QList<AvatarDataModelRef>{picture(Kind::Source, "p.png", kPortrait),
                                                                     picture(Kind::Target, "t.png", kTemplate),
                                                                     picture(Kind::Target, "u.png", kTemplate)} << 3;
    }
    // Differs from a failed upload: no error is returned, the uploads are reported as done, and
    // the refusal arrives as submitted:0 with a toast.
    void unusablePair()
    {
        QFETCH(QList<AvatarDataModelRef>, models);
        QFETCH(int, registrations);
        const auto result = submit(models);
        QVERIFY(result && !result->has_value());
        QCOMPARE(m_server.requests(QStringLiteral("/uploadAvatarBody")).size(), registrations);
        QVERIFY(m_server.requests(QStringLiteral("/addTask")).isEmpty());
        // The pattern is tied to the start of the entry and drops the "request:" ones, leaving the
        // callbacks in their order.
        QCOMPARE(m_events.filter(QStringLiteral(":")).filter(QRegularExpression("^(uploaded|submitted)")),
                 QStringList({"uploaded:1", "submitted:0"}));
        QCOMPARE(LogCapture::toasts(), QStringList{"图片存在错误"});
    }

    void taskRequestFails()
    {
        m_server.script(QStringLiteral("/addTask"), ScriptedReply::json("{}", 500));
        QVERIFY(submit({picture(Kind::Source, "p.png", kPortrait), picture(Kind::Target, "t.png", kTemplate)}));
        QCOMPARE(m_server.requests(QStringLiteral("/addTask")).size(), 1);
        QCOMPARE(m_events.count(QStringLiteral("submitted:0")), 1); // not reported as a success
        QCOMPARE(m_events.count(QStringLiteral("submitted:1")), 0);
        // The first toast announces the submission before the reply is known; the second comes
        // from the failed request.
        QCOMPARE(LogCapture::toasts(), QStringList({"提交换脸任务", "❌ 出错啦！😭 出现错误"}));
        QCOMPARE(LogCapture::linesStartingWith(QStringLiteral("提交换脸任务-结果:")), QStringList{"提交换脸任务-结果:nil"});
    }

    // Runs the call twice, first with a Target picture and then with a Source alone, which ends
    // before a request to /uploadNewJIN.
    void newTemplateFromTarget()
    {
        int done = 0;
        const auto ok = awaitTask(api().uploadNewJINFromTarget(QStringLiteral("人像"), QStringLiteral("u1"),
                                                               {picture(Kind::Target, "t.png", kTemplate + kThumbOnly)},
                                                               [&done](bool) { ++done; }));
        QVERIFY(ok && !ok->has_value());
        QCOMPARE(done, 1);
        // The upload was answered with a thumbnail alone, so the public address here was derived
        // from it.
        QCOMPARE(bodyOf(m_server.requests(QStringLiteral("/uploadNewJIN")).first()),
                 QJsonObject({{"jin_cat_name", "人像"}, {"imageUrl", "http://img.test/template/public"}}));
        // This text is the "data" string of the scripted reply.
        QCOMPARE(LogCapture::toasts(), QStringList{"已添加"});

        // Without this the checks for no request and a single toast would see what the first call
        // left.
        LogCapture::clear();
        m_server.clearRequests();
        const auto none = awaitTask(api().uploadNewJINFromTarget(QStringLiteral("人像"), QStringLiteral("u1"),
                                                                 {picture(Kind::Source, "p.png", kPortrait)},
                                                                 [&done](bool) { ++done; }));
        QVERIFY(none && !none->has_value());
        // Still 1 from the first call: without a target the callback is not run.
        QCOMPARE(done, 1);
        QVERIFY(m_server.requests(QStringLiteral("/uploadNewJIN")).isEmpty());
        QCOMPARE(LogCapture::toasts(), QStringList{"target is nil"});
    }

    void codedForm()
    {
        // The name is the one required key; the other three fields may be missing.
        const auto onlyName = AvatarDataModel::decode(superjson::Json::parse(R"({"name":"Target"})"));
        QVERIFY(onlyName);
        QCOMPARE(onlyName->name, Kind::Target);
        QVERIFY(!onlyName->localURL && !onlyName->avatar && !onlyName->remoteURL);
        // Names are matched with their case, a missing name is refused, and an optional field of
        // the wrong type rejects the whole record.
        QVERIFY(!AvatarDataModel::decode(superjson::Json::parse(R"({"name":"target"})")));
        QVERIFY(!AvatarDataModel::decode(superjson::Json::parse("{\"localURL\":\"file:///a\"}")));
        QVERIFY(!AvatarDataModel::decode(superjson::Json::parse(R"({"name":"Source","avatar":5})")));

        // The length is given because the first byte is zero and would otherwise end the string.
        // The five bytes 00 01 70 6E 67 become "AAFwbmc=" in Base64.
        const AvatarDataModel full(local("p.png"), Kind::Source, QByteArray("\x00\x01png", 5), QUrl("http://img.test/a/public"));
        const superjson::Json coded = full.encode();
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(QString::fromStdString(coded.dump()),
                 QStringLiteral("{\"localURL\":\"file:///tmp/pictures/p.png\",\"name\":\"Source\",\"avatar\":\"AAFwbmc=\","
                                "\"remoteURL\":\"http://img.test/a/public\"}"));
        const auto back = AvatarDataModel::decode(coded);
        QVERIFY(back);
        QCOMPARE(back->localURL, full.localURL);
        QCOMPARE(back->avatar, full.avatar);
        QCOMPARE(back->remoteURL, full.remoteURL);
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output has to be included here,
// after its definition.
QTEST_MAIN(tst_FaceSwapSubmission)
#include "tst_FaceSwapSubmission.moc"
