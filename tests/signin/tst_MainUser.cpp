/*
 * Pins down the signed-in user record: how its id is chosen from two sources, what its stored JSON
 * accepts, how saving reaches the settings and then the listeners, and how a sign-out is confirmed
 * by a delayed toast. Users are built from short JSON fixtures, saved in the app group suite and
 * read back through SettingsKeys, MainUser::stored() or a child process. The settings and the
 * notification object are shared by the slots, so init() clears the three keys before each one.
 * main() chooses a temporary settings folder before anything reads the settings.
 */
#include "AppBasic/AppNotifications.h"
#include "AppBasic/AppSettings.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "signin/AppEnviroment.h"
#include "signin/MainUser.h"
#include "signin/SettingsKeys.h"

#include "../AppBasic/TestSettingsHome.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixtures are written with ' for " to keep them readable.
QByteArray B(const char *text)
{
    // Every apostrophe is replaced, so a fixture cannot contain one as text: {'id':'h'} becomes
    // {"id":"h"}.
    return QByteArray(text).replace('\'', '"');
}

HankoCreateUserResponse hanko(const char *text)
{
    // The result is dereferenced unchecked, so the fixture must be one that parses.
    return *HankoCreateUserResponse::fromReplyText(B(text));
}

VelnoriaUser velnoria(const char *text)
{
    // Goes through the service's reply form, which differs from the stored form that
    // MainUser::fromJSONText() reads, for instance in how dates are written. The parse result is
    // not checked, so fixtures must be valid JSON.
    superjson::Json json;
    superjson::parseJSON(B(text).toStdString(), json);
    return VelnoriaUser::fromReply(json);
}

QString storedText()
{
    // Reads the raw setting, past MainUser and SettingsKeys, so a check sees the text that was
    // written and not a decoded object.
    return AppSettings::shared().value(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser")).toString();
}

} // namespace

class MainUserTest : public QObject
{
    Q_OBJECT

