/*
 * Brings the main window into three states, each in four looks, and saves a PNG of each to the
 * current directory. initTestCase() first points the program at a temporary home and a local
 * service, then signs a user in. Each test sets the look, opens a window of its own, brings up the
 * sheet, layer or message, waits for it to settle and grabs it. No picture is compared with
 * another: a test fails only when a state is not reached or a file cannot be saved. Flags in the
 * shared GlobalKeys outlive each window, so the tests lower them again.
 */
#include "app/shell/AccountHooks.h"
#include "app/shell/AirplaneLoadingView.h"
#include "app/shell/AirplaneUploadingView.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SettingsSheet.h"
#include "app/shell/UpdateAlert.h"
#include "language/ColorSchemeSettings.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"
#include "platform/Updater.h"
#include "signin/MainUser.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ServiceTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

// Writes pictures of the settings sheet, the upload layer and the update message in light and
// dark, Chinese and English, for a look by eye (run under xvfb-run for the desktop's own rendering).
class tst_SheetScreenshots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Declared after m_home, so it is destroyed before the temporary directory is removed.
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};

    // For example, "settings-sheet" with dark true and english false gives
    // settings-sheet-dark-zh.png. A later run overwrites the file.
    static QString shotPath(const QString &name, bool dark, bool english)
    {
        return QDir::current().filePath(QStringLiteral("%1-%2-%3.png").arg(name, dark ? "dark" : "light", english ? "en" : "zh"));
    }
    // Called before the window is created, so the window is built in the chosen look. Both
    // settings are set each time because the singletons still hold those of the previous row.
    static void choose(bool dark, bool english)
    {
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark : ColorSchemeAppearance::light);
    }

    // Kept out of the slots, because QtTest would run a private slot as a test. The column names
    // must match the QFETCH calls in the tests.
    static void lookRows()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("english");
        QTest::newRow("light-zh") << false << false;
        QTest::newRow("dark-zh") << true << false;
        QTest::newRow("light-en") << false << true;
        QTest::newRow("dark-en") << true << true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each variable gets a directory named after itself under the temporary home, which keeps
        // the user's real settings, cache and data out of the run. This comes before the program
        // is initialised.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        // The service must be running before its origin and feed address are asked for below.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.originText().toUtf8());
        qputenv("TOVIX_UPDATE_FEED", m_service.url(QStringLiteral("/updates/feed.json?version=1.2.0&notes=%E6%9B%B4%E5%BF%AB%E7%9A%84%E4%B8%8A%E4%BC%A0%E3%80%82%20Faster%20uploads.")).toEncoded());
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        TokenStore::shared().load();
        // Loading may finish later, so the test waits up to 10 seconds for it before it sets its
        // own token.
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::shared().isLoaded(), 10000);
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        VelnoriaUser record;
        record.UserID = QStringLiteral("u_dev");
        MainUser::save(MainUser::create(record, HankoCreateUserResponse()));
        // The face-swap screen's progress panel is not part of the shell: a stand-in of its size.
        PageRegistry::shared().setUploadPanelBuilder([](QWidget *parent) {
            auto *panel = new QLabel(QStringLiteral("上传进度 · upload progress"), parent);
            panel->setAlignment(Qt::AlignCenter);
            panel->setAutoFillBackground(true);
            panel->setStyleSheet(QStringLiteral("QLabel { background: palette(base); border-radius: 16px; }"));
            return panel;
        });
    }

    void settingsSheet_data() { lookRows(); }
    void settingsSheet()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        choose(dark, english);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // MainWindow is not handed any keys, so the shared ones are used here, unlike in tests
        // that build a SettingsSheet directly.
        GlobalKeys::shared().setShowSettings(true);
        QDialog *sheet = window.settingsSheet()->dialog();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // An exposed window may still be settling; the pause gives it time before the grab.
        QTest::qWait(300);
        const QString path = shotPath(QStringLiteral("settings-sheet"), dark, english);
        QVERIFY(sheet->grab().toImage().save(path));
        qInfo() << "wrote" << path;
        // The shared flag would otherwise still be up when the next row opens its window. The
        // dialog is then given time to close while its window exists.
        GlobalKeys::shared().setShowSettings(false);
        QTRY_VERIFY(!window.settingsSheet()->dialog());
    }

    void uploadLayer_data() { lookRows(); }
    void uploadLayer()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        choose(dark, english);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The layer is raised only after the launch refresh has ended, so the refresh does not run
        // on into the picture.
        QSignalSpy refreshed(window.events(), &MainWindowEvents::launchRefreshFinished);
        QVERIFY(refreshed.wait(15000));
        GlobalKeys::shared().setUploadingFlag(true);
        AirplaneUploadingView *layer = window.uploadingView();
        // pos() is a widget's top left corner, so the target is moved by 75 both ways to compare
        // with it: a target of (640, 400) gives (565, 325).
        const QPoint center = (layer->planeTarget() - QPointF(75, 75)).toPoint();
        // Polls until the plane has arrived, since it does not have to be in place when the flag
        // goes up.
        QTRY_COMPARE(layer->plane()->pos(), center);
        QTest::qWait(400);
        const QString path = shotPath(QStringLiteral("upload-layer"), dark, english);
        QVERIFY(window.grab().toImage().save(path));
        qInfo() << "wrote" << path;
        GlobalKeys::shared().setUploadingFlag(false);
    }

    void updateMessage_data() { lookRows(); }
    void updateMessage()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        choose(dark, english);
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy finished(&Updater::shared(), &Updater::checkFinished);
        // trigger() does nothing on a disabled action. Checking first fails at once and prints the
        // feed address, instead of running into the 10 second wait below.
        QVERIFY2(window.updateAction()->isEnabled(), qPrintable(Updater::shared().feedURL().toString()));
        window.updateAction()->trigger();
        QVERIFY(finished.wait(10000));
        QMessageBox *box = window.updateAlert()->message();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::qWait(300);
        const QString path = shotPath(QStringLiteral("update-message"), dark, english);
        QVERIFY(box->grab().toImage().save(path));
        qInfo() << "wrote" << path;
        // Closed here so that no message is left open when the next row begins.
        box->close();
    }
};

QTEST_MAIN(tst_SheetScreenshots)
#include "tst_SheetScreenshots.moc"
