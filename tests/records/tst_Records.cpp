#include "AppBasic/KitToast.h"
#include "json/Encoder.h"
#include "records/APIResonse.h"
#include "records/DateTransforms.h"
#include "records/FaceTask.h"
#include "records/HankoCreateUserResponse.h"
#include "records/JIN_Category_Model.h"
#include "records/JIN_Model.h"
#include "records/UploadImageResponse.h"
#include "records/UserAvatarFace.h"
#include "records/VelnoriaExtraSetting.h"
#include "records/VelnoriaUser.h"

#include <QTest>
#include <QTimeZone>

using superjson::Json;

namespace {

// Fixtures are written with ' for " to keep them readable.
QByteArray B(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

Json J(const char *text)
{
    Json json;
    if (!superjson::parseJSON(B(text).toStdString(), json))
        qFatal("bad fixture: %s", text);
    return json;
}

// Order-insensitive text of a tree, for comparisons.
QString text(const Json &json)
{
    return QString::fromStdString(nlohmann::json(json).dump());
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Stored text → record → stored text, through the JSON text as the app writes and reads it.
template <class T>
std::optional<T> throughText(const T &record)
{
    Json parsed;
    if (!superjson::parseJSON(superjson::toJSONText(record.toStored()).toStdString(), parsed))
        return std::nullopt;
    return T::fromStored(parsed);
}

QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message) { capturedLog << message; }

} // namespace

Q_DECLARE_METATYPE(Json)

class RecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ----- service user -----

    void velnoriaUserFromReply_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<Json>("expectedStored"); // every field, dates as seconds since 2001