    static QMap<QString, QString> runChild()
    {
        // The helper program's path comes from the environment of the test run. Its report is a
        // map with names such as user, json, extra and first.
        return runSettingsChild(QString::fromLocal8Bit(qgetenv("TOVIX_MAINUSER_CHILD")));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // a user saved by the one before.
    void init()
    {
        for (const char *key : {"currentMainVelnoriaUser", "currentExtraSetting", "AppIsFirstInstalled"})
            AppSettings::shared().remove(appGroupSuite(), QString::fromLatin1(key));
    }

    void userID_data()
    {
        QTest::addColumn<QByteArray>("service");
        QTest::addColumn<QByteArray>("authentication");
        QTest::addColumn<QString>("userID"); // null: none
        // With both ids present the service's id wins over the authentication one.
        QTest::newRow("service id") << B("{'UserID':'u'}") << B("{'user_id':'h'}") << QStringLiteral("u");
        QTest::newRow("authentication id") << B("{}") << B("{'user_id':'h'}") << QStringLiteral("h");
        // An authentication reply that has only 'id' gives no user id; 'user_id' is the key that
        // counts.
        QTest::newRow("only the stand-in id") << B("{}") << B("{'id':'h'}") << QString();
        // The choice goes by presence, not by content: an empty service id still beats 'h', and
        // the user counts as logged in.
        QTest::newRow("empty service id") << B("{'UserID':''}") << B("{'user_id':'h'}") << QStringLiteral("");
        QTest::newRow("nothing") << B("{}") << B("{}") << QString();
    }

    void userID()
    {
        QFETCH(QByteArray, service);
        QFETCH(QByteArray, authentication);
        QFETCH(QString, userID);
        const MainUserPtr user = MainUser::create(velnoria(service.constData()), hanko(authentication.constData()));
        // Presence is compared separately, because a null and an empty QString are equal and the
        // next line alone could not tell "no id" from an empty one.
        QCOMPARE(user->userID().has_value(), !userID.isNull());
        QCOMPARE(user->userID().value_or(QString()), userID);
        QCOMPARE(user->isLoggedIn(), !userID.isNull());
    }

    void equalityAndHash()
    {
        const auto a = MainUser::create(velnoria("{'UserID':'u','Email':'e','Tokens':3}"), hanko("{'user_id':'h'}"));
        // Differs from the first user in both ids, the email and, after the next line, the flag,
        // yet must be equal to it. Only the token count of 3 is shared.
        const auto b = MainUser::create(velnoria("{'UserID':'v','Email':'f','Tokens':3}"), hanko("{'user_id':'k'}"));
        b->setHasAlreadyMoveToEXTRA_V3_conflict(true);
        QVERIFY(*a == *b);
        // Equal users must hash alike, or lookups in QHash and QSet would miss them.
        QCOMPARE(qHash(*a), qHash(*b));
        // The reverse case: everything matches the first user except Tokens, 4 instead of 3, and
        // that alone makes them unequal.
        const auto c = MainUser::create(velnoria("{'UserID':'u','Email':'e','Tokens':4}"), hanko("{'user_id':'h'}"));
        QVERIFY(!(*a == *c));
    }

    void changesAreAnnounced()
    {
        const auto user = MainUser::create({}, {});
        QSignalSpy velnoriaChanged(user.data(), &MainUser::velnoriaUserChanged);
        QSignalSpy hankoChanged(user.data(), &MainUser::hankoUserChanged);
        user->setVelnoriaUser(velnoria("{'UserID':'u'}"));
        user->setHankoUser(hanko("{'email':'e'}"));
        QCOMPARE(velnoriaChanged.count(), 1);
        QCOMPARE(hankoChanged.count(), 1);
        // Reads through the meta-object by property name, which also needs VelnoriaUser to be
        // usable inside a QVariant.
        QCOMPARE(user->property("velnoriaUser").value<VelnoriaUser>().UserID, QStringLiteral("u"));
    }

    void storedForm_data()
    {
        // Decoding is all or nothing: a record either gives a user or a null pointer, never a
        // partly filled user.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete")
            << B("{'velnoriaUser':{'UserID':'u_1','Email':'ann@example.test','Tokens':40,'updated':736245000},"
                 "'hankoUser':{'user_id':'h_1','email':'ann@example.test'},'hasAlreadyMoveToEXTRA_V3_conflict':false}")
            << true;
        // Both nested users may be empty objects, but the rows below show that the two objects and
        // the flag must themselves be present with the right type.
        QTest::newRow("other keys ignored")
            << B("{'velnoriaUser':{},'hankoUser':{},'hasAlreadyMoveToEXTRA_V3_conflict':true,'x':1}") << true;
        QTest::newRow("no flag") << B("{'velnoriaUser':{},'hankoUser':{}}") << false;
        QTest::newRow("flag as text") << B("{'velnoriaUser':{},'hankoUser':{},'hasAlreadyMoveToEXTRA_V3_conflict':'false'}")
                                      << false;
        QTest::newRow("no service user") << B("{'hankoUser':{},'hasAlreadyMoveToEXTRA_V3_conflict':false}") << false;
        QTest::newRow("null authentication user")
            << B("{'velnoriaUser':{},'hankoUser':null,'hasAlreadyMoveToEXTRA_V3_conflict':false}") << false;
        // The stored form keeps dates as numbers, like 736245000 in the first row. Date text
        // belongs to the service's reply and makes the whole record fail here.
        QTest::newRow("reply-form date")
            << B("{'velnoriaUser':{'updated':'2024-05-01 08:30:00'},'hankoUser':{},'hasAlreadyMoveToEXTRA_V3_conflict':false}")
            << false;
        // Text is not converted to a number: 40 decodes in the first row, '40' does not.
        QTest::newRow("count as text")
            << B("{'velnoriaUser':{'Tokens':'40'},'hankoUser':{},'hasAlreadyMoveToEXTRA_V3_conflict':false}") << false;
        QTest::newRow("not JSON") << B("{'velnoriaUser':") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("a list") << B("[]") << false;
    }

    void storedForm()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        QCOMPARE(!MainUser::fromJSONText(text).isNull(), decodes);
    }

