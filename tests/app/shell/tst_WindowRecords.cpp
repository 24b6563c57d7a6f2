/*
 * Checks the window's plain records without opening a window: JIN and JIN_Category, the state and
 * signals of GlobalKeys, and the JSON form of SettingsData. Most records are built from short JSON
 * texts through J() and fromReply, then compared directly or after being stored and read back.
 * Equality and hashing are tested together, since equal values must have equal hashes. The
 * GlobalKeys tests change only their own instances, so no state passes from one test to the next.
 */
#include "app/shell/GlobalKeys.h"
#include "app/shell/JIN.h"
#include "app/shell/JIN_Category.h"
#include "app/shell/SettingsData.h"
#include "json/Encoder.h"
#include "records/JIN_Category_Model.h"
#include "records/JIN_Model.h"
#include "records/UserAvatarFace.h"

#include <QSignalSpy>
#include <QTest>

using superjson::Json;

namespace {

// Fixtures use single quotes to stay readable: {'ID':'p1'} is parsed as {"ID":"p1"}. Every single
// quote is replaced, so a value can't contain an apostrophe. A text that doesn't parse stops the
// whole program, because then the test itself is wrong.
Json J(const char *text)
{
    Json json;
    if (!superjson::parseJSON(QByteArray(text).replace('\'', '"').toStdString(), json))
        qFatal("bad fixture: %s", text);
    return json;
}

// The category name is the same for every record, so two results differ only in the arguments
// given here.
JIN jin(const char *uuid, std::optional<QString> categoryID, std::optional<QUrl> imageUrl = {},
        std::optional<QUrl> localUrl = {})
{
    return JIN{QString::fromLatin1(uuid), std::move(categoryID), QStringLiteral("风景"), std::move(imageUrl),
               std::move(localUrl)};
}

// The second reply always has the id 'h', so two users differ only in the text passed in.
MainUserPtr user(const char *velnoria)
{
    return MainUser::create(VelnoriaUser::fromReply(J(velnoria)), HankoCreateUserResponse::fromReply(J("{'user_id':'h'}")));
}

} // namespace

