/*
 * Runs the menu's update check from end to end against a version feed served by a local process,
 * and checks the message box, the links opened and the state of the menu item. A test points the
 * shared Updater at a feed whose query tells the service what to answer; check() then triggers the
 * item, waits for the result and hands back the box to read and press. Updater, language and
 * environment belong to the whole process, so each test sets the feed it needs, and init() resets
 * the language and the recorded links.
 */
#include "app/shell/AccountHooks.h"
#include "app/shell/CheckForUpdatesViewModel.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/MainWindow.h"
#include "app/shell/UpdateAlert.h"
#include "language/LanguageSettings.h"
#include "platform/Updater.h"

#include "IntegrationSupport.h"
#include "OpenedLinks.h"
#include "ShellTestSupport.h"

#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Finds the button by its exact text, so the text must be in the current language. QFAIL marks the
// test as failed but returns only from this helper, and the calling test goes on with its next
// line.
void press(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

// Sorted because the order of a message box's buttons depends on the platform. Expected lists must
// be sorted too: "以后再说" comes before "立即更新".
QStringList buttonTexts(const QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *button : box->buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// The menu's update check, as a person uses it, against the local service's version feed.
class tst_UpdateCheck : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    LocalServiceProcess m_service{{QStringLiteral("--quiet")}};
    // A pointer, because the probe is built only once the service has started.
    std::unique_ptr<ServiceProbe> m_probe;
    OpenedLinks m_opened;

    QUrl feed(const QString &query = {}) const
    {
        // An empty query gives the bare address; "version=1.2.0" gives the same address with
        // "?version=1.2.0" behind it.
        return m_service.url(QStringLiteral("/updates/feed.json") + (query.isEmpty() ? QString() : u'?' + query));
    }

    // Presses the menu item and waits for the message it brings.
    QMessageBox *check(MainWindow &window)
    {
        QAction *item = window.updateAction();
        // Null stands for each way to fail: an item that is disabled, one that stays enabled
        // during the check, no answer in ten seconds, or no message at the end. Callers must test
        // the result before using it.
        if (!item->isEnabled())
            return nullptr;
        // The spy has to exist before trigger(), since it records only signals sent after it was
        // made.
        QSignalSpy finished(&Updater::shared(), &Updater::checkFinished);
        item->trigger();
        // While the check runs, no second one can start.
        if (item->isEnabled() || Updater::shared().canCheckForUpdates())
            return nullptr;
        if (!finished.wait(10000))
            return nullptr;
        return window.updateAlert()->message();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each variable gets its own folder under the temporary directory, named after the
        // variable. This comes before the language settings are used below.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            qputenv(name, (m_home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        m_probe = std::make_unique<ServiceProbe>(m_service);
        // The feed versions in the tests are measured against this one: 1.2.0 is newer, 0.9.9 is
        // older and 1.0 counts as the same.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        AccountHooks::shared().setLoginPageBuilder([](QWidget *parent) { return new QLabel(parent); });
    }
    void init()
    {
        // Runs before every test and every data row, so the list of links holds only what the
        // current run opened.
        m_opened.urls.clear();
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }

    // No feed configured (this build's default): the item is there, disabled, in every language.
    void noFeed()
    {
        qunsetenv("TOVIX_UPDATE_FEED");
        DrovaneApp::initialise();
        QCOMPARE(DrovaneApp::updateFeedAddress(), QString());
        MainWindow window;
        QAction *item = window.updateAction();
        QCOMPARE(item->text(), QStringLiteral("🚀检查更新…"));
        QVERIFY(!item->isEnabled());
        // A disabled QAction ignores trigger(), so no check starts and no message may appear.
        item->trigger();
        QVERIFY(!window.updateAlert()->message());
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        // The changed window title shows that the new language has arrived. Only then does the
        // unchanged item text below prove anything.
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("Tovix"));
        QCOMPARE(item->text(), QStringLiteral("🚀检查更新…"));
    }

    // The launch takes the feed from the environment; the item follows the updater.
    void feedFromTheLaunch()
    {
        qputenv("TOVIX_UPDATE_FEED", feed().toString().toUtf8());
        DrovaneApp::initialise();
        // Removed as soon as the launch has read it, so the address checked next is the one the
        // updater kept.
        qunsetenv("TOVIX_UPDATE_FEED");
        QCOMPARE(Updater::shared().feedURL(), feed());
        MainWindow window;
        QVERIFY(window.updateAction()->isEnabled());
        Updater::shared().setFeedURL(QUrl(QStringLiteral("http://updates.example.test/feed.json")));
        QVERIFY(!window.updateAction()->isEnabled()); // plain http elsewhere is no feed
        // The same window's item is enabled again without being rebuilt, so it follows the
        // updater's changes in both directions.
        Updater::shared().setFeedURL(feed());
        QVERIFY(window.updateAction()->isEnabled());
    }

    // A newer version: "发现新版本", its version and notes, "立即更新" opens the https release page.
    void newerVersion()
    {
        const QString page = QStringLiteral("https://downloads.example.test/tovix/1.2.0");
        Updater::shared().setFeedURL(feed(QStringLiteral("version=1.2.0&notes=Faster%20uploads&page=") + page));
        MainWindow window;
        window.show();
        // The service runs for the whole class and may have earlier requests on record, so the
        // count is compared with its value before the check.
        const int before = m_probe->requests(QStringLiteral("/updates/feed.json")).size();
        QMessageBox *box = check(window);
        QVERIFY(box);
        QCOMPARE(m_probe->requests(QStringLiteral("/updates/feed.json")).size(), before + 1);
        QVERIFY(window.updateAction()->isEnabled());
        QCOMPARE(box->text(), QStringLiteral("发现新版本"));
        QCOMPARE(box->informativeText(), QStringLiteral("Version 1.2.0 \n\nFaster uploads"));
        QCOMPARE(buttonTexts(box), QStringList({"以后再说", "立即更新"}));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("立即更新"));
        press(box, QStringLiteral("立即更新"));
        QCOMPARE(m_opened.urls, QList<QUrl>({QUrl(page)}));
        // The box may need a turn of the event loop to go away, and the next check should start
        // without a message.
        QTRY_VERIFY(!window.updateAlert()->message());

        // "以后再说" changes nothing: the next check asks again.
        box = check(window);
        QVERIFY(box);
        press(box, QStringLiteral("以后再说"));
        // Still 1: the link is from the first press, and "以后再说" added none.
        QCOMPARE(m_opened.urls.size(), 1);
        QVERIFY(check(window));
    }

    // A release page that is not https is never opened.
    void releasePageNotHttps()
    {
        // Version 2.0 is newer than 1.0.0, so the box comes up as usual. The address is refused
        // only when the button is pressed.
        Updater::shared().setFeedURL(feed(QStringLiteral("version=2.0&page=http://downloads.example.test/tovix")));
        MainWindow window;
        QMessageBox *box = check(window);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("发现新版本"));
        ShellLogCapture log;
        press(box, QStringLiteral("立即更新"));
        QVERIFY(m_opened.urls.isEmpty());
        QVERIFY(log.lines().contains(QStringLiteral("Invalid URL: http://downloads.example.test/tovix")));
        QVERIFY(!UpdateAlert::openReleasePage(QStringLiteral("javascript:alert(1)")));
        QVERIFY(m_opened.urls.isEmpty());
    }

    // The same version (and in English), then the errors: a body that is no feed, a feed without
    // releases, an error status, nobody answering. None offers to open anything.
    void otherAnswers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::newRow("same version") << "version=1.0.0" << false << "已是最新版本" << "当前版本 1.0.0 是最新版本。";
        // "1.0" equals 1.0.0, and the message names the application's own version, not the feed's
        // text.
        QTest::newRow("same version, English") << "version=1.0" << true << "You’re up to date"
                                               << "Version 1.0.0 is the latest version.";
        QTest::newRow("older feed") << "version=0.9.9" << false << "已是最新版本" << "当前版本 1.0.0 是最新版本。";
        QTest::newRow("malformed") << "shape=malformed" << false << "无法读取更新信息"
                                   << "更新源返回的内容格式不正确，没有打开任何页面。";
        QTest::newRow("malformed, English") << "shape=malformed" << true << "Can’t read the update information"
                                            << "The update feed sent something Tovix can’t read. Nothing was opened.";
        QTest::newRow("no releases") << "shape=empty" << false << "无法读取更新信息"
                                     << "更新源返回的内容格式不正确，没有打开任何页面。";
        // The %20 puts a space in front of the version, which the service answers with status 400.
        // The message repeats that status in its second line.
        QTest::newRow("error status") << "version=%20bad" << false << "检查更新失败" << "请检查网络连接后再试。\n(HTTP 400)";
    }
    void otherAnswers()
    {
        QFETCH(QString, query);
        QFETCH(bool, english);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        LanguageSettings::shared().setSelectedLanguage(english ? Languages::en : Languages::zhHans);
        Updater::shared().setFeedURL(feed(query));
        MainWindow window;
        QMessageBox *box = check(window);
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->informativeText(), informative);
        // A single button leaves nothing to choose: it only closes the message, and no link may be
        // recorded after it.
        QCOMPARE(box->buttons().size(), 1);
        box->buttons().first()->click();
        QVERIFY(m_opened.urls.isEmpty());
        // A failed check must also enable the item again, or the user could not retry.
        QVERIFY(window.updateAction()->isEnabled());
    }

    void nobodyAnswers()
    {
        // Port 1 on the local machine is expected to have no listener, so the connection fails
        // without using the network.
        Updater::shared().setFeedURL(QUrl(QStringLiteral("http://127.0.0.1:1/updates/feed.json")));
        MainWindow window;
        QMessageBox *box = check(window);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("检查更新失败"));
        // Only the start is compared, because the reason in the brackets is not a fixed text.
        QVERIFY(box->informativeText().startsWith(QStringLiteral("请检查网络连接后再试。\n(")));
        QVERIFY(window.updateAction()->isEnabled());
    }
};

QTEST_MAIN(tst_UpdateCheck)
#include "tst_UpdateCheck.moc"