    void roundTripKeepsEverything()
    {
        // Mixes two date spellings, ISO with milliseconds and a plain date and time separated by a
        // space, so both pass through the reply parser before being stored.
        superjson::Json reply;
        superjson::parseJSON(B("{'UserID':'u_1','Email':'ann@example.test','Tokens':40,'created':'2024-01-02T03:04:05.678Z',"
                               "'updated':'2024-05-01 08:30:00','end_date':'2024-12-31 23:59:59','code':'INV'}").toStdString(),
                             reply);
        const auto user = MainUser::create(VelnoriaUser::fromReply(reply),
                                           hanko("{'user_id':'h_1','email':'e','verified':true,'webauthn_credentials':{'id':'c'}}"));
        user->setHasAlreadyMoveToEXTRA_V3_conflict(true);
        const MainUserPtr back = MainUser::fromJSONText(user->toJSONText());
        QVERIFY(back);
        // Comparing the two encodings covers all stored fields at once. A field the encoder left
        // out would be missing from both texts, hence the checks of single fields below.
        QCOMPARE(back->toJSONText(), user->toJSONText());
        QVERIFY(back->hasAlreadyMoveToEXTRA_V3_conflict());
        // The Z is read as UTC, and the 678 milliseconds survive storing.
        QCOMPARE(back->velnoriaUser().created, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
        QCOMPARE(back->velnoriaUser().UserID, QStringLiteral("u_1"));
        QCOMPARE(back->hankoUser().webauthnCredentials->id, QStringLiteral("c"));
        QVERIFY(!MainUser::create({}, {})->hasAlreadyMoveToEXTRA_V3_conflict());
    }

    void saveStoresThenAnnounces()
    {
        const auto user = MainUser::create(velnoria("{'UserID':'u'}"), hanko("{}"));
        QSignalSpy spy(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification);
        // Filled from inside the notification, so it shows whether the text was already in the
        // settings at that moment.
        QString seenDuringAnnouncement;
        const auto connection = connect(&AppNotifications::shared(), &AppNotifications::MainUserDidRefreshedNotification,
                                        this, [&] { seenDuringAnnouncement = storedText(); });
        MainUser::save(user);
        QCOMPARE(spy.count(), 1); // synchronously, before save() returned
        // Compares pointers: listeners receive the very object that was saved, not a decoded copy.
        QCOMPARE(spy.at(0).at(0).value<MainUserPtr>(), user);
        QCOMPARE(seenDuringAnnouncement, QString::fromUtf8(user->toJSONText()));
        QCOMPARE(MainUser::stored()->userID(), QStringLiteral("u"));
        QVERIFY(MainUser::stored() != user); // every read decodes a fresh object

        // Saving a null pointer signs out. The key is removed, and the notification carries an
        // invalid QVariant rather than one holding a null user.
        MainUser::save({});
        QCOMPARE(spy.count(), 2);
        QVERIFY(!spy.at(1).at(0).isValid());
        QVERIFY(!AppSettings::shared().contains(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser")));
        QVERIFY(!MainUser::stored());
        // The lambda refers to a local variable, so the connection must not outlive this slot.
        disconnect(connection);
    }

    // Reads share one decoding of the stored text, yet each gets an object of its own and follows
    // every change of the text, however it was written.
    void readsFollowTheStoredText()
    {
        MainUser::save(MainUser::create(velnoria("{'UserID':'u','UserName':'Ann'}"), hanko("{'email':'a@x'}")));
        const MainUserPtr first = SettingsKeys::mainUser();
        QVERIFY(first);
        VelnoriaUser changed = first->velnoriaUser();
        changed.UserName = QStringLiteral("Changed by a reader");
        // Changes only the object this reader was given. Nothing is saved, so the next read must
        // still say "Ann"; if readers shared one object, it would show the changed name.
        first->setVelnoriaUser(changed);
        const MainUserPtr second = SettingsKeys::mainUser();
        QVERIFY(second && second != first);
        QCOMPARE(second->velnoriaUser().UserName, std::optional<QString>("Ann"));
        QCOMPARE(second->hankoUser().email, std::optional<QString>("a@x"));

        SettingsKeys::setMainUser(MainUser::create(velnoria("{'UserID':'u','UserName':'Bea'}"), hanko("{}")));
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, std::optional<QString>("Bea"));
        // Written past the setter and not decodable. The read must give null and not fall back on
        // the user decoded just before, "Bea".
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser"), QStringLiteral("{"));
        QVERIFY(!SettingsKeys::mainUser());
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser"),
                                       QString::fromUtf8(second->toJSONText()));
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, std::optional<QString>("Ann"));
        MainUser::save({});
        QVERIFY(!SettingsKeys::mainUser());
    }

    void signOutIsConfirmedHalfASecondLater_data()
    {
        QTest::addColumn<QByteArray>("service"); // empty: nobody
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("nobody") << QByteArray() << true;
        // A record does exist here, but neither source gives an id, so saving it counts as a
        // sign-out just as saving nobody does.
        QTest::newRow("user without an id") << B("{'Email':'e'}") << true;
        QTest::newRow("signed in") << B("{'UserID':'u'}") << false;
        QTest::newRow("empty id counts as signed in") << B("{'UserID':''}") << false;
    }

    void signOutIsConfirmedHalfASecondLater()
    {
        QFETCH(QByteArray, service);
        QFETCH(bool, confirmed);
        // Half-second delays run in the order they were made: this one lets earlier saves' toasts pass.
        auto settleDelays = [] {
            bool passed = false;
            delay(0.5, [&passed] { passed = true; });
            QTRY_VERIFY_WITH_TIMEOUT(passed, 10000);
        };
        // Without this wait, a toast due from a save in an earlier slot or row could land in the
        // list below and be taken for this one's.
        settleDelays();
        QStringList toasts;
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        setKitToastPresenter([&](const QString &title, const QString &) {
            toasts << title;
            shownAfter = clock.elapsed();
        });
        // Started before save(), so the measured time includes the whole delay and cannot come out
        // below 500 ms through a late start.
        clock.start();
        MainUser::save(service.isEmpty() ? MainUserPtr() : MainUser::create(velnoria(service.constData()), {}));
        QVERIFY(toasts.isEmpty()); // never inside save()
        // This delay is made after the one inside save(), so when it has passed a due toast has
        // already been shown. That is what lets an empty list prove that no toast comes.
        settleDelays();
        // The presenter refers to local variables, so it is removed before the checks below can
        // return.
        setKitToastPresenter({});
        if (!confirmed) {
            QVERIFY(toasts.isEmpty());
            return;
        }
        QCOMPARE(toasts, QStringList{QStringLiteral("😊 退出成功")});
        // Only a lower bound, because a busy machine may fire the delay later.
        QVERIFY2(shownAfter >= 500, qPrintable(QString::number(shownAfter)));
    }

    void keysAndDefaults()
    {
        // init() has removed the keys, so these are the values for missing entries: no user,
        // default extra settings, and first-installed true.
        QVERIFY(!SettingsKeys::mainUser());
        QCOMPARE(SettingsKeys::extraSetting(), VelnoriaExtraSetting());
        QVERIFY(SettingsKeys::appIsFirstInstalled());

        // Two different keys are written but only one is observed, so a count of 1 shows that
        // observers are notified per key.
        int changes = 0;
        const auto connection = SettingsKeys::observe(SettingsKeys::Key::appIsFirstInstalled, this, [&] { ++changes; });
        SettingsKeys::setAppIsFirstInstalled(false);
        SettingsKeys::setExtraSetting({});
        QCOMPARE(changes, 1);
        QCOMPARE(AppSettings::shared().value(appGroupSuite(), QStringLiteral("AppIsFirstInstalled")).typeId(),
                 int(QMetaType::Bool)); // stored natively
        QVERIFY(!SettingsKeys::appIsFirstInstalled());
        disconnect(connection);

        // Fixed at first use: renaming the slot afterwards does not move the keys.
        AppEnviroment::setDefaultsCurrentUserKey(QStringLiteral("elsewhere"));
        QCOMPARE(SettingsKeys::storedName(SettingsKeys::Key::mainUser), QStringLiteral("currentMainVelnoriaUser"));
        // The slot is static and outlives this test function, so the original name is put back.
        AppEnviroment::setDefaultsCurrentUserKey(QStringLiteral("currentMainVelnoriaUser"));
    }

    void extraSettingStoredWholeAndRead()
    {
        VelnoriaExtraSetting setting;
        setting.blacklist = {QStringLiteral("x@example.test")};
        setting.inReviewVersion = QStringLiteral("2.0.0");
        SettingsKeys::setExtraSetting(setting);
        QCOMPARE(SettingsKeys::extraSetting(), setting);
        // An older, incomplete record reads as the defaults.
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("currentExtraSetting"),
                                       QString::fromUtf8(B("{'blacklist':[]}")));
        QCOMPARE(SettingsKeys::extraSetting(), VelnoriaExtraSetting());
    }

