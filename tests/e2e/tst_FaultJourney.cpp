#include "app/emoji/CoerImage.h"
#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/CreateNewEmoji.h"
#include "app/emoji/EmojiDetail.h"
#include "app/emoji/EmojiListView.h"
#include "app/emoji/EmojiStateViews.h"
#include "app/faceswap/SaveImageBar.h"
#include "app/faceswap/TaskPictures.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/GlobalKeys.h"
#include "platform/ImageSaver.h"
#include "signin/MainUser.h"

#include "ProductJourney.h"

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

using namespace journey;

namespace {

// The service's fault pattern for this suite: 300 ms on every reply, one API reply in ten a 500,
// one in twenty dropped unanswered, drawn from a fixed seed, so every run meets the same faults.
// This seed fails the first task request and the second sticker request, among others.
const QJsonObject kFaults{{"latencyMs", 300}, {"errorRate", 0.1}, {"dropRate", 0.05}, {"faultSeed", 567}};
const QString kPrompt = QStringLiteral("一只戴墨镜的柴犬");
const QString kExpired = QStringLiteral("⚠️ 登录已过期，请重新登陆");

} // namespace

// The person's day again with the service slow, failing and dropping connections: what fails says
// so, the chosen pair and the prompt stay, nothing is made twice, and trying again by hand gets
// through; an expired sign-in mid-way brings the login page, and the day goes on after it.
class tst_FaultJourney : public QObject
{
    Q_OBJECT
    JourneyEnvironment m_env;
    QTemporaryDir m_files;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Person> m_person;
    qint64 m_start = 0;
    int m_failedAttempts = 0;
    QStringList m_badlyReported; // tries that failed silently, or said so too often
    QString m_portraitURL; // the portrait the task was made with, as the service has it

    Person &person() { return *m_person; }
    ServiceProbe &probe() { return *m_env.probe; }
    int countSince(qint64 from, const QString &request) { return int(recordedSince(probe(), from).count(request)); }
    // The API requests from `from` on that failed: answered 500 or dropped.
    QStringList failuresSince(qint64 from)
    {
        QStringList out;
        for (const QString &r : recordedSince(probe(), from)) {
            if (r.endsWith(QLatin1String(" 500")) || r.endsWith(QLatin1String(" 0")))
                out << r;
        }
        return out;
    }

