/*
 * Drives the account card, panel, profile editor and profile page with mouse and key events in a
 * real MainWindow, against a local service process. initTestCase starts that service once and
 * stores a signed-in dev user; the tests share both, along with the probe that reads back the
 * requests the service received. Each test makes its own window, goes through openPanel and then,
 * where it needs the editor, openEditor, and dismisses the sheet at its end. The save test checks
 * three places for one change: the request sent, the stored user and the widgets. The screenshot
 * test writes pictures for people to look at and compares no pixels.
 */
#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/AccountTile.h"
#include "AppAccountLogin/ProfileEditor.h"
#include "AppAccountLogin/UserBanner.h"
#include "app/shell/MainWindow.h"
#include "language/ColorSchemeSettings.h"
#include "overlay/SheetHost.h"
#include "signin/SettingsKeys.h"

#include "AccountJourneySupport.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

// The account card, panel and profile editor in the real window against the local service: a
// name-only save, a picture save, and pictures of the three in light and dark, Chinese and English.
class tst_AccountViewsJourney : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    // Declared after m_service because members are destroyed in reverse order: the probe goes
    // before the service it was made from.
    std::unique_ptr<ServiceProbe> m_probe;

    // The pictures land in the directory the test is run from. For example ("card", true, true)
    // gives "account-card-dark-en.png", so the four rows of a run do not overwrite one another.
    static QString name(const char *what, bool dark, bool english)
    {
        return QDir::current().filePath(QStringLiteral("account-%1-%2-%3.png")
                                            .arg(QLatin1String(what), dark ? "dark" : "light", english ? "en" : "zh"));
    }

    // The window with the panel open over it.
    static AccountPanel *openPanel(MainWindow &window)
    {
        auto *banner = window.findChild<UserBanner *>();
        // Failure is reported as nullptr because QVERIFY expands to a plain return and cannot be
        // used in a function with a result; callers must check the pointer.
        if (!banner || !banner->isVisible())
            return nullptr;
        QTest::mouseClick(banner, Qt::LeftButton);
        SheetHost *host = window.findChild<SheetHost *>();
        // The sheet appears through the event loop, so it is waited for. A missing host keeps the
        // condition false until the wait times out, which ends in nullptr too.
        if (!QTest::qWaitFor([host] { return host && host->currentSheet(); }))
            return nullptr;
        return host->currentSheet()->findChild<AccountPanel *>();
    }

    // Does not wait: the editor has to exist as soon as the click has been handled. The cast gives
    // nullptr when there is no editor sheet or it is of another type.
    static ProfileEditor *openEditor(AccountPanel *panel)
    {
        QTest::mouseClick(panel->avatar()->editButton(), Qt::LeftButton);
        return qobject_cast<ProfileEditor *>(panel->editorSheet());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(usePrivateFolders(m_home));
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_probe = std::make_unique<ServiceProbe>(m_service);
        prepareLikeMain(m_service);
        // Token and user are stored directly, so the windows of the tests open signed in, without
        // the login page.
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        SettingsKeys::setMainUser(devUser());
    }

    void saveNameThenPicture()
    {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *banner = window.findChild<UserBanner *>();
        QVERIFY(banner);
        QTRY_VERIFY_WITH_TIMEOUT(banner->lines().size() == 3, 10000);
        // The line count is awaited first because at(2) is out of range while there are fewer than
        // three lines.
        QTRY_VERIFY_WITH_TIMEOUT(banner->lines().at(2).startsWith(QStringLiteral("剩余额度：")), 10000);

        AccountPanel *panel = openPanel(window);
        QVERIFY(panel);
        ProfileEditor *editor = openEditor(panel);
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(currentHUDContainerName(), QStringLiteral("AppContainerSheetTwo"));

        // The name alone.
        const QString mark = markRequests(m_service);
        // The mark above is taken before the save, so the later look for "/uploadAvtar" covers
        // this save's requests alone.
        editor->nameField()->setText(QStringLiteral("Dev Journey"));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ShellLogCapture::toasts().contains(QStringLiteral("✅ 更新成功")), 15000);
        QTRY_VERIFY(!panel->editorSheet());
        // The whole object is compared, so an extra key such as "avatar" in a name-only save fails
        // the test.
        QCOMPARE(m_probe->last(QStringLiteral("/updateUserInfo")).value("json").toObject(),
                 QJsonObject({{"name", "Dev Journey"}}));
        QVERIFY(!requestsSince(*m_probe, mark).join(u',').contains(QStringLiteral("/uploadAvtar")));
        // The new name goes into one half of the stored user; the other half, with the e-mail,
        // must come through the save unchanged.
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, std::optional<QString>("Dev Journey"));
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().email, std::optional<QString>("dev@tovix.test"));
        QTRY_COMPARE(banner->lines().at(0), QStringLiteral("Dev Journey"));
        QVERIFY(currentHUDContainerName() != QStringLiteral("AppContainerSheetTwo"));

        // A picture with the same name: the upload, then its address with the name.
        QTemporaryDir dir;
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(0x38, 0xB2, 0xCD));
        const QString path = dir.filePath(QStringLiteral("me.jpg"));
        QVERIFY(picture.save(path, "JPG"));
        // Takes the place of the file chooser and answers within the click, so the picture is
        // already chosen when the save button is pressed. The hook is static and would stay for
        // later tests; it is cleared at the end.
        ProfileEditor::setPictureChooserForTesting([path](QWidget *, ProfileEditor::PictureChoice done) {
            done({QUrl::fromLocalFile(path)}, std::nullopt);
        });
        editor = openEditor(panel);
        QVERIFY(editor);
        QTest::mouseClick(editor->pictureButton(), Qt::LeftButton);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // The name-only save was shown to upload nothing, so the first upload seen here belongs to
        // this save.
        QTRY_VERIFY_WITH_TIMEOUT(!m_probe->requests(QStringLiteral("/uploadAvtar")).isEmpty(), 15000);
        const QJsonObject part = m_probe->last(QStringLiteral("/uploadAvtar")).value("parts").toArray().first().toObject();
        // The chosen file is a JPEG but the uploaded part must be declared PNG: the type does not
        // simply follow the picked file.
        QCOMPARE(part.value("contentType").toString(), QStringLiteral("image/png"));
        // The editor must be gone before the last "/updateUserInfo" is read; any earlier, that
        // could still be the body of the name-only save, which has no avatar.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->editorSheet(), 15000);
        const QJsonObject sent = m_probe->last(QStringLiteral("/updateUserInfo")).value("json").toObject();
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Dev Journey"));
        QVERIFY(!sent.value("avatar").toString().isEmpty());
        // The stored address must be the very one sent to the service.
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().Avatar, std::optional<QString>(sent.value("avatar").toString()));
        QTRY_VERIFY_WITH_TIMEOUT(panel->avatar()->showsPicture(), 10000);
        ProfileEditor::setPictureChooserForTesting({});
        AppHUDGlobalKeys::shared().dismissSheet();
    }

    // The sign-out tile's page covers the panel inside the panel's own window; Esc or its exit
    // button puts it away and gives the panel back, the sheet staying up.
    void profilePageOverThePanel_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("escape") << true;
        QTest::newRow("exit button") << false;
    }
    void profilePageOverThePanel()
    {
        QFETCH(bool, byEscape);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AccountPanel *panel = openPanel(window);
        QVERIFY(panel);
        // Kept to check at the end that the same sheet is still up, not a new one in its place.
        QDialog *sheet = window.findChild<SheetHost *>()->currentSheet();
        QTest::mouseClick(panel->tiles().last(), Qt::LeftButton);
        // A QPointer turns null when the widget is destroyed, which is what the wait for !page
        // below relies on.
        QPointer<QWidget> page = panel->webSheet();
        QVERIFY(page && page->isVisible());
        // The page is a child widget with the panel's exact geometry, not a window of its own. The
        // panel beneath is disabled, so it takes no input while covered.
        QVERIFY(!page->isWindow());
        QCOMPARE(page->window(), panel->window());
        QCOMPARE(page->geometry(), panel->geometry());
        QVERIFY(!panel->isEnabled());
        QWebEnginePage *profile = loadedPage(page);
        QVERIFY2(profile, "the profile page did not load");
        QTRY_VERIFY_WITH_TIMEOUT(
            runScript(profile, QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("dev@tovix.test")),
            10000);

        // Escape goes to the widget with the focus, as a typed key would, and to the page itself
        // when nothing has the focus.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(accountPage(page)->exitButton(), Qt::LeftButton);
        QTRY_VERIFY(!page);
        QVERIFY(!panel->webSheet());
        QVERIFY(panel->isEnabled());
        QCOMPARE(window.findChild<SheetHost *>()->currentSheet(), sheet);
        // Leaving the profile page is not a sign-out: the user must still be stored.
        QVERIFY(SettingsKeys::mainUser());
        AppHUDGlobalKeys::shared().dismissSheet();
        QTRY_VERIFY(!window.findChild<SheetHost *>()->currentSheet());
    }

    void writeScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("english");
        QTest::newRow("light-zh") << false << false;
        QTest::newRow("dark-zh") << true << false;
        QTest::newRow("light-en") << false << true;
        QTest::newRow("dark-en") << true << true;
    }
    void writeScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        // Language and appearance are shared settings and are set before the window is made, so it
        // is built with them from the start.
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark
                                                                 : ColorSchemeAppearance::light);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing signals that the drawing has settled, so fixed pauses come before the pictures
        // are taken.
        QTest::qWait(800);
        QVERIFY(window.grab().save(name("card", dark, english)));
        AccountPanel *panel = openPanel(window);
        QVERIFY(panel);
        QTest::qWait(800);
        QVERIFY(panel->window()->grab().save(name("panel", dark, english)));
        ProfileEditor *editor = openEditor(panel);
        QVERIFY(editor && QTest::qWaitForWindowExposed(editor));
        QTest::qWait(500);
        QVERIFY(editor->grab().save(name("editor", dark, english)));
        // Closes the editor without saving, so the stored user stays as it was and the panel's
        // last tile can be clicked next.
        editor->reject();
        QTest::mouseClick(panel->tiles().last(), Qt::LeftButton);
        QVERIFY(loadedPage(panel->webSheet()));
        QTest::qWait(500);
        QVERIFY(panel->window()->grab().save(name("profile", dark, english)));
        AppHUDGlobalKeys::shared().dismissSheet();
        QTest::qWait(200);
        qInfo() << "wrote" << name("card", dark, english) << name("panel", dark, english) << name("editor", dark, english)
                << name("profile", dark, english);
    }
};

TOVIX_WEB_TEST_MAIN(tst_AccountViewsJourney)
#include "tst_AccountViewsJourney.moc"
