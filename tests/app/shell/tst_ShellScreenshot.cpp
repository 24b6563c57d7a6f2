/*
 * Saves pictures of the main window for a look by eye: the signed-in window, the login sheet, the
 * settings sheet, the upload layer and the update message. initTestCase() sets up a temporary
 * home, a local service and a stored user, which the later tests build on. QtTest runs the slots
 * in the order they are declared, so a test that changes shared state has to put it back: the
 * stored user, the flags in GlobalKeys and the upload panel builder all outlive the window. Apart
 * from the window title, what the pictures show is not checked.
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
#include "ShellTestSupport.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

// Writes pictures of the signed-in window in light and dark, Chinese and English, for a look by eye
// (run under xvfb-run for the desktop's own rendering).
class tst_ShellScreenshot : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};

    // The signed-in window in a look, shown and settled.
    static std::unique_ptr<MainWindow> openWindow(bool dark, bool english)
    {
        // Both settings are made before the window exists, so it is built in the look and does not
        // have to change into it.
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(dark ? ColorSchemeAppearance::dark
                                                                 : ColorSchemeAppearance::light);
        auto window = std::make_unique<MainWindow>();
        window->resize(1280, 800);
        window->show();
        // QVERIFY fits only functions that return void, so a window that never appears is reported
        // as null and the caller has to check for it.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        // The caller owns the window, which is destroyed when the test function ends, after the
        // flags have been lowered.
        return window;
    }
    static bool save(QWidget *widget, const QString &name, bool dark, bool english)
    {
        // For example, "upload-layer" with dark false and english true gives
        // upload-layer-light-en.png in the current directory.
        const QString path = QDir::current().filePath(
            QStringLiteral("%1-%2-%3.png").arg(name, dark ? "dark" : "light", english ? "en" : "zh"));
        qInfo() << "wrote" << path;
        // grab() paints the widget and its children only, so a dialog or message box has to be
        // passed in itself. The result goes back to the caller, whose QVERIFY fails the test when
        // the file cannot be written.
        return widget->grab().toImage().save(path);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before the program is initialised, so that settings, cache and data go to
        // the temporary home from the start.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        // One local service stands behind all three origins.
        for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
            qputenv(name, m_service.originText().toUtf8());
        installOverlayToastPresenter();
        DrovaneApp::initialise();
        TokenStore::shared().load();
        // The token is set only once the store has loaded, which may take up to 10 seconds here.
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::shared().isLoaded(), 10000);
        setTokenAndSettle(QString::fromLatin1(LocalServiceProcess::devToken));
        VelnoriaUser record;
        record.UserID = QStringLiteral("u_dev");
        MainUser::save(MainUser::create(record, HankoCreateUserResponse()));
        // Fixed counts give the same numbers in each run and cover one, two and three digits.
        PageRegistry::shared().setCount(AppPage::Kind::createNew, 3);
        PageRegistry::shared().setCount(AppPage::Kind::tasklist, 12);
        PageRegistry::shared().setCount(AppPage::Kind::emojilist, 5);
        PageRegistry::shared().setCount(AppPage::Kind::publicemoji, 128);
    }

    void writeScreenshots_data() { addLookRows(); }
    void writeScreenshots()
    {
        QFETCH(bool, english);
        // The look has to be applied before the window is built. The returned text goes into the
        // file name.
        const QString look = applyLook();
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy refreshed(window.events(), &MainWindowEvents::launchRefreshFinished);
        QVERIFY(refreshed.wait(15000));
        QTest::qWait(400);
        const QImage shot = window.grab().toImage();
        const QString path = QDir::current().filePath(QStringLiteral("shell-%1.png").arg(look));
        QVERIFY(shot.save(path));
        qInfo() << "wrote" << path;
        // Checked after the picture is saved, so a wrong title still leaves a file to look at.
        QCOMPARE(window.windowTitle(), english ? QStringLiteral("Tovix") : QStringLiteral("图秀"));
    }

    // The login sheet over the window, with a stand-in for the service's page.
    void writeSignedOutScreenshot()
    {
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        ColorSchemeSettings::shared().setSelectedAppearance(ColorSchemeAppearance::light);
        // Kept so that the user can be put back at the end; the tests that follow open the window
        // signed in.
        const MainUserPtr user = MainUser::stored();
        AccountHooks::shared().setLoginPageBuilder([](QWidget *parent) {
            auto *page = new QLabel(QStringLiteral("登录页面 · login page"), parent);
            page->setAlignment(Qt::AlignCenter);
            return page;
        });
        // Saving an empty user signs out, and the window made next comes up with the login sheet.
        MainUser::save({});
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(500);
        const QString path = QDir::current().filePath(QStringLiteral("shell-signed-out.png"));
        QVERIFY(window.grab().toImage().save(path));
        qInfo() << "wrote" << path;
        MainUser::save(user);
    }

    // Borrows the rows of the first test, so these pictures come in the same looks. The same holds
    // for the two tests below.
    void writeSettingsSheet_data() { writeScreenshots_data(); }
    void writeSettingsSheet()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        const auto window = openWindow(dark, english);
        QVERIFY(window);
        GlobalKeys::shared().setShowSettings(true);
        QDialog *sheet = window->settingsSheet()->dialog();
        // The null check comes first, so the wait is never given a missing dialog.
        QVERIFY(sheet && QTest::qWaitForWindowExposed(sheet));
        QTest::qWait(300);
        QVERIFY(save(sheet, QStringLiteral("settings-sheet"), dark, english));
        GlobalKeys::shared().setShowSettings(false);
        QTRY_VERIFY(!window->settingsSheet()->dialog());
    }

    // The upload layer with the plane in place; the face-swap screen's progress panel is not the
    // shell's, so a stand-in of its size shows where it goes.
    void writeUploadLayer_data() { writeScreenshots_data(); }
    void writeUploadLayer()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        // Registered before openWindow(), so that the builder is known by the time the window is
        // made.
        PageRegistry::shared().setUploadPanelBuilder([](QWidget *parent) {
            auto *panel = new QLabel(QStringLiteral("上传进度 · upload progress"), parent);
            panel->setAlignment(Qt::AlignCenter);
            panel->setStyleSheet(QStringLiteral("QLabel { background: palette(base); border-radius: 16px; }"));
            return panel;
        });
        const auto window = openWindow(dark, english);
        QVERIFY(window);
        QSignalSpy refreshed(window->events(), &MainWindowEvents::launchRefreshFinished);
        QVERIFY(refreshed.wait(15000));
        GlobalKeys::shared().setUploadingFlag(true);
        AirplaneUploadingView *layer = window->uploadingView();
        // The plane's position is its top left corner, 75 left of and 75 above the target point.
        // The comparison is repeated until the plane gets there.
        QTRY_COMPARE(layer->plane()->pos(), (layer->planeTarget() - QPointF(75, 75)).toPoint());
        QTest::qWait(400);
        QVERIFY(save(window.get(), QStringLiteral("upload-layer"), dark, english));
        GlobalKeys::shared().setUploadingFlag(false);
        PageRegistry::shared().setUploadPanelBuilder({});
    }

    void writeUpdateMessage_data() { writeScreenshots_data(); }
    void writeUpdateMessage()
    {
        QFETCH(bool, dark);
        QFETCH(bool, english);
        // The address goes through in encoded form, so the percent escapes of the Chinese notes
        // and the spaces reach the service as written.
        Updater::shared().setFeedURL(QUrl::fromEncoded(
            m_service.url(QStringLiteral("/updates/feed.json?version=1.2.0&notes=%E6%9B%B4%E5%BF%AB%E7%9A%84%E4%B8%8A"
                                         "%E4%BC%A0%E3%80%82%20Faster%20uploads."))
                .toEncoded()));
        const auto window = openWindow(dark, english);
        QVERIFY(window);
        // The updater is a singleton and the spy counts only what comes after its creation, so it
        // is made anew for each row and before the check is triggered.
        QSignalSpy finished(&Updater::shared(), &Updater::checkFinished);
        window->updateAction()->trigger();
        QVERIFY(finished.wait(10000));
        QMessageBox *box = window->updateAlert()->message();
        QVERIFY(box && QTest::qWaitForWindowExposed(box));
        QTest::qWait(300);
        QVERIFY(save(box, QStringLiteral("update-message"), dark, english));
        // Closed before the window goes out of scope, so the next row starts without a message.
        box->close();
    }
};

QTEST_MAIN(tst_ShellScreenshot)
#include "tst_ShellScreenshot.moc"
