#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountFigures.h"
#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/AccountTile.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "AppAccountLogin/ProfileEditor.h"
#include "AppAccountLogin/UserBanner.h"
#include "UIKit/ThemePalette.h"
#include "overlay/HUDContainerConfiguration.h"
#include "language/LanguageSettings.h"
#include "signin/Config.h"
#include "signin/SettingsKeys.h"

#include "ShellTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>

namespace {

// Builds a signed-in user with the id "u_1" in both records. An absent optional stays absent
// instead of turning into 0 or an empty text, which the cases rely on. The code defaults to
// "C0DE", so a case about a user without an invitation code has to pass std::nullopt itself.
MainUserPtr user(std::optional<QString> name, std::optional<qint64> invitations, std::optional<qint64> tokens,
                 std::optional<QString> code = QStringLiteral("C0DE"), std::optional<bool> verified = std::nullopt)
{
    VelnoriaUser record;
    record.UserID = QStringLiteral("u_1");
    record.UserName = std::move(name);
    record.Invitations = invitations;
    record.Tokens = tokens;
    record.code = std::move(code);
    HankoCreateUserResponse hanko;
    hanko.userID = QStringLiteral("u_1");
    hanko.verified = verified;
    return MainUser::create(record, hanko);
}

// Keeps the names alone, so that tileOrder() can compare the sequence without fixing any values.
QStringList captions(const QList<AccountTileModel> &models)
{
    QStringList out;
    for (const AccountTileModel &m : models)
        out << m.name;
    return out;
}

using Reply = std::optional<APIResonse<VelnoriaUser>>;

// The arguments of one call to the profile updater. An absent png means that only the name was
// sent.
struct UpdateCall
{
    QString id;
    std::optional<QByteArray> png;
    QString name;
};

} // namespace

// Lets addColumn() and QFETCH carry the pointer as a test column. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(MainUserPtr)

// The account views over a stored user and a stand-in for the service's update.
class tst_AccountViews : public QObject
{
    Q_OBJECT
    QList<UpdateCall> m_calls;
    Reply m_reply;

    static QString stored(const MainUserPtr &u)
    {
        SettingsKeys::setMainUser(u);
        return {};
    }

private Q_SLOTS:
    // Runs once before the cases, and again at the end of saveOutlivesTheEditor() to bring the
    // usual updater back. Whatever is added here must therefore bear being run twice in one
    // process.
    void initTestCase()
    {
        // Has to come before the first use of the settings, so that the language set next is
        // written to the test-mode folder and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // The texts below are the Chinese ones, whatever another suite left in the shared folder.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        ShellLogCapture capture;
        installOverlayToastPresenter();
        // The links expected in inviteLink_data() begin with this address: change both together.
        Config::setLoginURL(QStringLiteral("https://login.example"));
        // Takes its arguments by value, so they are copied into the coroutine. The body has no
        // co_await and therefore runs to its end within the call: once the editor has called the
        // updater, the entry in m_calls is there.
        ProfileEditor::setProfileUpdaterForTesting(
            [this](QString id, std::optional<QByteArray> png, QString name) -> QCoro::Task<Reply> {
                m_calls.append({id, png, name});
                const Reply reply = m_reply;
                co_return reply;
            });
    }
    // Runs before every row of a data-driven case, not just once per case. A case that stores no
    // user of its own starts signed out, and toasts and calls counted in one row cannot come from
    // the row before.
    void init()
    {
        m_calls.clear();
        ShellLogCapture::clear();
        SettingsKeys::setMainUser({});
    }