    void savedUserSurvivesARestart()
    {
        superjson::Json reply;
        // The Korean name and the milliseconds are there to show whether character encoding or
        // time precision suffers on the way through the file.
        superjson::parseJSON(B("{'UserID':'u_9','UserName':'安','created':'2024-01-02T03:04:05.678Z'}").toStdString(), reply);
        const auto user = MainUser::create(VelnoriaUser::fromReply(reply), hanko("{'user_id':'h','email':'e'}"));
        MainUser::save(user);
        VelnoriaExtraSetting setting;
        setting.inReviewVersion = QStringLiteral("9.9.9");
        SettingsKeys::setExtraSetting(setting);
        SettingsKeys::setAppIsFirstInstalled(false);

        // Another process has none of this one's memory, so the values it reports must have come
        // through the settings folder both share.
        const auto lines = runChild();
        QCOMPARE(lines.value(QStringLiteral("user")), QStringLiteral("u_9"));
        QCOMPARE(lines.value(QStringLiteral("json")), QString::fromUtf8(user->toJSONText()));
        // The report joins the review version and the blacklist with a space. The blacklist is
        // empty here, which leaves "9.9.9 " with the space at its end.
        QCOMPARE(lines.value(QStringLiteral("extra")), QStringLiteral("9.9.9 "));
        QCOMPARE(lines.value(QStringLiteral("first")), QStringLiteral("0"));
    }