        QTest::newRow("wire example")
            << J("{'UserID':'u_1','Email':'ann@example.test','Avatar':'https://img.example.test/i/av1/public','SUBS_COUNT':0,'end_date':'2024-12-31 23:59:59','UserName':'Ann','Invitations':2,'Tokens':40,'inviteReward':10,'payReward':0,'code':'INV123','created':'2024-01-02T03:04:05.678Z','updated':'2024-05-01 08:30:00'}")
            << J("{'UserID':'u_1','Email':'ann@example.test','Avatar':'https://img.example.test/i/av1/public','SUBS_COUNT':0,'end_date':757382399,'UserName':'Ann','Invitations':2,'Tokens':40,'inviteReward':10,'payReward':0,'code':'INV123','created':725857445.678,'updated':736245000}");
        QTest::newRow("empty object") << J("{}") << J("{}");
        QTest::newRow("nulls are absent")
            << J("{'UserID':null,'Tokens':null,'created':null,'Avatar':null}") << J("{}");
        QTest::newRow("numbers as text, text as numbers")
            << J("{'UserID':42,'Tokens':'40','Invitations':'+2','UserName':1.5}")
            << J("{'UserID':'42','UserName':'1.5','Invitations':2,'Tokens':40}");
        QTest::newRow("date forms swapped are no dates")
            << J("{'created':'2024-01-02 03:04:05','updated':'2024-01-02T03:04:05.678Z','end_date':1700000000}")
            << J("{}");
        QTest::newRow("created without milliseconds is no date")
            << J("{'created':'2024-01-02T03:04:05Z','UserID':'u'}") << J("{'UserID':'u'}");
        QTest::newRow("unknown keys ignored") << J("{'Extra':{'a':[1]},'code':'C'}") << J("{'code':'C'}");
        QTest::newRow("objects where text belongs")
            << J("{'Email':{'x':1},'UserID':'u'}") << J("{'UserID':'u','Email':''}");
    }

    void velnoriaUserFromReply()
    {
        QFETCH(Json, reply);
        QFETCH(Json, expectedStored);
        const VelnoriaUser user = VelnoriaUser::fromReply(reply);
        QCOMPARE(text(user.toStored()), text(expectedStored));
        // What was read is stored and read back exactly.
        const auto back = throughText(user);
        QVERIFY(back);
        QCOMPARE(text(back->toStored()), text(user.toStored()));
    }

    void velnoriaUserDatesAreUTC()
    {
        const VelnoriaUser user = VelnoriaUser::fromReply(
            J("{'created':'2024-01-02T03:04:05.678Z','updated':'2024-05-01 08:30:00','end_date':'2024-12-31 23:59:59'}"));
        QCOMPARE(user.created, utc(2024, 1, 2, 3, 4, 5, 678));
        QCOMPARE(user.updated, utc(2024, 5, 1, 8, 30, 0));
        QCOMPARE(user.end_date, utc(2024, 12, 31, 23, 59, 59));
        // The text form writes the reply form again, not the stored numbers.
        const QString text = user.description();
        QVERIFY2(text.contains(QStringLiteral("\"2024-01-02T03:04:05.678Z\"")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\"2024-05-01 08:30:00\"")), qPrintable(text));
        QCOMPARE(VelnoriaUser().description().simplified().remove(u' '), QStringLiteral("{}"));
    }

    void velnoriaUserStoredFormIsStrict_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("all fields") << J("{'UserID':'u','Tokens':1,'created':725857445.678}") << true;
        QTest::newRow("nulls") << J("{'UserID':null,'created':null}") << true;
        QTest::newRow("count as text") << J("{'Tokens':'1'}") << false;
        QTest::newRow("date as text") << J("{'created':'2024-01-02T03:04:05.678Z'}") << false;
        QTest::newRow("id as number") << J("{'UserID':7}") << false;
        QTest::newRow("fractional count") << J("{'Tokens':1.5}") << false;
        QTest::newRow("not an object") << J("[1]") << false;
    }

    void velnoriaUserStoredFormIsStrict()
    {
        QFETCH(Json, stored);
        QFETCH(bool, decodes);
        QCOMPARE(VelnoriaUser::fromStored(stored).has_value(), decodes);
    }

    void velnoriaUserEqualityAndHash_data()
    {
        QTest::addColumn<VelnoriaUser>("other");
        QTest::addColumn<bool>("equal");
        VelnoriaUser base = VelnoriaUser::fromReply(J("{'UserID':'u','Email':'e','Tokens':1,'Avatar':'a','code':'c'}"));
        auto with = [&](auto change) { VelnoriaUser u = base; change(u); return u; };
        QTest::newRow("same") << base << true;
        QTest::newRow("UserID differs") << with([](VelnoriaUser &u) { u.UserID = QStringLiteral("v"); }) << true;
        QTest::newRow("Email differs") << with([](VelnoriaUser &u) { u.Email.reset(); }) << true;
        QTest::newRow("code differs") << with([](VelnoriaUser &u) { u.code = QStringLiteral("d"); }) << true;
        QTest::newRow("dates differ") << with([](VelnoriaUser &u) { u.created = utc(2024, 1, 1, 0, 0, 0); u.end_date = u.created; }) << true;
        QTest::newRow("Tokens differ") << with([](VelnoriaUser &u) { u.Tokens = 2; }) << false;
        QTest::newRow("Tokens absent") << with([](VelnoriaUser &u) { u.Tokens.reset(); }) << false;
        QTest::newRow("Avatar differs") << with([](VelnoriaUser &u) { u.Avatar = QStringLiteral("b"); }) << false;
        QTest::newRow("SUBS_COUNT present") << with([](VelnoriaUser &u) { u.SUBS_COUNT = 0; }) << false;
        QTest::newRow("payReward present") << with([](VelnoriaUser &u) { u.payReward = 0; }) << false;
    }

    void velnoriaUserEqualityAndHash()
    {
        QFETCH(VelnoriaUser, other);
        QFETCH(bool, equal);
        const VelnoriaUser base = VelnoriaUser::fromReply(J("{'UserID':'u','Email':'e','Tokens':1,'Avatar':'a','code':'c'}"));
        QCOMPARE(base == other, equal);
        if (equal)
            QCOMPARE(qHash(base), qHash(other));
    }

    // ----- authentication user -----

    void hankoUserFromReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Json>("expectedStored");
        QTest::addColumn<QString>("userIDOrID");
        QTest::addColumn<QString>("emailOrEmailID");

        QTest::newRow("wire example")
            << B("{'user_id':'h_1','email_id':'e_1','email':'ann@example.test','id':'h_1','created_at':'2024-01-02T03:04:05.678Z','updated_at':'2024-01-02T03:04:05.678Z','verified':true,'webauthn_credentials':{'id':'cred-1'}}")
            << J("{'user_id':'h_1','email_id':'e_1','email':'ann@example.test','id':'h_1','created_at':'2024-01-02T03:04:05.678Z','updated_at':'2024-01-02T03:04:05.678Z','verified':true,'webauthn_credentials':{'id':'cred-1'}}")
            << "h_1" << "ann@example.test";
        QTest::newRow("id stands in") << B("{'id':'a','email_id':'b'}") << J("{'email_id':'b','id':'a'}")
                                      << "a" << "b";
        QTest::newRow("empty") << QByteArray("{}") << J("{}") << QString() << QString();
        QTest::newRow("verified null") << B("{'verified':null,'email':'x'}") << J("{'email':'x'}")
                                       << QString() << "x";
        QTest::newRow("verified as text") << B("{'verified':'yes'}") << J("{'verified':true}")
                                          << QString() << QString();
        QTest::newRow("numbers as text") << B("{'user_id':12,'email':'e'}")
                                         << J("{'user_id':'12','email':'e'}") << "12" << "e";
        QTest::newRow("credential without id")
            << B("{'webauthn_credentials':{}}") << J("{'webauthn_credentials':{'id':''}}")
            << QString() << QString();
        QTest::newRow("json text in a string")
            << QByteArray("{\"webauthn_credentials\":\"{\\\"id\\\":\\\"c\\\"}\"}") << J("{'webauthn_credentials':{'id':'c'}}")
            << QString() << QString();
    }

    void hankoUserFromReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Json, expectedStored);
        QFETCH(QString, userIDOrID);
        QFETCH(QString, emailOrEmailID);
        const auto user = HankoCreateUserResponse::fromReplyText(reply);
        QVERIFY(user);
        QCOMPARE(text(user->toStored()), text(expectedStored));
        QCOMPARE(user->userIDOrID().value_or(QString()), userIDOrID);
        QCOMPARE(user->emailOrEmailID().value_or(QString()), emailOrEmailID);
        const auto back = throughText(*user);
        QVERIFY(back);
        QCOMPARE(text(back->toStored()), text(expectedStored));
    }

    void hankoUserEdges()
    {
        QCOMPARE(HankoCreateUserResponse::fromReplyText("not json"), std::nullopt);
        QCOMPARE(HankoCreateUserResponse::fromReplyText(""), std::nullopt);
        // The field itself stays absent when only "id" came.
        QCOMPARE(HankoCreateUserResponse::fromReplyText(B("{'id':'a'}"))->userID, std::nullopt);
        // The stored form is strict.
        QVERIFY(!HankoCreateUserResponse::fromStored(J("{'webauthn_credentials':[]}")));
        QVERIFY(!HankoCreateUserResponse::fromStored(J("{'webauthn_credentials':{}}")));
        QVERIFY(!HankoCreateUserResponse::fromStored(J("{'verified':'yes'}")));
        QVERIFY(HankoCreateUserResponse::fromStored(J("{'verified':null,'other':1}")));
        QCOMPARE(text(HankoCreateUserResponse().toStored()), text(J("{}")));
    }

    void hankoUserEqualityAndHash()
    {
        auto h = [](const char *text) { return *HankoCreateUserResponse::fromReplyText(B(text)); };
        const auto a = h("{'user_id':'u','email':'e','created_at':'1','verified':true}");
        const auto b = h("{'user_id':'u','email':'e','created_at':'2','verified':false}");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(h("{'id':'a'}") == h("{'user_id':'a'}"));
        QCOMPARE(qHash(h("{'id':'a'}")), qHash(h("{'user_id':'a'}")));
        QVERIFY(!(h("{'id':'a'}") == h("{'id':'a','email':'e'}")));
        QVERIFY(h("{}") == h("{}"));
    }

    // ----- service-wide settings -----

    void extraSettingFromReply()
    {
        const VelnoriaExtraSetting defaults;
        QCOMPARE(VelnoriaExtraSetting::fromReply(J("{}")), defaults);
        QCOMPARE(defaults.inReviewVersion, QStringLiteral("0.1.0"));
        QCOMPARE(defaults.limit_token_4_32, 32768);

        const auto partial = VelnoriaExtraSetting::fromReply(J("{'blacklist':['blocked@example.test'],'prompt_35_16':2}"));
        QCOMPARE(partial.blacklist, QStringList{QStringLiteral("blocked@example.test")});
        QCOMPARE(partial.prompt_35_16, 2.0);
        VelnoriaExtraSetting expected;
        expected.blacklist = partial.blacklist;
        expected.prompt_35_16 = 2.0;
        QCOMPARE(partial, expected);

        // Nulls keep the defaults; convertible values are converted; the rest fall back.
        const auto messy = VelnoriaExtraSetting::fromReply(
            J("{'completion_4_8':null,'prompt_4_8':'16','supportAlipay':'false','limit_token_3_5':'many','good_review_award':2.0,'inReviewVersion':120,'intro_text':null,'blacklist':'nobody'}"));
        QCOMPARE(messy.completion_4_8, 30);
        QCOMPARE(messy.prompt_4_8, 16);
        QCOMPARE(messy.supportAlipay, false);
        QCOMPARE(messy.good_review_award, 2);
        QCOMPARE(messy.inReviewVersion, QStringLiteral("120"));
        QCOMPARE(messy.intro_text, defaults.intro_text);
        QCOMPARE(messy.blacklist, QStringList());
    }

    void extraSettingStoredForm()
    {
        VelnoriaExtraSetting setting;
        setting.blacklist = {QStringLiteral("a@x"), QStringLiteral("b@x")};
        setting.prompt_35_16 = 0.1;
        const Json stored = setting.toStored();
        QCOMPARE(stored.size(), std::size_t(16));
        QCOMPARE(stored.begin().key(), std::string("intro_text"));
        QCOMPARE((--stored.end()).key(), std::string("inReviewVersion"));
        QCOMPARE(throughText(setting), setting);

        Json missing = stored;
        missing.erase("inReviewVersion");
        QCOMPARE(VelnoriaExtraSetting::fromStored(missing), std::nullopt);
        Json wrongKind = stored;
        wrongKind["completion_4_8"] = "30";
        QCOMPARE(VelnoriaExtraSetting::fromStored(wrongKind), std::nullopt);
        Json integerDouble = stored;
        integerDouble["prompt_35_16"] = 2; // a whole number is still a number
        QCOMPARE(VelnoriaExtraSetting::fromStored(integerDouble)->prompt_35_16, 2.0);
    }

    void emailBlockCheck()
    {
        VelnoriaExtraSetting setting;
        VelnoriaUser user;
        QVERIFY(setting.blocks(user)); // no e-mail: blocked even with an empty list
        user.Email = QStringLiteral("Ann@example.test");
        QVERIFY(!setting.blocks(user));
        setting.blacklist = {QStringLiteral("ann@example.test")};
        QVERIFY(!setting.blocks(user)); // letter case counts
        setting.blacklist << QStringLiteral("Ann@example.test");
        QVERIFY(setting.blocks(user));
    }

    // ----- face-swap task -----

    void faceTaskFromReply()
    {
        const FaceTask task = FaceTask::fromReply(
            J("{'ID':'t_42','UserID':'u_1','Source':'https://img.example.test/i/src/public','TargetURL':'https://img.example.test/i/tpl/public','TaskStatus':'success','OutputURL':'https://img.example.test/i/out/public','CreatedTime':'2024-05-01 08:30:00','Duration':12.5}"));
        QCOMPARE(task.ID, QStringLiteral("t_42"));
        QCOMPARE(task.UserID, QStringLiteral("u_1"));
        QCOMPARE(task.Source, QUrl(QStringLiteral("https://img.example.test/i/src/public")));
        QCOMPARE(task.TargetURL, QUrl(QStringLiteral("https://img.example.test/i/tpl/public")));
        QCOMPARE(task.TaskStatus, FaceTaskStatus::success);
        QCOMPARE(task.OutputURL, QUrl(QStringLiteral("https://img.example.test/i/out/public")));
        QCOMPARE(task.CreatedTime, utc(2024, 5, 1, 8, 30, 0));
        QCOMPARE(task.Duration, 12.5);
        QVERIFY(!task.isProcessing());
        QCOMPARE(task.id(), task.ID);
        const auto back = throughText(task);
        QVERIFY(back);
        QCOMPARE(text(back->toStored()), text(task.toStored()));
        QCOMPARE(back->CreatedTime, task.CreatedTime);
    }

    void faceTaskImperfectReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<Json>("expectedStoredWithoutID");
        QTest::newRow("status in other case") << J("{'TaskStatus':'Processing'}") << J("{}");
        QTest::newRow("unknown status") << J("{'TaskStatus':'queued'}") << J("{}");
        QTest::newRow("status as number") << J("{'TaskStatus':1}") << J("{}");
        QTest::newRow("extended date form") << J("{'CreatedTime':'2024-05-01T08:30:00Z'}") << J("{}");
        QTest::newRow("date as number") << J("{'CreatedTime':736245000}") << J("{}");
        QTest::newRow("address as number") << J("{'Source':5,'OutputURL':null}") << J("{}");
        QTest::newRow("address with blanks") << J("{'TargetURL':'not an address'}") << J("{}");
        QTest::newRow("empty address") << J("{'OutputURL':''}") << J("{}");
        QTest::newRow("duration as text") << J("{'Duration':'12.5'}") << J("{'Duration':12.5}");
        QTest::newRow("duration as integer") << J("{'Duration':3}") << J("{'Duration':3.0}");
        QTest::newRow("user as number") << J("{'UserID':7}") << J("{'UserID':'7'}");
        QTest::newRow("address kept as written")
            << J("{'Source':'https://img.example.test/i/a%20b/public?v=2'}")
            << J("{'Source':'https://img.example.test/i/a%20b/public?v=2'}");
    }

    void faceTaskImperfectReplies()
    {
        QFETCH(Json, reply);
        QFETCH(Json, expectedStoredWithoutID);
        reply["ID"] = "t";
        Json expected = J("{'ID':'t'}");
        expected.update(expectedStoredWithoutID);
        QCOMPARE(text(FaceTask::fromReply(reply).toStored()), text(expected));
    }

    void faceTaskIdentity()
    {
        const FaceTask a = FaceTask::fromReply(J("{}"));
        const FaceTask b = FaceTask::fromReply(J("{'ID':null}"));
        QCOMPARE(a.ID.size(), 36);
        QCOMPARE(b.ID.size(), 36);
        QVERIFY(a.ID != b.ID);
        QVERIFY(!(a == b));
        QCOMPARE(FaceTask::fromReply(J("{'ID':42}")).ID, QStringLiteral("42"));
        QCOMPARE(FaceTask().toStored().size(), std::size_t(1)); // only "ID"
        QVERIFY(FaceTask::fromReply(J("{'TaskStatus':'processing'}")).isProcessing());
        QVERIFY(!FaceTask().isProcessing());
    }

    void faceTaskEqualityAndHash()
    {
        auto t = [](const char *text) { return FaceTask::fromReply(J(text)); };
        const FaceTask base = t("{'ID':'t','OutputURL':'https://x.test/o','TaskStatus':'success','Duration':1.5,'Source':'https://x.test/s','CreatedTime':'2024-05-01 08:30:00','UserID':'u'}");
        const FaceTask otherInputs = t("{'ID':'t','OutputURL':'https://x.test/o','TaskStatus':'success','Duration':1.5,'Source':'https://x.test/other','TargetURL':'https://x.test/t','UserID':'v'}");
        QVERIFY(base == otherInputs);
        QCOMPARE(qHash(base), qHash(otherInputs));
        QVERIFY(!(base == t("{'ID':'t','TaskStatus':'success','Duration':1.5}")));
        const FaceTask otherStatus = t("{'ID':'t','OutputURL':'https://x.test/o','TaskStatus':'fail','Duration':1.5}");
        const FaceTask otherID = t("{'ID':'u','OutputURL':'https://x.test/o','TaskStatus':'success','Duration':1.5}");
        const FaceTask noDuration = t("{'ID':'t','OutputURL':'https://x.test/o','TaskStatus':'success'}");
        QVERIFY(!(base == otherStatus));
        QVERIFY(!(base == otherID));
        QVERIFY(!(base == noDuration));
    }

    void faceTaskStoredFormIsStrict_data()
    {
        QTest::addColumn<Json>("stored");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("only ID") << J("{'ID':'t'}") << true;
        QTest::newRow("no ID") << J("{'UserID':'u'}") << false;
        QTest::newRow("ID as number") << J("{'ID':1}") << false;
        QTest::newRow("unknown status") << J("{'ID':'t','TaskStatus':'Processing'}") << false;
        QTest::newRow("known status") << J("{'ID':'t','TaskStatus':'fail'}") << true;
        QTest::newRow("null optionals") << J("{'ID':'t','Duration':null,'Source':null}") << true;
        QTest::newRow("duration as text") << J("{'ID':'t','Duration':'1'}") << false;
    }

    void faceTaskStoredFormIsStrict()
    {
        QFETCH(Json, stored);
        QFETCH(bool, decodes);
        QCOMPARE(FaceTask::fromStored(stored).has_value(), decodes);
    }

    void faceTaskStatusTexts()
    {
        QCOMPARE(rawValue(FaceTaskStatus::processing), QStringLiteral("processing"));
        QCOMPARE(faceTaskStatusFromRaw(QStringLiteral("fail")), FaceTaskStatus::fail);
        QCOMPARE(faceTaskStatusFromRaw(QStringLiteral("Fail")), std::nullopt);
        QCOMPARE(displayTextKey(FaceTaskStatus::success), QStringLiteral("完成"));
        QCOMPARE(symbolName(FaceTaskStatus::processing), QStringLiteral("hourglass"));
        QCOMPARE(qHash(FaceTaskStatus::fail), qHash(QStringLiteral("fail")));
    }

    // ----- templates, categories, user pictures -----

    void templateRecordsFromReply()
    {
        const JIN_Model jin = JIN_Model::fromReply(J(
            "{'ID':'j1','category_id':'c1','category_name':'Beach','image_url':'https://img.example.test/i/j1/thumbnail','CreatedAt':'2024-05-01 08:30:00'}"));
        QCOMPARE(jin.ID, QStringLiteral("j1"));
        QCOMPARE(jin.category_id, QStringLiteral("c1"));
        QCOMPARE(jin.category_name, QStringLiteral("Beach"));
        QCOMPARE(jin.image_url->toString(), QStringLiteral("https://img.example.test/i/j1/thumbnail"));
        QCOMPARE(jin.CreatedAt, utc(2024, 5, 1, 8, 30, 0));

        const JIN_Category_Model category = JIN_Category_Model::fromReply(J("{'ID':'c1','CatName':'海边','CreatedAt':'2024-05-01 08:30:00'}"));
        QCOMPARE(category.CatName, QStringLiteral("海边"));
        QCOMPARE(category.CreatedAt, utc(2024, 5, 1, 8, 30, 0));

        const UserAvatarFace face = UserAvatarFace::fromReply(J(
            "{'ID':'p1','UserID':'u_1','AType':'Avatar','ImageURL':'https://img.example.test/i/p1/public','CreatedAt':'2024-05-01 08:30:00'}"));
        QCOMPARE(face.AType, NetworkAPIUploadAvatarBodyType::Avatar);
        QCOMPARE(face.ImageURL, QUrl(QStringLiteral("https://img.example.test/i/p1/public")));
        QCOMPARE(face.UserID, QStringLiteral("u_1"));

        for (const Json &stored : {jin.toStored(), category.toStored(), face.toStored()})
            QVERIFY(stored.size() == 5 || stored.size() == 3);
        QCOMPARE(text(throughText(jin)->toStored()), text(jin.toStored()));
        QCOMPARE(text(throughText(face)->toStored()), text(face.toStored()));
        QCOMPARE(throughText(category)->CreatedAt, category.CreatedAt);
    }

    void templateRecordsImperfect()
    {
        QCOMPARE(text(JIN_Model::fromReply(J("{}")).toStored()), text(J("{}")));
        QCOMPARE(text(JIN_Model().toStored()), text(J("{}")));
        QCOMPARE(text(JIN_Model::fromReply(J("{'image_url':5,'CreatedAt':'2024-05-01T08:30:00Z'}")).toStored()), text(J("{}")));
        QCOMPARE(UserAvatarFace::fromReply(J("{'AType':'avatar'}")).AType, std::nullopt);
        QCOMPARE(UserAvatarFace::fromReply(J("{'AType':'Body'}")).AType, NetworkAPIUploadAvatarBodyType::Body);
        QVERIFY(!UserAvatarFace::fromStored(J("{'AType':'avatar'}")));
        QVERIFY(!JIN_Category_Model::fromStored(J("{'ID':3}")));
        QCOMPARE(JIN_Category_Model::fromReply(J("{'ID':3}")).ID, QStringLiteral("3"));
        QCOMPARE(rawValue(NetworkAPIUploadAvatarBodyType::Body), QStringLiteral("Body"));
        QCOMPARE(networkAPIUploadAvatarBodyTypeFromRaw(QStringLiteral("body")), std::nullopt);
    }

    void templateRecordsEqualByIDAlone()
    {
        const auto a = JIN_Model::fromReply(J("{'ID':'j1','category_name':'Beach'}"));
        const auto b = JIN_Model::fromReply(J("{'ID':'j1','category_name':'Snow','image_url':'https://x.test/i'}"));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(JIN_Model() == JIN_Model());
        QVERIFY(!(JIN_Model() == a));
        const auto c = UserAvatarFace::fromReply(J("{'ID':'p','AType':'Avatar'}"));
        const auto d = UserAvatarFace::fromReply(J("{'ID':'p','AType':'Body'}"));
        QVERIFY(c == d);
        QCOMPARE(qHash(c), qHash(d));
        QCOMPARE(qHash(JIN_Category_Model::fromReply(J("{'ID':'x','CatName':'1'}"))),
                 qHash(JIN_Category_Model::fromReply(J("{'ID':'x','CatName':'2'}"))));
    }

    // ----- upload result and envelope -----

    void uploadResultAndAddress_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QString>("address");
        QTest::newRow("wire example")
            << J("{'result':{'id':'img1','filename':'u_1.png','uploaded':'2024-05-01T08:30:00.000Z','requireSignedURLs':false,'variants':['https://img.example.test/i/img1/thumbnail','https://img.example.test/i/img1/public']},'success':true,'errors':[],'messages':[]}")
            << QStringLiteral("https://img.example.test/i/img1/public");
        QTest::newRow("thumbnail when no public")
            << J("{'result':{'variants':['https://x.test/i/1/medium','https://x.test/i/1/thumbnail']}}")
            << QStringLiteral("https://x.test/i/1/thumbnail");
        QTest::newRow("medium only") << J("{'result':{'variants':['https://x.test/i/1/medium']}}") << QString();
        QTest::newRow("substring counts")
            << J("{'result':{'variants':['https://x.test/i/1/thumbnail','https://x.test/i/1/publicity']}}")
            << QStringLiteral("https://x.test/i/1/publicity");
        QTest::newRow("result null") << J("{'result':null}") << QString();
        QTest::newRow("variants empty") << J("{'result':{'variants':[]}}") << QString();
        QTest::newRow("variants not a list") << J("{'result':{'variants':'https://x.test/i/1/public'}}") << QString();
    }

    void uploadResultAndAddress()
    {
        QFETCH(Json, payload);
        QFETCH(QString, address);
        const UploadImageResponse upload = UploadImageResponse::fromReply(payload);
        QCOMPARE(upload.pictureAddress().value_or(QString()), address);
        QCOMPARE(throughText(upload), upload);
    }

    void envelopes()
    {
        capturedLog.clear();
        QStringList toasts;
        setKitToastPresenter([&](const QString &title, const QString &) { toasts << title; });
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);

        const auto onlySuccess = APIResonse<VelnoriaUser>::fromReplyBody(B("{'success':true}"));
        QVERIFY(onlySuccess.success);
        QCOMPARE(onlySuccess.result().has_value(), false);
        QVERIFY(capturedLog.isEmpty());

        const auto ungated = APIResonse<VelnoriaUser>::fromReplyBody(B("{'success':false,'data':{'UserID':'u','Tokens':'3'}}"));
        QVERIFY(!ungated.success);
        const auto user = ungated.result();
        QVERIFY(user);
        QCOMPARE(user->Tokens, 3);
        QCOMPARE(capturedLog.size(), 1);
        QVERIFY(capturedLog.last().startsWith(QStringLiteral("✅ APIResonse result(): {")));
        QVERIFY(toasts.isEmpty()); // a record is printed, not shown

        const auto failed = APIResonse<VelnoriaUser>::fromReplyBody(B("{'error':'JWT is expired','data':{'UserID':'u'}}"));
        QVERIFY(failed.data); // a caller reading data directly still sees it
        QCOMPARE(failed.result(), std::nullopt);
        QCOMPARE(capturedLog.last(), QStringLiteral("❌ 出错啦！❌ 出错啦！ JWT is expired"));

        const auto text = APIResonse<QString>::fromReplyBody(B("{'success':true,'data':'task created'}"));
        QCOMPARE(text.result(), QStringLiteral("task created"));
        QCOMPARE(capturedLog.last(), QStringLiteral("✅ APIResonse result(): task created"));
        QCOMPARE(toasts, QStringList{QStringLiteral("✅ APIResonse result(): task created")});

        const auto list = APIResonse<std::vector<FaceTask>>::fromReplyBody(
            B("{'success':true,'data':[{'ID':'t_1','TaskStatus':'processing'},7,{'ID':'t_2'}]}"));
        QVERIFY(list.data);
        QCOMPARE(list.data->size(), std::size_t(2));
        QCOMPARE(list.data->at(1).ID, QStringLiteral("t_2"));

        const auto notJSON = APIResonse<VelnoriaUser>::fromReplyBody(QByteArray("<html>Bad Gateway</html>"));
        QVERIFY(!notJSON.success && !notJSON.data && !notJSON.error);
        const auto array = APIResonse<VelnoriaUser>::fromReplyBody(QByteArray("[1,2]"));
        QVERIFY(!array.success && !array.data);
        const auto wrongPayload = APIResonse<VelnoriaUser>::fromReplyBody(B("{'success':'true','data':'u'}"));
        QVERIFY(wrongPayload.success);
        QCOMPARE(wrongPayload.data.has_value(), false);
        const auto listNotList = APIResonse<std::vector<FaceTask>>::fromReplyBody(B("{'data':{'ID':'t'}}"));
        QCOMPARE(listNotList.data.has_value(), false);

        const auto upload = APIResonse<UploadImageResponse>::fromReplyBody(
            B("{'success':true,'data':{'result':{'variants':['https://x.test/i/1/public']}}}"));
        QCOMPARE(upload.data->pictureAddress(), QStringLiteral("https://x.test/i/1/public"));

        const auto fromTree = APIResonse<JIN_Category_Model>::fromReply(J("{'success':1,'data':{'ID':'c'}}"));
        QVERIFY(fromTree.success);
        QCOMPARE(fromTree.data->ID, QStringLiteral("c"));

        qInstallMessageHandler(previous);
        setKitToastPresenter({});
    }

    // ----- date texts -----

    void dateTexts_data()
    {
        QTest::addColumn<ServiceDateLayout>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        using enum ServiceDateLayout;
        QTest::newRow("normal") << Normal << "2024-05-01 08:30:00" << utc(2024, 5, 1, 8, 30, 0);
        QTest::newRow("normal leap day") << Normal << "2024-02-29 23:59:59" << utc(2024, 2, 29, 23, 59, 59);
        QTest::newRow("normal no such day") << Normal << "2023-02-29 00:00:00" << QDateTime();
        QTest::newRow("normal one digit") << Normal << "2024-05-01 8:30:00" << QDateTime();
        QTest::newRow("normal trailing") << Normal << "2024-05-01 08:30:00Z" << QDateTime();
        QTest::newRow("normal with T") << Normal << "2024-01-02T03:04:05" << QDateTime();
        QTest::newRow("normal wide digits") << Normal << "２０２４-05-01 08:30:00" << QDateTime();
        QTest::newRow("normal hour 24") << Normal << "2024-05-01 24:00:00" << QDateTime();
        QTest::newRow("sss") << SSS << "2024-01-02T03:04:05.678Z" << utc(2024, 1, 2, 3, 4, 5, 678);
        QTest::newRow("sss no millis") << SSS << "2024-01-02T03:04:05Z" << QDateTime();
        QTest::newRow("sss offset") << SSS << "2024-01-02T03:04:05.678+08:00" << QDateTime();
        QTest::newRow("ssz") << ssz << "2024-01-02T03:04:05z" << utc(2024, 1, 2, 3, 4, 5);
        QTest::newRow("ssz upper Z") << ssz << "2024-01-02T03:04:05Z" << QDateTime();
        QTest::newRow("ssz millis") << ssz << "2024-01-02T03:04:05.678z" << QDateTime();
        QTest::newRow("ssz no letter") << ssz << "2024-01-02T03:04:05" << QDateTime();
        QTest::newRow("ssZ") << ssZ << "2024-12-31T23:59:59Z" << utc(2024, 12, 31, 23, 59, 59);
        QTest::newRow("ssZ lower z") << ssZ << "2024-12-31T23:59:59z" << QDateTime();
        QTest::newRow("ssZ offset") << ssZ << "2024-12-31T23:59:59+0000" << QDateTime();
        QTest::newRow("ssZ no such month") << ssZ << "2024-13-01T00:00:00Z" << QDateTime();
    }

    // Reading a text and writing the date back gives the same text; JSON that is no text gives no date.
    void dateTexts()
    {
        QFETCH(ServiceDateLayout, layout);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto check = [&]<class Transform>(Transform transform) {
            QCOMPARE(Transform::fromText(text).value_or(QDateTime()), expected);
            QDateTime read;
            QCOMPARE(transform.fromJson(superjson::Json(text.toStdString()), read), expected.isValid());
            QVERIFY(!transform.fromJson(superjson::Json(20240102), read));
            QVERIFY(!transform.fromJson(superjson::Json(), read));
            if (expected.isValid()) {
                QCOMPARE(read, expected);
                QCOMPARE(Transform::toText(expected), text);
                QCOMPARE(QString::fromStdString(transform.toJson(expected.toOffsetFromUtc(8 * 3600)).template get<std::string>()), text);
            }
        };
        switch (layout) {
        case ServiceDateLayout::Normal: return check(ISO8601NormalDateTransform{});
        case ServiceDateLayout::SSS: return check(ISO8601SSSDateTransform{});
        case ServiceDateLayout::ssz: return check(ISO8601sszDateTransform{});
        case ServiceDateLayout::ssZ: return check(ISO8601ssZDateTransform{});
        }
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_Records.moc"