    void bannerLines_data()
    {
        QTest::addColumn<MainUserPtr>("who");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("signed out") << MainUserPtr() << QStringList{"点击登录"};
        QTest::newRow("no tokens") << user(QStringLiteral("Ann"), 2, std::nullopt)
                                   << QStringList{"Ann", "邀请人数：2", "剩余额度：0"};
        QTest::newRow("no name, big counts") << user(std::nullopt, 12345, 7)
                                             << QStringList{"昵称", "邀请人数：12345", "剩余额度：7"};
    }
    // Checks the same lines twice: from the function that computes them, and from a banner built
    // after the user was stored. The second constructor argument is the caption of the third line.
    void bannerLines()
    {
        QFETCH(MainUserPtr, who);
        QFETCH(QStringList, lines);
        QCOMPARE(accountBannerLines(who, QStringLiteral("剩余额度")), lines);
        SettingsKeys::setMainUser(who);
        UserBanner banner(QIcon(), QStringLiteral("剩余额度"));
        QCOMPARE(banner.lines(), lines);
    }
    // One banner lives through the sign-out. Its lines are read right after the store, with no
    // turn of the event loop between, so they must already be current when setMainUser() returns.
    void bannerFollowsTheStoredUser()
    {
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 1, 5));
        UserBanner banner(QIcon(), QStringLiteral("剩余额度"));
        QCOMPARE(banner.lines().value(0), QStringLiteral("Ann"));
        SettingsKeys::setMainUser({});
        QCOMPARE(banner.lines(), QStringList{QStringLiteral("点击登录")});
        QCOMPARE(banner.accessibleName(), QStringLiteral("点击登录"));
    }
    // The card is dark in either scheme: its texts are white there, also while the window is
    // inactive or the banner disabled (behind the login sheet).
    void bannerTextIsWhiteInEitherScheme_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("light, signed in") << ColorScheme::light << true;
        QTest::newRow("dark, signed in") << ColorScheme::dark << true;
        QTest::newRow("light, signed out") << ColorScheme::light << false;
        QTest::newRow("dark, signed out") << ColorScheme::dark << false;
    }
    void bannerTextIsWhiteInEitherScheme()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, signedIn);
        // The palette belongs to the whole application: it is kept here and set back at the end,
        // or the later cases would run in this row's scheme.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(tovixPalette(scheme));
        SettingsKeys::setMainUser(signedIn ? user(QStringLiteral("Ann"), 1, 5) : MainUserPtr());
        UserBanner banner(QIcon(), QStringLiteral("剩余额度"));
        const QList<QLabel *> labels = banner.findChildren<QLabel *>();
        // With no labels found the loop below would check nothing and the case would still pass.
        QVERIFY(!labels.isEmpty());
        for (QLabel *label : labels) {
            // The banner is not shown here, and a widget may get its final palette only when it is
            // polished. Without this the colours could be read too early.
            label->ensurePolished();
            // All three groups are compared because a palette can hold a different colour for
            // each. The label's own foreground role is asked for, as that is the one its text is
            // drawn with.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                QCOMPARE(label->palette().color(group, label->foregroundRole()), QColor(Qt::white));
        }
        QApplication::setPalette(before);
    }

    // An empty QUrl stands for "no picture address". "img/a.png" parses as a valid relative URL,
    // so validity alone is not enough to accept a text: it needs a scheme too.
    void avatarAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("url") << std::optional<QString>("https://img.example/a.png") << QUrl("https://img.example/a.png");
        QTest::newRow("absent") << std::optional<QString>() << QUrl();
        QTest::newRow("empty") << std::optional<QString>("") << QUrl();
        QTest::newRow("blanks") << std::optional<QString>("not a url") << QUrl();
        QTest::newRow("no scheme") << std::optional<QString>("img/a.png") << QUrl();
    }
    void avatarAddress()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QUrl, address);
        // user() has no parameter for the avatar, so the record is copied out, changed and set
        // back on the same user.
        MainUserPtr u = user(QStringLiteral("Ann"), 0, 0);
        VelnoriaUser record = u->velnoriaUser();
        record.Avatar = text;
        u->setVelnoriaUser(record);
        QCOMPARE(accountAvatarAddress(u), address);
    }
    // The second constructor argument decides whether the avatar can be edited. One that cannot
    // has no button at all, not merely a hidden one. For the other, only the button's press may
    // raise editRequested.
    void avatarEditButton()
    {
        AccountAvatar still(40, false, QIcon());
        QVERIFY(!still.editButton());
        QVERIFY(still.findChildren<QAbstractButton *>().isEmpty());
        AccountAvatar editable(120, true, QIcon());
        QSignalSpy asked(&editable, &AccountAvatar::editRequested);
        QTest::mouseClick(editable.editButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QTest::mouseClick(&editable, Qt::LeftButton); // the badge itself asks for nothing
        QCOMPARE(asked.count(), 1);
    }

    // Extra tiles go behind the first one in reverse: A, B, C come out as C, B, A. Without extras
    // the positions are 0 quota, 1 invitation link, 2 invited people, 3 and 4 the rewards, 5 sign
    // out; the cases below address tiles by these numbers.
    void tileOrder_data()
    {
        QTest::addColumn<int>("extras");
        QTest::addColumn<QStringList>("order");
        const QStringList tail{"邀请链接", "邀请人数", "邀请奖励", "返现奖励", "退出登录"};
        QTest::newRow("none") << 0 << QStringList{"可用额度"} + tail;
        QTest::newRow("A B C") << 3 << QStringList{"可用额度", "C", "B", "A"} + tail;
    }
    void tileOrder()
    {
        QFETCH(int, extras);
        QFETCH(QStringList, order);
        QList<AccountTileModel> extra;
        for (int i = 0; i < extras; ++i)
            extra.append({QString(QChar('A' + i)), {}, QStringLiteral("x"), {}, {}});
        QCOMPARE(captions(accountTileModels(user(QStringLiteral("Ann"), 3, std::nullopt), extra, {}, {})), order);
    }
    // Tells a zero from an absent value: with tokens at 12 and no code, tile 0 reads "12" and tile
    // 1 has no value at all. With no user the quota still reads "0".
    void tileValues()
    {
        MainUserPtr u = user(QStringLiteral("Ann"), 3, 12, std::nullopt);
        const QList<AccountTileModel> tiles = accountTileModels(u, {}, {}, {});
        QCOMPARE(tiles[0].text, std::optional<QString>("12"));
        QCOMPARE(tiles[1].text, std::nullopt); // no code, no value
        QCOMPARE(tiles[2].text, std::optional<QString>("3"));
        QCOMPARE(tiles[3].text, std::optional<QString>("0"));
        QCOMPARE(tiles[5].iconName, QStringLiteral("door.right.hand.open"));
        QVERIFY(tiles[0].hasConfetti() && tiles[1].hasConfetti() && !tiles[2].hasConfetti());
        QCOMPARE(tiles[0].confettiTypes->first().text, QStringLiteral("💵"));
        const QList<AccountTileModel> nobody = accountTileModels({}, {}, {}, {});
        QCOMPARE(nobody[0].text, std::optional<QString>("0"));
    }
    // Two models are equal when name and value agree, even if the second field or the action
    // differs, as a and b show. An absent value and an empty text are different values, for the
    // comparison and for the hash.
    void tileEquality()
    {
        const AccountTileModel a{QStringLiteral("n"), {}, QStringLiteral("t"), {}, [] {}};
        const AccountTileModel b{QStringLiteral("n"), QStringLiteral("x"), QStringLiteral("t"), {}, {}};
        const AccountTileModel none{QStringLiteral("n"), {}, std::nullopt, {}, {}};
        const AccountTileModel empty{QStringLiteral("n"), {}, QString(), {}, {}};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(none == empty));
        QVERIFY(qHash(none) != qHash(empty));
    }
    void tilePresses()
    {
        int ran = 0;
        // The action counts its runs. The first press must do four things: count, run the action,
        // take the dot away and start the burst. The second press comes without waiting for the
        // burst to end, and must still run the action.
        AccountTile tile({QStringLiteral("n"), {}, QStringLiteral("1"), ConfettiKind::standardShapes(), [&ran] { ++ran; }});
        QVERIFY(tile.showsDot());
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(tile.count(), 1);
        QCOMPARE(ran, 1);
        QVERIFY(!tile.showsDot());
        QVERIFY(tile.burstRunning());
        QTest::mouseClick(&tile, Qt::LeftButton);
        QCOMPARE(ran, 2);
        // The list of confetti kinds is present but empty, which counts as no confetti: no dot and
        // no burst. There is no action either, so the press must do without one.
        AccountTile plain({QStringLiteral("n"), {}, QStringLiteral("1"), QList<ConfettiKind>(), {}});
        QVERIFY(!plain.showsDot());
        QTest::mouseClick(&plain, Qt::LeftButton);
        QVERIFY(!plain.burstRunning());
    }

    // A tile at rest is copied from a picture kept for its look: every change it shows gets a
    // picture of its own, and a tile made later with the same look shows the same pixels.
    void tileLookFollowsItsState()
    {
        const AccountTileModel model{QStringLiteral("额度"), {}, QStringLiteral("1"), ConfettiKind::standardShapes(), {}};
        AccountTile tile(model);
        // Taken before any press, so it holds the dot and the value "1". It is the reference for
        // the tile made later from the same model.
        const QImage first = tile.grab().toImage();
        tile.setShownText(QStringLiteral("2"));
        const QImage otherValue = tile.grab().toImage();
        QVERIFY(otherValue != first);
        QTest::mouseClick(&tile, Qt::LeftButton); // the dot goes
        // Waits for the burst to end, so that the picture taken next is of the tile at rest and
        // differs by the missing dot.
        QTRY_VERIFY(!tile.burstRunning());
        QVERIFY(tile.grab().toImage() != otherValue);
        // The first tile has changed its value and lost its dot by now. If either change had been
        // painted into the kept picture, this fresh tile would show it.
        AccountTile later(model);
        QCOMPARE(later.grab().toImage(), first);

        // Keyboard focus needs an active window, so this pair gets a real one. Both tiles share
        // one model, which leaves the focus as the difference between their pictures.
        QWidget window;
        auto *unfocused = new AccountTile(model, &window);
        auto *focused = new AccountTile(model, &window);
        // Moves the tile beside its neighbour; at the default position the two would lie on top of
        // each other.
        focused->move(AccountTile::side, 0);
        window.show();
        focused->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(focused->hasFocus());
        QVERIFY(focused->grab().toImage() != unfocused->grab().toImage());
    }

    // A value is drawn at the largest even size from 50 down to 12 at which it fits the tile, and
    // fitted again when it changes.
    void tileValueSize_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("short") << QStringLiteral("12");
        QTest::newRow("long") << QStringLiteral("1234567890");
        QTest::newRow("longer") << QStringLiteral("WWWWWWWWWWWWWWW");
        QTest::newRow("too long") << QString(QStringLiteral("1234567890")).repeated(6);
    }
    // Works out the fit independently with font metrics and compares, so no pixel size is fixed
    // for a given font. A size of 30, say, is right if the text fits at 30 and no longer fits at
    // 32.
    void tileValueSize()
    {
        QFETCH(QString, value);
        AccountTile tile({QStringLiteral("n"), {}, QStringLiteral("1"), {}, {}});
        QCOMPARE(tile.valuePixelSize(), 50);
        tile.setShownText(value);
        const int size = tile.valuePixelSize();
        // Must measure with the tile's own font at the weight the value is drawn in; another
        // weight gives other widths and a wrong verdict near the limit.
        const auto width = [&](int pixels) {
            QFont font = tile.font();
            font.setPixelSize(pixels);
            font.setWeight(QFont::Medium);
            return QFontMetricsF(font).horizontalAdvance(value);
        };
        const qreal room = AccountTile::side - 16;
        QVERIFY(size >= 12 && size <= 50 && size % 2 == 0);
        // At 12 the text may be wider than the room, since the size goes no lower; so the fit is
        // asserted only above that.
        if (size > 12)
            QVERIFY(width(size) <= room);
        // The next even size must be too wide, which shows that the chosen one is the largest. At
        // 50 there is no next size to try.
        if (size < 50)
            QVERIFY2(width(size + 2) > room, qPrintable(QString::number(size)));
        // Size 0 means that no value is drawn. The "7" after it must be back at 50, so nothing of
        // the earlier fit may linger.
        tile.setShownText(std::nullopt);
        QCOMPARE(tile.valuePixelSize(), 0);
        tile.setShownText(QStringLiteral("7"));
        QCOMPARE(tile.valuePixelSize(), 50);
    }

    // An empty code is still a code and gives a link that ends in "code="; only an absent one
    // gives no link. In "a&b #" the characters are escaped because a bare & would start another
    // query item and a bare # the fragment. An empty "copied" means the clipboard must stay as it
    // was.
    void inviteLink_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("toast");
        QTest::newRow("code") << std::optional<QString>("AB12") << "https://login.example/?code=AB12" << "拷贝成功";
        QTest::newRow("empty code") << std::optional<QString>("") << "https://login.example/?code=" << "拷贝成功";
        QTest::newRow("code to encode") << std::optional<QString>("a&b #") << "https://login.example/?code=a%26b%20%23"
                                        << "拷贝成功";
        QTest::newRow("no code") << std::optional<QString>() << QString() << "暂无邀请码";
    }
    void inviteLink()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, copied);
        QFETCH(QString, toast);
        // A known text put there first makes an untouched clipboard recognisable in the row
        // without a code.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0, code));
        AccountPanel panel({}, QIcon());
        // Tile 1 is the invitation link.
        QTest::mouseClick(panel.tiles().at(1), Qt::LeftButton);
        QTRY_VERIFY(ShellLogCapture::toasts().contains(toast));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? QStringLiteral("before") : copied);
        QCOMPARE(panel.shareLink(), copied.isEmpty() ? std::nullopt : std::optional<QString>(copied));
    }

    // The press at the start gives tile 1 a count of 1, which marks it: a tile that was kept still
    // has it, a new one begins at 0. The tiles are fetched from the panel again after each store,
    // because a pointer held across a renewal could be left dangling.
    void panelRenewal()
    {
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 1, 5, QStringLiteral("OLD")));
        AccountPanel panel({}, QIcon());
        QTest::mouseClick(panel.tiles().at(1), Qt::LeftButton);
        QCOMPARE(panel.tiles().at(1)->count(), 1);
        // Only the code changed: the tiles stay (count and dot), the value shown follows.
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 1, 5, QStringLiteral("NEW")));
        QCOMPARE(panel.tiles().at(1)->count(), 1);
        QCOMPARE(panel.tiles().at(1)->shownText(), std::optional<QString>("NEW"));
        // The invitations changed: every tile starts over.
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 2, 5, QStringLiteral("NEW")));
        QCOMPARE(panel.tiles().at(1)->count(), 0);
        // The dot is back on both confetti tiles, also on the one that was pressed before.
        QVERIFY(panel.tiles().at(0)->showsDot() && panel.tiles().at(1)->showsDot());
        QCOMPARE(panel.tiles().at(2)->shownText(), std::optional<QString>("2"));
    }
    // Signed out, the tiles show nobody's figures, whether the panel was up at the time or shown
    // later: the old user's invitation code never stays on it.
    void signOutClearsTheTiles_data()
    {
        QTest::addColumn<bool>("shownWhileSigningOut");
        QTest::newRow("shown") << true;
        QTest::newRow("shown later") << false;
    }
    // In the first row the panel is visible while the user goes away; in the second it is hidden
    // then and has to catch up by the time it shows.
    void signOutClearsTheTiles()
    {
        QFETCH(bool, shownWhileSigningOut);
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 1, 5, QStringLiteral("OLD")));
        AccountPanel panel({}, QIcon());
        if (shownWhileSigningOut)
            panel.show();
        SettingsKeys::setMainUser({});
        // Lets pending events run before the panel is shown, so that in the second row the
        // sign-out is worked off while the panel is still hidden.
        QTest::qWait(0);
        panel.show();
        // Retried, because the tiles may be renewed on a later turn of the event loop.
        QTRY_COMPARE(panel.tiles().at(1)->shownText(), std::nullopt);
        QCOMPARE(panel.tiles().at(0)->shownText(), std::optional<QString>("0"));
    }
    // Three states: absent hides the mark, while false and true both show it, in different tints.
    // The invalid colour of the first row is not compared.
    void verifiedMark_data()
    {
        QTest::addColumn<std::optional<bool>>("verified");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("absent") << std::optional<bool>() << QColor();
        QTest::newRow("false") << std::optional<bool>(false) << QColor(0xB7, 0xB7, 0xB7);
        QTest::newRow("true") << std::optional<bool>(true) << QColor(0x23, 0xAB, 0x01);
    }
    void verifiedMark()
    {
        QFETCH(std::optional<bool>, verified);
        QFETCH(QColor, tint);
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0, QStringLiteral("c"), verified));
        AccountPanel panel({}, QIcon());
        panel.show();
        // isVisible() is true only when the parents are shown as well, which is why the panel is
        // shown first.
        QCOMPARE(panel.verifiedMark()->isVisible(), verified.has_value());
        // Asks whether there is a value, not whether it is true: the "false" row checks its grey
        // tint here too.
        if (verified)
            QCOMPARE(panel.verifiedMark()->property("tint").value<QColor>().rgb(), tint.rgb());
    }
    void refreshByButtonAndF5()
    {
        int started = 0;
        AccountPanel::setRefresherForTesting([&started]() -> QCoro::Task<> {
            ++started;
            co_return;
        });
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0));
        AccountPanel panel({}, QIcon());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.refreshButton()->text(), QStringLiteral("刷新"));
        QTest::mouseClick(panel.refreshButton(), Qt::LeftButton);
        QCOMPARE(started, 1);
        QTest::keyClick(&panel, Qt::Key_F5);
        QCOMPARE(started, 2);
        QVERIFY(!panel.isRefreshing());
        AccountPanel::setRefresherForTesting({});
    }

    // The name is checked before the id: with neither, the toast is about the name. A missing user
    // and a user with an empty id get the same message.
    void editorValidationSendsNothing_data()
    {
        QTest::addColumn<MainUserPtr>("who");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toast");
        MainUserPtr noID = user(QStringLiteral("Ann"), 0, 0);
        VelnoriaUser record = noID->velnoriaUser();
        // The other record still says "u_1", so this row passes only if the id is taken from this
        // record.
        record.UserID = QString();
        noID->setVelnoriaUser(record);
        QTest::newRow("no user, no name") << MainUserPtr() << QString() << "请输入用户名";
        QTest::newRow("no user, a name") << MainUserPtr() << "Bo" << "ID为空";
        QTest::newRow("empty id") << noID << "Bo" << "ID为空";
        QTest::newRow("user, name cleared") << user(QStringLiteral("Ann"), 0, 0) << QString() << "请输入用户名";
    }
    void editorValidationSendsNothing()
    {
        QFETCH(MainUserPtr, who);
        QFETCH(QString, name);
        QFETCH(QString, toast);
        SettingsKeys::setMainUser(who);
        ProfileEditor editor{QIcon()};
        // The field opens with the stored name, or empty when nobody is signed in. It is checked
        // before the row's own text replaces it.
        QCOMPARE(editor.nameField()->text(), who ? who->velnoriaUser().UserName.value_or(QString()) : QString());
        editor.nameField()->setText(name);
        QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(ShellLogCapture::toasts().contains(toast));
        QVERIFY(!ShellLogCapture::toasts().contains(accountLocalized(QStringLiteral("uploading"))));
        // Gives a call that comes late the time to show up; without the wait the empty list would
        // prove little.
        QTest::qWait(50);
        QVERIFY(m_calls.isEmpty());
    }

    // Returned data alone decides what is stored, while the success toast and the closing need
    // both success and data. So "data, no success" stores the new name, yet reports an error and
    // leaves the editor open. An empty toast means that none is checked in that row.
    void editorReplies_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("data");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("closed");
        QTest::newRow("success") << true << true << true << true << "✅ 更新成功" << true;
        QTest::newRow("data, no success") << true << false << true << true << "❌ 出现错误" << false;
        QTest::newRow("success, no data") << true << true << false << false << "❌ 出现错误" << false;
        QTest::newRow("no reply") << false << false << false << false << QString() << false;
    }
    void editorReplies()
    {
        QFETCH(bool, answered);
        QFETCH(bool, success);
        QFETCH(bool, data);
        QFETCH(bool, stored);
        QFETCH(QString, toast);
        QFETCH(bool, closed);
        // Verified is set here because the reply carries only the other record: the check further
        // down shows that storing the reply leaves this mark alone.
        MainUserPtr before = user(QStringLiteral("Ann"), 0, 0, QStringLiteral("c"), true);
        SettingsKeys::setMainUser(before);
        VelnoriaUser changed = before->velnoriaUser();
        changed.UserName = QStringLiteral("Bo  ");
        m_reply = answered ? Reply(APIResonse<VelnoriaUser>{success, data ? std::optional(changed) : std::nullopt, {}})
                           : Reply();
        auto *editor = ProfileEditor::present(nullptr, QIcon());
        // A closed editor may already be deleted when the result is checked; this pointer then
        // turns null instead of dangling.
        QPointer<ProfileEditor> guard(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->nameField()->setText(QStringLiteral("Bo  ")); // blanks count as a name
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls[0].id, QStringLiteral("u_1"));
        QCOMPARE(m_calls[0].png, std::nullopt); // the name alone
        QCOMPARE(m_calls[0].name, QStringLiteral("Bo  "));
        QVERIFY(ShellLogCapture::toasts().contains(accountLocalized(QStringLiteral("uploading"))));
        if (!toast.isEmpty())
            QTRY_VERIFY(ShellLogCapture::toasts().contains(toast));
        // Leaves time for storing and closing to finish, which matters most in the row that has no
        // toast to wait for.
        QTest::qWait(50);
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName,
                 std::optional<QString>(stored ? "Bo  " : "Ann"));
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().verified, std::optional<bool>(true)); // kept
        // Closed means either deleted or just hidden.
        QCOMPARE(guard.isNull() || !guard->isVisible(), closed);
        // Closes the editor in the rows that leave it open, so that it is not still up during the
        // next one.
        if (guard)
            guard->reject();
    }

    // The source is a JPEG, so PNG bytes at the updater prove a conversion. Its uneven size of 64
    // by 32 would give away any cropping or scaling. The editor lives on the stack and is used
    // again after the successful save.
    void editorPictureIsSentAsPng()
    {
        QTemporaryDir dir;
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("p.jpg"));
        QVERIFY(picture.save(path, "JPG"));
        // Answers within the press, so the picked files can be read on the very next line.
        ProfileEditor::setPictureChooserForTesting([path](QWidget *, ProfileEditor::PictureChoice done) {
            done({QUrl::fromLocalFile(path)}, std::nullopt);
        });
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0));
        m_reply = Reply(APIResonse<VelnoriaUser>{true, SettingsKeys::mainUser()->velnoriaUser(), {}});
        ProfileEditor editor{QIcon()};
        QTest::mouseClick(editor.pictureButton(), Qt::LeftButton);
        QCOMPARE(editor.pickedFiles(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
        QTRY_COMPARE(m_calls.size(), 1);
        // Compares the first eight bytes with the PNG signature.
        QVERIFY(m_calls[0].png && m_calls[0].png->startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(QImage::fromData(*m_calls[0].png).size(), QSize(64, 32));
        QCOMPARE(m_calls[0].name, QStringLiteral("Ann")); // unchanged, still sent

        // A file that is no picture: a toast and nothing sent; a chooser error empties the pick.
        m_calls.clear();
        // The name ends in .png but the content is text, so the editor has to judge by the
        // content.
        const QString bad = dir.filePath(QStringLiteral("bad.png"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a picture") > 0);
        file.close();
        ProfileEditor::setPictureChooserForTesting([bad](QWidget *, ProfileEditor::PictureChoice done) {
            done({QUrl::fromLocalFile(bad)}, std::nullopt);
        });
        QTest::mouseClick(editor.pictureButton(), Qt::LeftButton);
        QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
        // Only the beginning of the message is compared, as more text may follow it.
        QTRY_VERIFY(!ShellLogCapture::toasts().filter(QStringLiteral("❌不存在图片：")).isEmpty());
        QTest::qWait(50);
        QVERIFY(m_calls.isEmpty());
        // An error comes with an empty list, which must replace the bad file picked just before.
        ProfileEditor::setPictureChooserForTesting([](QWidget *, ProfileEditor::PictureChoice done) {
            done({}, QStringLiteral("denied"));
        });
        QTest::mouseClick(editor.pictureButton(), Qt::LeftButton);
        QVERIFY(editor.pickedFiles().isEmpty());
        QVERIFY(ShellLogCapture::toasts().contains(QStringLiteral("❌相册发生错误：denied")));
        ProfileEditor::setPictureChooserForTesting({});
    }

    // While the editor is open, the current toast container has the suffix "SheetTwo"; closing it
    // has to bring the earlier name back. The name is set first so that the result does not depend
    // on the cases before.
    void editorToastContainer()
    {
        setCurrentHUDContainerName(QStringLiteral("AppContainer"));
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0));
        auto *editor = ProfileEditor::present(nullptr, QIcon());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(currentHUDContainerName(), QStringLiteral("AppContainerSheetTwo"));
        QPointer<ProfileEditor> guard(editor);
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        // Waits for the editor to be deleted before the name is read again, since deletion may
        // come on a later turn of the event loop.
        QTRY_VERIFY(!guard);
        QCOMPARE(currentHUDContainerName(), QStringLiteral("AppContainer"));
    }

    void saveOutlivesTheEditor()
    {
        // The reply comes after the editor is gone: the user is still stored, nothing crashes.
        SettingsKeys::setMainUser(user(QStringLiteral("Ann"), 0, 0));
        VelnoriaUser changed = SettingsKeys::mainUser()->velnoriaUser();
        changed.UserName = QStringLiteral("Late");
        ProfileEditor::setProfileUpdaterForTesting(
            [changed](QString, std::optional<QByteArray>, QString) -> QCoro::Task<Reply> {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(200);
                // Suspends the save for 200 ms, so the press returns with the save under way and
                // the editor can be closed in between.
                co_await timer;
                co_return Reply(APIResonse<VelnoriaUser>{true, changed, {}});
            });
        auto *editor = ProfileEditor::present(nullptr, QIcon());
        QPointer<ProfileEditor> guard(editor);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        editor->reject();
        QTRY_VERIFY(!guard);
        QTRY_COMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, std::optional<QString>("Late"));
        // The success toast must appear as well, although the editor that started the save no
        // longer exists.
        QVERIFY(ShellLogCapture::toasts().contains(QStringLiteral("✅ 更新成功")));
        initTestCase(); // the stand-in of the other cases
    }
};

// The cases build widgets and use the clipboard, so they need a full application object and not
// the one without a GUI.
QTEST_MAIN(tst_AccountViews)
#include "tst_AccountViews.moc"