    void corruptStoredUserIsSignedOutAndNothingElseLost_data()
    {
        // A QVariant column, because the last two rows store values that are not text at all.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not JSON") << QVariant(QStringLiteral("{\"velnoriaUser\":"));
        QTest::newRow("missing flag") << QVariant(QString::fromUtf8(B("{'velnoriaUser':{},'hankoUser':{}}")));
        QTest::newRow("a number") << QVariant(42);
        QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("velnoriaUser"), QVariantMap()}});
    }

    void corruptStoredUserIsSignedOutAndNothingElseLost()
    {
        QFETCH(QVariant, stored);
        AppSettings::shared().setValue(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser"), stored);
        VelnoriaExtraSetting setting;
        setting.blacklist = {QStringLiteral("kept@example.test")};
        SettingsKeys::setExtraSetting(setting);
        SettingsKeys::setAppIsFirstInstalled(false);

        QVERIFY(!SettingsKeys::mainUser());
        const auto lines = runChild();
        QCOMPARE(lines.value(QStringLiteral("user")), QStringLiteral("none"));
        // Only the blacklist was set, so 0.1.0 is the default review version. Its arrival shows
        // that the unreadable user entry did not drag its neighbours along.
        QCOMPARE(lines.value(QStringLiteral("extra")), QStringLiteral("0.1.0 kept@example.test"));
        QCOMPARE(lines.value(QStringLiteral("first")), QStringLiteral("0"));
        // Reading changed nothing: the entry stays until the next write.
        AppSettings::shared().reloadForTesting();
        QCOMPARE(AppSettings::shared().value(appGroupSuite(), QStringLiteral("currentMainVelnoriaUser")), stored);
    }
};

// Written out instead of using a QTEST main macro, because the settings folder has to be chosen
// before the application object and the first settings access. The directory is declared first and
// so is deleted last, after the test and the application are gone.
int main(int argc, char **argv)
{
    // A settings folder of this run's own, shared with the child processes.
    QTemporaryDir config;
    // Child processes inherit the variable, which is how they find the same settings.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    MainUserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainUser.moc"