// The window's picture and category records, its app-wide state and its settings record.
class tst_WindowRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void jinIdentity()
    {
        const QUrl picture(QStringLiteral("https://img.test/i/abc/public"));
        // categoryID takes no part in equality or hashing.
        QCOMPARE(jin("a", QStringLiteral("c1"), picture), jin("a", QStringLiteral("c2"), picture));
        // Equal records must have equal hashes, so a category of "c1" and no category at all have
        // to hash alike.
        QCOMPARE(qHash(jin("a", QStringLiteral("c1"), picture)), qHash(jin("a", std::nullopt, picture)));
        QVERIFY(!(jin("a", {}, picture) == jin("a", {}, std::nullopt)));
        QVERIFY(!(jin("a", {}) == jin("b", {})));
        // The list identity holds the file address: a picked file is not the bare stand-in.
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/u/body.png"));
        QVERIFY(JIN::pickedBody(file).id() != JIN::myNewUploadBody().id());
        // Picking the same file twice gives equal records, because the uuid is a fixed text and
        // not a fresh one.
        QCOMPARE(JIN::pickedBody(file), JIN::pickedBody(file));
        QCOMPARE(JIN::pickedBody(file).uuid, QStringLiteral("my_new_upload_body"));
        QCOMPARE(JIN::pickedAvatar(file).categoryID, QStringLiteral("my_upload_avatar_category"));
        QCOMPARE(JIN::pickedAvatar(file).categoryName, QStringLiteral("上传头像"));
        QCOMPARE(JIN::pickedAvatar(file).localUrl, file);
    }

    void displayURL_data()
    {
        QTest::addColumn<std::optional<QUrl>>("imageUrl");
        QTest::addColumn<std::optional<QUrl>>("localUrl");
        QTest::addColumn<std::optional<QUrl>>("shown");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/me.png"));
        // The address wins over the file, and its last part changes from "public" to "medium" for
        // display.
        QTest::newRow("address over file") << std::optional(QUrl("https://img.test/i/abc/public")) << std::optional(file)
                                           << std::optional(QUrl("https://img.test/i/abc/medium"));
        QTest::newRow("file alone") << std::optional<QUrl>() << std::optional(file) << std::optional(file);
        // The optional holds a value here, but the QUrl in it is invalid. That must count as no
        // address, so the file is shown.
        QTest::newRow("an invalid address falls back") << std::optional(QUrl()) << std::optional(file) << std::optional(file);
        QTest::newRow("nothing") << std::optional<QUrl>() << std::optional<QUrl>() << std::optional<QUrl>();
    }
    void displayURL()
    {
        QFETCH(std::optional<QUrl>, imageUrl);
        QFETCH(std::optional<QUrl>, localUrl);
        QFETCH(std::optional<QUrl>, shown);
        QCOMPARE(jin("a", {}, imageUrl, localUrl).displayURL(), shown);
    }

    void buildersFromServiceRecords()
    {
        const JIN fromTemplate = JIN::fromTemplate(JIN_Model::fromReply(
            J("{'ID':'j1','category_id':'c9','category_name':'城市','image_url':'https://img.test/i/j1/public'}")));
        QCOMPARE(fromTemplate, (JIN{"j1", QStringLiteral("c9"), "城市", QUrl("https://img.test/i/j1/public"), {}}));
        // Checked separately, because the comparison above ignores categoryID and would pass with
        // a wrong one.
        QCOMPARE(fromTemplate.categoryID, QStringLiteral("c9"));

        // Without ids, every build gives fresh ones, so both stay in a list.
        const JIN_Model bare = JIN_Model::fromReply(J("{}"));
        const JIN first = JIN::fromTemplate(bare);
        QCOMPARE(first.categoryName, QStringLiteral("未知"));
        // 36 characters is the length of a UUID written without braces: 32 hex digits and 4
        // hyphens.
        QCOMPARE(first.uuid.size(), 36);
        QVERIFY(first.uuid != JIN::fromTemplate(bare).uuid);

        const UserAvatarFace picture = UserAvatarFace::fromReply(J("{'ID':'p1','ImageURL':'https://img.test/i/p1/public'}"));
        const JIN body = JIN::fromBody(picture);
        QCOMPARE(body.categoryID, JIN_Category::myBodys().id);
        QCOMPARE(body.categoryName, QStringLiteral("我的垫图"));
        const JIN portrait = JIN::fromPortrait(picture);
        // A portrait has a category name but no category id, unlike a body picture, which points
        // to the myBodys category.
        QCOMPARE(portrait.categoryID, std::nullopt);
        QCOMPARE(portrait.categoryName, QStringLiteral("我的头像"));
        QCOMPARE(portrait.imageUrl, QUrl("https://img.test/i/p1/public"));

        const QList<JIN_Category> categories = JIN_Category::listFromModels(
            {JIN_Category_Model::fromReply(J("{'ID':'c1','CatName':'城市'}")), JIN_Category_Model::fromReply(J("{}"))});
        // Two models give three categories: the list adds myBodys at the end, after the service's
        // own in their order.
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories[0], (JIN_Category{"c1", "城市", {}}));
        QCOMPARE(categories[1].name, QStringLiteral("未知"));
        QCOMPARE(categories[1].id.size(), 36);
        QCOMPARE(categories[2], JIN_Category::myBodys());
        QCOMPARE(JIN_Category::placeholderNew().id, QStringLiteral("new"));
        QCOMPARE(JIN_Category::myUploadBody().name, QStringLiteral("上传垫图"));
    }

    void codedForms()
    {
        const JIN full = jin("a", QStringLiteral("c"), QUrl("https://img.test/x"), QUrl::fromLocalFile("/tmp/y.png"));
        QCOMPARE(JIN::fromStored(full.toStored()), full);
        // Equality ignores categoryID, so the line above can't show whether it was stored.
        QCOMPARE(JIN::fromStored(full.toStored())->categoryID, QStringLiteral("c"));
        const Json bare = jin("b", std::nullopt).toStored();
        // Empty optionals are left out of the stored object, not written as null.
        QVERIFY(!bare.contains("categoryID") && !bare.contains("imageUrl") && !bare.contains("localUrl"));
        QVERIFY(!JIN::fromStored(J("{'categoryName':'x'}"))); // uuid is required

        const JIN_Category category{"c1", "城市", {full}};
        QCOMPARE(JIN_Category::fromStored(category.toStored()), category);
        // An id and a name are not enough: a stored category without its picture list doesn't
        // decode.
        QVERIFY(!JIN_Category::fromStored(J("{'id':'c1','name':'城市'}")));
        QVERIFY(!(category == JIN_Category{"c1", "城市", {}}));
        // The picture here has no category id while the one in "full" has "c". They are equal
        // pictures, so the categories' hashes must match as well.
        QCOMPARE(qHash(category), qHash(JIN_Category{"c1", "城市", {jin("a", {}, QUrl("https://img.test/x"), QUrl::fromLocalFile("/tmp/y.png"))}}));
    }

    void globalKeysStartEmpty()
    {
        GlobalKeys keys;
        QVERIFY(!keys.showSettings() && !keys.showGoodReview() && !keys.uploadingFlag()
                && !keys.showAirplaneLoadingView() && !keys.shouldShowShareSheet());
        QCOMPARE(keys.selectedJin(), std::nullopt);
        QCOMPARE(keys.selectedMe(), std::nullopt);
        // An invalid QVariant means that there is nothing to share.
        QVERIFY(!keys.shareSheetContent().isValid());
        QCOMPARE(&GlobalKeys::shared(), &GlobalKeys::shared());
    }

    void globalKeysAnnounceEveryAssignment()
    {
        GlobalKeys keys;
        QSignalSpy settings(&keys, &GlobalKeys::showSettingsChanged);
        // The flag is already false, yet both calls are announced: the setter doesn't compare with
        // the old value. Listeners must cope with a signal that brings no change.
        keys.setShowSettings(false);
        keys.setShowSettings(false);
        QCOMPARE(settings.count(), 2);
        QSignalSpy selected(&keys, &GlobalKeys::selectedJinChanged);
        keys.setSelectedJin(jin("a", {}));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(keys.selectedJin(), jin("a", {}));
    }

    void shareContentTurnsTheRequestOn()
    {
        GlobalKeys keys;
        QSignalSpy requests(&keys, &GlobalKeys::shouldShowShareSheetChanged);
        keys.setShareSheetContent(QStringLiteral("https://img.test/o"));
        QVERIFY(keys.shouldShowShareSheet());
        keys.setShareSheetContent(QStringLiteral("again")); // already on: announced again
        QCOMPARE(requests.count(), 2);
        // Clearing the content neither turns the request off nor announces it, so the count stays
        // at 2.
        keys.setShareSheetContent(QVariant());
        QVERIFY(keys.shouldShowShareSheet());
        QCOMPARE(requests.count(), 2);
        keys.setShareSheetContent(QStringLiteral("x"));
        // Taking back the request leaves the content in place; the two are linked only when
        // content is set.
        keys.setShouldShowShareSheet(false);
        QCOMPARE(keys.shareSheetContent(), QVariant(QStringLiteral("x")));
    }

    void settingsDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // The number is compared only in rows that decode. Those that write 0 leave out "general"
        // and so expect the default appearance.
        QTest::addColumn<int>("appearance"); // GeneralSettings::Appearances when it decodes
        QTest::newRow("empty object") << QByteArray("{}") << true << int(GeneralSettings::Appearances::system);
        QTest::newRow("nulls") << QByteArray("{'general':null,'accounts':null,'swapperTask':null}") << true
                               << int(GeneralSettings::Appearances::system);
        QTest::newRow("dark") << QByteArray("{'general':{'appAppearance':'dark'}}") << true
                              << int(GeneralSettings::Appearances::dark);
        // The value is matched with its case, and an unknown one fails the whole record instead of
        // falling back to system.
        QTest::newRow("capital Dark") << QByteArray("{'general':{'appAppearance':'Dark'}}") << false << 0;
        // "general" may be missing or null, but once it is an object it must hold appAppearance.
        QTest::newRow("empty general") << QByteArray("{'general':{}}") << false << 0;
        // Whatever stands under swapperTask is accepted, be it a number or a list, and doesn't
        // stop the rest from being read.
        QTest::newRow("number under swapperTask") << QByteArray("{'swapperTask':3}") << true << 0;
        QTest::newRow("list under swapperTask") << QByteArray("{'swapperTask':[1,2]}") << true << 0;
        QTest::newRow("empty accounts") << QByteArray("{'accounts':{}}") << true << 0;
        // One unreadable user fails the whole record; the settings don't come back with the user
        // silently dropped.
        QTest::newRow("unreadable user") << QByteArray("{'accounts':{'mainUser':{'velnoriaUser':{}}}}") << false << 0;
        QTest::newRow("not an object") << QByteArray("[]") << false << 0;
    }
    void settingsDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(int, appearance);
        const std::optional<SettingsData> data = SettingsData::fromJSONText(json.replace('\'', '"'));
        QCOMPARE(data.has_value(), decodes);
        if (data) {
            QCOMPARE(int(data->general.appAppearance), appearance);
            QVERIFY(!data->accounts.mainUser);
        }
    }

    void settingsCodingAndEquality()
    {
        SettingsData none;
        // The exact text also fixes the order of the keys and shows that a missing user is left
        // out, giving "accounts":{}.
        QCOMPARE(QString::fromUtf8(none.toJSONText()),
                 QStringLiteral(R"({"general":{"appAppearance":"system"},"accounts":{},"swapperTask":{}})"));
        QCOMPARE(SettingsData::fromJSONText(none.toJSONText()), none);

        SettingsData signedIn;
        signedIn.general.appAppearance = GeneralSettings::Appearances::light;
        signedIn.accounts.mainUser = user("{'UserID':'u','Tokens':3}");
        const std::optional<SettingsData> back = SettingsData::fromJSONText(signedIn.toJSONText());
        QVERIFY(back && back->accounts.mainUser);
        // The decoded record has a user object of its own, so this passes only if users are
        // compared by content and not by address.
        QCOMPARE(*back, signedIn);
        QCOMPARE(qHash(*back), qHash(signedIn));

        SettingsData otherUser = signedIn;
        // Only the token count differs, 4 against 3, and that is enough to make the settings
        // unequal.
        otherUser.accounts.mainUser = user("{'UserID':'u','Tokens':4}");
        QVERIFY(!(otherUser == signedIn));
        SettingsData noUser = signedIn;
        noUser.accounts.mainUser.reset();
        QVERIFY(!(noUser == signedIn));
        SettingsData alsoNone;
        alsoNone.general.appAppearance = GeneralSettings::Appearances::light;
        // With the user removed, the record equals one that never had a user, so no trace of the
        // sign-in remains.
        QCOMPARE(noUser, alsoNone);
    }
};

QTEST_MAIN(tst_WindowRecords)
#include "tst_WindowRecords.moc"