    // One try by hand: `act`, then wait until `settled`. When it did not get through (`done`),
    // what failed must have said so with a toast; the caller checks that nothing was lost.
    bool tryByHand(const char *what, const std::function<void()> &act, const std::function<bool()> &settled,
                   const std::function<bool()> &done)
    {
        const qint64 from = probe().next();
        ShellLogCapture::clear();
        act();
        if (!untilService(settled, 60000)) {
            qWarning("%s: did not settle", what);
            return false;
        }
        if (done())
            return true;
        ++m_failedAttempts;
        pause(400); // a toast of the failure may come a moment after
        const QStringList failed = failuresSince(from);
        const QStringList toasts = ShellLogCapture::toasts();
        std::printf("%s failed (%s): toasts %s\n", what, qPrintable(failed.join(u", ")), qPrintable(toasts.join(u" | ")));
        // Every failure says so; one failure says so at most three times (an upload's failure:
        // its request's two toasts, then the submission's).
        if (toasts.isEmpty() || toasts.size() > 3 * std::max<qsizetype>(1, failed.size()))
            m_badlyReported << QStringLiteral("%1: %2 -> %3").arg(QLatin1String(what), failed.join(u", "), toasts.join(u" | "));
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.start();
        registerFaceSwapPages(PageRegistry::shared());
        registerEmojiPages(PageRegistry::shared());
        SettingsKeys::setMainUser({});
        MainUser::setToken(std::nullopt);
        QVERIFY(until([] { return !TokenStore::shared().hasPendingOperations(); }, 20000));
        QVERIFY(probe().setFaults({{"taskDelayMs", 1500}, {"emojiDelayMs", 1500}}));
        QVERIFY(probe().setFaults(kFaults));
        m_start = probe().next();
        DrovaneApp::useAppFont(); // as main() sets it
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1280, 820);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_person = std::make_unique<Person>(*m_window, m_env);
    }

    void cleanupTestCase()
    {
        std::printf("fault journey: %d tries by hand failed and were made again\n", m_failedAttempts);
        std::fflush(stdout);
        ImageSaver::setSaveDialogHook({});
        m_person.reset();
        m_window.reset();
    }

    void signIn()
    {
        QString why;
        bool in = false;
        for (int attempt = 0; attempt < 5 && !in; ++attempt) {
            in = person().signInThroughLoginPage(&why);
            if (!in)
                std::printf("sign-in failed: %s; toasts %s\n", qPrintable(why), qPrintable(ShellLogCapture::toasts().join(u" | ")));
        }
        QVERIFY2(in, qPrintable(why));
        QVERIFY(m_window->splitView()->isEnabled());
        QVERIFY(hasHankoCookie());
    }

    // The pair from disk, "开始" until a task is made: the pair stays through every failure, and
    // exactly one task is made.
    void faceSwapUntilItGoesThrough()
    {
        QVERIFY(person().openSidebarRow(AppPage::Kind::createNew));
        CreateNewStackStatusBarView *bar = person().statusBar();
        QVERIFY(bar);
        const QString body = m_files.filePath(QStringLiteral("body.jpg"));
        QVERIFY(QFile::copy(PictureFixtures::facePath(), body));
        ScriptedPicker picker;
        picker.answerFile(PictureFixtures::heicPath());
        picker.answerFile(body);
        clickSlot(bar->avatarSlot());
        clickSlot(bar->templateSlot());
        GlobalKeys &keys = GlobalKeys::shared();
        const std::optional<JIN> me = keys.selectedMe(), jin = keys.selectedJin();
        QVERIFY(me && jin);
        QVERIFY(until([&] { return bar->submitButton()->isEnabled(); }));

        const qint64 from = probe().next();
        const auto made = [&] { return countSince(from, QStringLiteral("POST /addTask 200")) > 0; };
        bool through = false;
        for (int attempt = 0; attempt < 8 && !through; ++attempt) {
            QVERIFY(until([&] { return bar->submitButton()->isEnabled(); }, 10000));
            through = tryByHand(
                "face swap", [&] { click(bar->submitButton(), Qt::LeftButton); },
                [&] { return !keys.uploadingFlag() && (made() || keys.selectedMe()); }, made);
            if (!through) {
                QCOMPARE(keys.selectedMe(), me); // the pair is kept for the next try
                QCOMPARE(keys.selectedJin(), jin);
            }
        }
        QVERIFY(through);
        QVERIFY(untilService([&] { return !keys.uploadingFlag(); }));
        pause(1000);
        QCOMPARE(countSince(from, QStringLiteral("POST /addTask 200")), 1);
        m_portraitURL = probe().last(QStringLiteral("/addTask")).value("json").toObject().value("source").toString();
        QVERIFY(!m_portraitURL.isEmpty());
    }

    // The list, refreshed by hand until the task has finished; opened and saved.
    void taskListToTheSavedResult()
    {
        QVERIFY(person().openSidebarRow(AppPage::Kind::tasklist));
        // The newest task is the one just made (its portrait is the one sent).
        TaskCard *newest = nullptr;
        QVERIFY(until(
            [&] {
                TaskListView *list = person().taskList();
                if (list && list->showsList() && (newest = list->cardAt(0))
                    && newest->task().Source.value_or(QUrl()).toString() == m_portraitURL)
                    return true;
                if (list && !list->isLoadData())
                    person().press(list->list(), Qt::Key_R, Qt::ControlModifier);
                pause(300);
                return false;
            },
            60000));
        const QString id = newest->task().ID;
        QVERIFY(person().refreshUntilFinished(id, 60000));
        TaskCard *card = person().cardOf(id);
        click(card, Qt::LeftButton, {}, card->stackRect().center());
        TaskDetailView *detail = nullptr;
        QVERIFY(until([&] { return (detail = person().detailPage<TaskDetailView>()) && detail->task().ID == id; }));
        QVERIFY(until([&] { return detail->resultPicture()->showsPicture(); }, 30000));
        const QString saved = m_files.filePath(QStringLiteral("result.jpg"));
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &) { return saved; });
        click(detail->saveBar()->saveButton(), Qt::LeftButton);
        QVERIFY(until([&] { return QFileInfo(saved).size() > 0; }, 30000));
        QCOMPARE(QImageReader(saved).format(), QByteArray("jpeg"));
        ImageSaver::setSaveDialogHook({});
    }

    // The sign-in expires while the person writes a prompt: the toast, the login page; signed in
    // there, the prompt is still in its field and goes through.
    void expiredSignInThenTheSticker()
    {
        QVERIFY(person().openSidebarRow(AppPage::Kind::createEmoji));
        auto *page = person().contentPage<CreateNewEmoji>();
        QVERIFY(page);
        page->promptField()->setText(kPrompt); // typed through an input method
        QVERIFY(probe().setFaults({{"expireTokens", true}}));
        const qint64 before = probe().next();
        ShellLogCapture::clear();
        click(page->submitButton(), Qt::LeftButton);
        QVERIFY(until([&] { return !page->isUploading(); }, 30000));
        QVERIFY2(until([] { return ShellLogCapture::toasts().contains(kExpired); }, 10000),
                 qPrintable(ShellLogCapture::toasts().join(u" | ")));
        QWidget *login = person().expiryLoginPage();
        QVERIFY(login);
        pause(500);
        QCOMPARE(ShellLogCapture::toasts().count(kExpired), 1);
        QCOMPARE(page->promptField()->text(), kPrompt);
        QCOMPARE(countSince(before, QStringLiteral("POST /createEmoji 200")), 0);

        // Signed in again on that page.
        QVERIFY(probe().setFaults({{"expireTokens", false}}));
        QString why;
        bool in = false;
        for (int attempt = 0; attempt < 5 && !in; ++attempt) {
            QWidget *shown = person().expiryLoginPage(5000);
            in = person().signInThroughPage(shown ? shown : m_window->loginSheet(), &why);
        }
        QVERIFY2(in, qPrintable(why));
        SheetHost *host = m_window->findChild<SheetHost *>();
        QVERIFY(until([&] { return !host->currentSheet(); }, 10000));
        QVERIFY(SettingsKeys::mainUser());

        // The prompt, sent until it goes through: one sticker.
        page = person().contentPage<CreateNewEmoji>();
        QVERIFY(page);
        QCOMPARE(page->promptField()->text(), kPrompt);
        const qint64 from = probe().next();
        const auto made = [&] { return countSince(from, QStringLiteral("POST /createEmoji 200")) > 0; };
        bool through = false;
        for (int attempt = 0; attempt < 8 && !through; ++attempt) {
            through = tryByHand(
                "sticker", [&] { click(page->submitButton(), Qt::LeftButton); },
                [&] { return !page->isUploading(); }, made);
            QCOMPARE(page->promptField()->text(), kPrompt);
        }
        QVERIFY(through);
        pause(1000);
        QCOMPARE(countSince(from, QStringLiteral("POST /createEmoji 200")), 1);

        // Followed to "Done" with F5, opened, saved without its background.
        QVERIFY(person().openSidebarRow(AppPage::Kind::emojilist));
        EmojiTaskRow *row = nullptr;
        QVERIFY2(until(
            [&] {
                auto *list = person().contentPage<EmojiListView>();
                for (EmojiTaskRow *r : list ? list->rows() : QList<EmojiTaskRow *>())
                    if (r->task().RawPrompt == kPrompt && r->stateTag()->status() == EmojiTaskStatus::Done)
                        return (row = r) != nullptr;
                if (list && !list->isLoadingData())
                    person().press(list, Qt::Key_F5);
                pause(300);
                return false;
            },
            60000),
            qPrintable([&] {
                QStringList shown;
                auto *list = person().contentPage<EmojiListView>();
                for (EmojiTaskRow *r : list ? list->rows() : QList<EmojiTaskRow *>())
                    shown << r->task().RawPrompt + u'=' + QString::number(int(r->stateTag()->status()));
                QStringList asked;
                for (const QJsonObject &r : probe().requests(QStringLiteral("/emojiList")))
                    asked << QString::number(r.value("status").toInt());
                return shown.join(u", ") + QStringLiteral(" / loading %1 / ").arg(list && list->isLoadingData())
                    + asked.join(u' ') + QStringLiteral(" / ") + ShellLogCapture::toasts().join(u" | ");
            }()));
        click(row, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EmojiDetail *sticker = nullptr;
        QVERIFY(until([&] { return (sticker = person().detailPage<EmojiDetail>()) && sticker->task().RawPrompt == kPrompt; }));
        QVERIFY(until([&] { return sticker->noBackgroundImage() && sticker->noBackgroundImage()->result() == CoerImage::Result::success; }, 30000));
        const QString target = m_files.filePath(QStringLiteral("sticker.png"));
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &) { return target; });
        click(sticker->saveNoBackgroundButton(), Qt::LeftButton);
        QVERIFY(until([&] { return QFileInfo(target).size() > 0; }, 30000));
        QVERIFY(QImage(target).hasAlphaChannel());
        ImageSaver::setSaveDialogHook({});
    }

    // Over the whole day: no request that makes something went through twice, and sign-out by
    // hand leaves nothing behind.
    void nothingTwiceAndSignOut()
    {
        const QStringList all = recordedSince(probe(), m_start);
        QCOMPARE(all.count(QStringLiteral("POST /addTask 200")), 1);
        QCOMPARE(all.count(QStringLiteral("POST /createEmoji 200")), 1);
        QVERIFY2(all.count(QStringLiteral("POST /uploadAvtar 200")) >= 2, qPrintable(all.join(u", ")));
        QVERIFY2(!failuresSince(m_start).isEmpty(), "the fault pattern met nothing");
        QVERIFY(m_failedAttempts >= 2); // the seed fails the first task request and the second sticker one
        QVERIFY2(m_badlyReported.isEmpty(), qPrintable(m_badlyReported.join(u"\n")));

        QString why;
        bool out = false;
        for (int attempt = 0; attempt < 5 && !out; ++attempt) {
            out = person().signOutFromProfilePage(&why);
            if (!out)
                AppHUDGlobalKeys::shared().dismissSheet();
        }
        QVERIFY2(out, qPrintable(why));
        QCOMPARE(MainUser::token(), std::nullopt);
        QVERIFY(!hasHankoCookie());
        QVERIFY(until([&] { return m_window->loginSheet()->isPresented(); }));
    }
};

TOVIX_WEB_TEST_MAIN(tst_FaultJourney)
#include "tst_FaultJourney.moc"
