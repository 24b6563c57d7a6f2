#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountFigures.h"
#include "AppAccountLogin/ProfileEditor.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "signin/Config.h"
#include "UIKit/ColorSchemeAppearanceSelectView.h"
#include "UIKit/LanguageSelectView.h"
#include "app/emoji/CoerImage.h"
#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/CreateNewEmoji.h"
#include "app/emoji/EmojiDetail.h"
#include "app/emoji/EmojiListView.h"
#include "app/emoji/EmojiStateViews.h"
#include "app/emoji/PublicEmojiGridView.h"
#include "app/faceswap/ClockAndTimeView.h"
#include "app/faceswap/CreateTimeLabel.h"
#include "app/faceswap/PreviewNewTaskView.h"
#include "app/faceswap/PreviewPictureCard.h"
#include "app/faceswap/SaveImageBar.h"
#include "app/faceswap/StatusFluidGradientBar.h"
#include "app/faceswap/TaskPictures.h"
#include "app/faceswap/UploadProgressView.h"
#include "app/faceswap/UploadProgressViewLine.h"
#include "app/shell/AirplaneUploadingView.h"
#include "app/shell/DrovaneApp.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/SettingsSheet.h"
#include "app/shell/SettingsView.h"
#include "app/shell/SingleInstance.h"
#include "language/ColorSchemeSettings.h"
#include "platform/ImageSaver.h"

#include "NewTaskPageSupport.h"
#include "ProductJourney.h"
#include "EventProfiler.h"
#include "StallSampler.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

using namespace journey;

namespace {

const QString kPrompt = QStringLiteral("dancing penguin");

EmojiTaskRow *rowWithPrompt(EmojiListView *list, const QString &prompt)
{
    for (EmojiTaskRow *row : list ? list->rows() : QList<EmojiTaskRow *>())
        if (row->task().RawPrompt == prompt)
            return row;
    return nullptr;
}

} // namespace

// One person's day in the real window, offscreen, with the real web engine and the real local
// service: sign in through the login page, two face swaps (a pair from disk, one HEIC; a template
// from the grid), a sticker from a prompt saved twice, the account and the look, sign-out and a
// restart, and a task link handed over by a second start. Each function is one part of the day
// and leans on the ones before it.
class tst_ProductJourney : public QObject
{
    Q_OBJECT
    JourneyEnvironment m_env;
    QTemporaryDir m_files;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Person> m_person;
    std::unique_ptr<StallMeter> m_stalls;     // the whole day
    std::unique_ptr<StallMeter> m_partStalls; // the test function running
    std::unique_ptr<StallSampler> m_sampler;
    std::unique_ptr<EventProfiler> m_events;
    QString m_taskID;     // the face-swap task made from the pair on disk
    QString m_lastTaskID; // the one made with the grid's template

    Person &person() { return *m_person; }
    ServiceProbe &probe() { return *m_env.probe; }
    qint64 recorded() { return probe().next(); }
    int countSince(qint64 from, const QString &request)
    {
        return int(recordedSince(probe(), from).count(request));
    }
    // Names the step of the day that the stalls from here on fall in.
    static void step(const char *name)
    {
        StallMeter::setStep(QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral(": ") + QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_env.start();
        probe().setOwnWorkRunner([](const std::function<void()> &work) { StallMeter::harness(work); });
        registerFaceSwapPages(PageRegistry::shared()); // as main() has it
        registerEmojiPages(PageRegistry::shared());
        QVERIFY(probe().setFaults({{"taskDelayMs", 2000}, {"emojiDelayMs", 1500}}));
        // Signed out, as on a first start (the suites of one run share the keychain).
        SettingsKeys::setMainUser({});
        MainUser::setToken(std::nullopt);
        QVERIFY(until([] { return !TokenStore::shared().hasPendingOperations(); }, 20000));
        DrovaneApp::useAppFont(); // as main() sets it
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1280, 820);
        StallMeter::setStep(QStringLiteral("the window's first show"));
        m_stalls = std::make_unique<StallMeter>();
        m_sampler = std::make_unique<StallSampler>([] { return StallMeter::step(); });
        m_events = std::make_unique<EventProfiler>([] { return StallMeter::step(); });
        m_window->show();
        QVERIFY(until([&] { return m_window->windowHandle() && m_window->windowHandle()->isExposed(); }, 5000));
        m_person = std::make_unique<Person>(*m_window, m_env);
    }

    // Each part of the day has a meter of its own too, to tell where the worst stall was.
    void init()
    {
        StallMeter::setStep(QString::fromLatin1(QTest::currentTestFunction()));
        m_partStalls = std::make_unique<StallMeter>();
    }
    void cleanup()
    {
        m_partStalls->stop();
        std::printf("%s: worst GUI stall %.1f ms (%.2f s into the day)\n", QTest::currentTestFunction(), m_partStalls->worstMs(),
                    m_stalls->seconds());
        m_partStalls.reset();
    }

    void cleanupTestCase()
    {
        if (m_stalls) {
            m_stalls->stop();
            std::printf("whole journey: worst GUI stall %.1f ms, 99th percentile %.1f ms over %zu turns\n",
                        m_stalls->worstMs(), m_stalls->percentileMs(0.99), m_stalls->samples());
            std::printf("whole journey, each gap less the time the thread waited for a processor in it: worst %.1f ms\n",
                        m_stalls->worstUnwaitedMs());
            // TOVIX_JOURNEY_GAPS lists more of them, to compare runs step by step.
            const int listed = qMax(8, qEnvironmentVariableIntValue("TOVIX_JOURNEY_GAPS"));
            std::printf("  the gaps' times count from %.6f s on the monotonic clock\n", m_stalls->originSeconds());
            for (const StallMeter::Gap &gap : m_stalls->worstGaps(size_t(listed)))
                std::printf("  gap %5.1f ms (the thread ran %4.1f ms, waited %4.1f ms for a processor) at %8.4f s, in %s\n",
                            gap.ms, gap.ranMs, gap.waitedMs, gap.atSeconds, qPrintable(gap.step));
#ifdef NDEBUG
            const char *build = "Release";
#else
            const char *build = "Debug";
#endif
            std::printf("figure\tthe whole journey, worst GUI stall (%s, %s)\t%.1f ms\t16 ms (a frame)\t%.2f\t<= 16 ms\n",
                        qPrintable(QGuiApplication::platformName()), build, m_stalls->worstMs(), m_stalls->worstMs() / 16);
        }
        std::fflush(stdout);
        m_sampler.reset();
        m_events.reset();
        ImageSaver::setSaveDialogHook({});
        m_person.reset();
        m_window.reset();
    }

    // 1. Signed out: the service's login page in the sheet; in through it, the greeting, the counts.
    void signInThroughTheLoginPage()
    {
        QVERIFY(m_window->loginSheet()->isPresented());
        QVERIFY(!m_window->splitView()->isEnabled());
        // Nobody is signed in: the pages ask for nothing, so no refusal shows over the sheet.
        pause(800);
        QVERIFY2(ShellLogCapture::toasts().isEmpty(), qPrintable(ShellLogCapture::toasts().join(u" | ")));
        ShellLogCapture::clear();
        const qint64 from = recorded();
        QString why;
        step("signing in on the page");
        QVERIFY2(person().signInThroughLoginPage(&why), qPrintable(why));
        QCOMPARE(SettingsKeys::mainUser()->hankoUser().email, kEmail);
        QVERIFY(MainUser::token() && !MainUser::token()->isEmpty());
        QVERIFY(hasHankoCookie());
        QVERIFY(m_window->splitView()->isEnabled());
        step("the greeting and the counts");
        QVERIFY2(until([] { return toastsInOrder({QStringLiteral("🚀 欢迎回来"), QStringLiteral("😊 登录成功")}); }, 5000),
                 qPrintable(ShellLogCapture::toasts().join(u" | ")));
        auto *banner = m_window->findChild<UserBanner *>();
        QVERIFY(banner);
        QVERIFY2(until([&] { return banner->lines().size() == 3 && banner->lines().at(2).startsWith(QStringLiteral("剩余额度：")); }),
                 qPrintable(banner->lines().join(u" | ")));
        // The counts of the sidebar fill in as the lists load: the dev user's portrait at once.
        QVERIFY(until([&] { return m_window->sidebarModel()->count(AppPage::Kind::createNew) == 1; }));
        QCOMPARE(countSince(from, QStringLiteral("POST /createUser 200")), 1);
        for (const QString &line : ShellLogCapture::lines())
            QVERIFY2(!line.contains(*MainUser::token()), "the token reached the log");
    }

    // 2. A portrait (HEIC) and a body from disk, then a template from the grid: two tasks, one
    // followed to success, opened and saved as JPEG.
    void faceSwapFromDiskToSavedResult()
    {
        step("the new-task page");
        QVERIFY(person().openSidebarRow(AppPage::Kind::createNew));
        CreateNewStackStatusBarView *bar = person().statusBar();
        QVERIFY(bar);
        QVERIFY(!bar->submitButton()->isEnabled());
        const QString body = m_files.filePath(QStringLiteral("body.jpg"));
        QVERIFY(StallMeter::harness([&] { return QFile::copy(PictureFixtures::facePath(), body); }));

        step("the pair from disk");
        ScriptedPicker picker;
        picker.answerFile(PictureFixtures::heicPath());
        picker.answerFile(body);
        clickSlot(bar->avatarSlot());
        clickSlot(bar->templateSlot());
        QVERIFY(until([&] { return bar->avatarSlot()->imageView()->showsPicture() && bar->templateSlot()->imageView()->showsPicture(); }));
        QVERIFY(bar->submitButton()->isEnabled());
        auto *preview = person().detailPage<PreviewNewTaskView>();
        QVERIFY(preview);
        QCOMPARE(preview->portraitCard()->address(), QUrl::fromLocalFile(PictureFixtures::heicPath()));
        QVERIFY(until([&] { return preview->portraitCard()->showsPicture() && preview->templateCard()->showsPicture(); }));

        // "开始": the upload layer with a line per picture, filling up; then the task.
        ShellLogCapture::clear();
        const qint64 from = recorded();
        QVERIFY(probe().setFaults({{"uploadBytesPerSecond", 400000}})); // long enough to watch
        double seenProgress = 0;
        QStringList lineTitles;
        const auto watchUpload = [&] {
            AirplaneUploadingView *layer = m_window->uploadingView();
            auto *view = layer->panel() ? layer->panel()->findChild<UploadProgressView *>() : nullptr;
            if (!view)
                view = qobject_cast<UploadProgressView *>(layer->panel());
            if (layer->isVisible() && view && view->isVisible()) {
                seenProgress = std::max({seenProgress, view->avatarLine()->progress(), view->templateLine()->progress()});
                lineTitles = QStringList{view->avatarLine()->title(), view->templateLine()->title()};
            }
        };
        QCOMPARE(bar->submitButton()->text(), QStringLiteral("开始"));
        step("the first upload");
        click(bar->submitButton(), Qt::LeftButton);
        QVERIFY(GlobalKeys::shared().uploadingFlag());
        QVERIFY(untilService([&] {
            watchUpload();
            return countSince(from, QStringLiteral("POST /addTask 200")) == 1;
        }, 30000));
        QVERIFY(until([] { return !GlobalKeys::shared().uploadingFlag(); }, 10000));
        QVERIFY(probe().setFaults({{"uploadBytesPerSecond", 0}}));
        QVERIFY2(seenProgress > 0.0, qPrintable(QString::number(seenProgress)));
        QVERIFY2(!lineTitles.contains(QString()), qPrintable(lineTitles.join(u" | ")));
        // The face check passed: no toast but the submission's own, and each request went once.
        QCOMPARE(ShellLogCapture::toasts(), QStringList{QStringLiteral("提交换脸任务")});
        QCOMPARE(countSince(from, QStringLiteral("POST /uploadAvtar 200")), 2);
        QCOMPARE(countSince(from, QStringLiteral("POST /uploadAvatarBody 200")), 2);
        QCOMPARE(probe().requests(QStringLiteral("/addTask")).size(), 1);
        QVERIFY(until([&] { return !bar->avatarSlot()->deleteButton()->isVisible() && !bar->submitButton()->isEnabled(); }));

        step("a template from the grid");
        // A template from the grid, and the new portrait (now the user's second) from the strip.
        UserAvatarPagingScrollview *portraits = person().contentPage<CreateNewTaskView>()->avatarPager();
        QVERIFY(until([&] { return portraits->strip()->count() == 2 && portraits->forwardButton()->isEnabled(); }));
        QCOMPARE(m_window->sidebarModel()->count(AppPage::Kind::createNew), 2);
        click(portraits->forwardButton(), Qt::LeftButton);
        QVERIFY(until([] { return GlobalKeys::shared().selectedMe().has_value(); }, 3000));
        TempletGridViewMac *grid = contentGrid();
        QVERIFY(grid);
        QVERIFY(until([&] { return !grid->jins().isEmpty(); }));
        clickCell(grid, 0);
        QCOMPARE(GlobalKeys::shared().selectedJin(), std::optional<JIN>(grid->jins().at(0)));
        QVERIFY(until([&] { return bar->pairReady() && bar->submitButton()->isEnabled(); }));
        const qint64 second = recorded();
        ShellLogCapture::clear();
        step("the second submission");
        click(bar->submitButton(), Qt::LeftButton);
        QVERIFY(untilService([&] { return countSince(second, QStringLiteral("POST /addTask 200")) == 1; }, 15000));
        QVERIFY(until([] { return !GlobalKeys::shared().uploadingFlag() && !GlobalKeys::shared().selectedJin(); }, 10000));
        QCOMPARE(countSince(second, QStringLiteral("POST /uploadAvtar 200")), 0);
        QCOMPARE(ShellLogCapture::toasts(), QStringList{QStringLiteral("提交换脸任务")});

        // "我的换脸任务": the newest first, with its clock running, then finished.
        step("the task list");
        QVERIFY(person().openSidebarRow(AppPage::Kind::tasklist));
        QCOMPARE(person().content()->titleLabel()->text(), QStringLiteral("我的换脸任务"));
        TaskListView *list = person().taskList();
        QVERIFY(list);
        QVERIFY(until([&] { return list->showsList() && list->list()->rowCount() >= 2; }));
        QCOMPARE(m_window->sidebarModel()->count(AppPage::Kind::tasklist), list->list()->rowCount());
        TaskCard *newest = list->cardAt(0);
        QVERIFY(newest);
        m_lastTaskID = newest->task().ID;
        m_taskID = list->cardAt(1)->task().ID;
        const QJsonObject sent = probe().last(QStringLiteral("/addTask")).value("json").toObject();
        QCOMPARE(newest->task().TargetURL.value_or(QUrl()).toString(), sent.value("target").toString());
        if (!newest->showsStamp()) { // the service may already have finished it
            QVERIFY(newest->clock()->isTicking());
            QCOMPARE(newest->statusBar()->text(), QStringLiteral("处理中"));
        }
        step("refreshing until finished");
        QVERIFY(person().refreshUntilFinished(m_lastTaskID, 20000));
        QVERIFY(person().refreshUntilFinished(m_taskID, 20000));
        TaskCard *card = person().cardOf(m_taskID);
        QVERIFY(!card->clock()->isTicking());
        QVERIFY(card->createdLabel()->text().startsWith(QStringLiteral("创建于 ")));

        // Opened: its page, its picture, saved as JPEG where the person chose.
        step("opening the task");
        click(card, Qt::LeftButton, {}, card->stackRect().center());
        TaskDetailView *detail = nullptr;
        QVERIFY(until([&] { return (detail = person().detailPage<TaskDetailView>()) && detail->task().ID == m_taskID; }));
        QCOMPARE(person().detail()->titleLabel()->text(), QStringLiteral("换脸任务详情"));
        QVERIFY(until([&] { return detail->resultPicture()->showsPicture(); }));
        step("saving the result");
        const QString saved = m_files.filePath(m_taskID + QStringLiteral(".jpg"));
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &request) {
            return request.proposedName == m_taskID ? saved : QString();
        });
        click(detail->saveBar()->saveButton(), Qt::LeftButton);
        QVERIFY(until([&] { return QFileInfo(saved).size() > 0; }));
        QImageReader reader(saved);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QVERIFY(!StallMeter::harness([&] { return reader.read(); }).isNull());
        ImageSaver::setSaveDialogHook({});
    }

    // 3. A sticker from a prompt followed to "Done", saved without its background as PNG (alpha
    // kept) and as JPEG (on white); then a public sticker opened.
    void stickerFromAPrompt()
    {
        step("the new-sticker page");
        QVERIFY(person().openSidebarRow(AppPage::Kind::createEmoji));
        auto *page = person().contentPage<CreateNewEmoji>();
        QVERIFY(page);
        const qint64 from = recorded();
        ShellLogCapture::clear();
        step("the prompt sent");
        page->promptField()->setFocus();
        type(page->promptField(), kPrompt);
        // Sent as the key goes down: the page is busy at once.
        QTest::keyPress(page->promptField(), Qt::Key_Return);
        QVERIFY(page->isUploading());
        QVERIFY(!page->submitButton()->isEnabled() || !page->promptField()->isEnabled());
        pause(15);
        QTest::keyRelease(page->promptField(), Qt::Key_Return);
        QVERIFY(until([&] { return !page->isUploading(); }));
        QCOMPARE(countSince(from, QStringLiteral("POST /createEmoji 200")), 1);
        QCOMPARE(probe().last(QStringLiteral("/createEmoji")).value("json").toObject().value("prompt").toString(), kPrompt);
        QCOMPARE(page->promptField()->text(), kPrompt);
        QVERIFY(until([] { return ShellLogCapture::toasts().contains(localized(QStringLiteral("emoji_task_end"))); }, 5000));

        // The list: F5 until the service says "Done"; a click opens it.
        step("the sticker list");
        QVERIFY(person().openSidebarRow(AppPage::Kind::emojilist));
        auto *list = person().contentPage<EmojiListView>();
        QVERIFY(list);
        QVERIFY(until([&] { return rowWithPrompt(list, kPrompt) != nullptr; }));
        QVERIFY(until(
            [&] {
                if (EmojiTaskRow *row = rowWithPrompt(list, kPrompt); row && row->stateTag()->status() == EmojiTaskStatus::Done)
                    return true;
                person().press(list, Qt::Key_F5);
                pause(300);
                return false;
            },
            20000));
        step("opening the sticker");
        EmojiTaskRow *row = rowWithPrompt(list, kPrompt);
        click(row, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EmojiDetail *sticker = nullptr;
        QVERIFY(until([&] { return (sticker = person().detailPage<EmojiDetail>()) && sticker->task().RawPrompt == kPrompt; }));
        QVERIFY(until([&] { return sticker->noBackgroundImage() && sticker->noBackgroundImage()->result() == CoerImage::Result::success; }));

        step("saving the sticker");
        QString target;
        ImageSaver::setSaveDialogHook([&](const SaveDialogRequest &) { return target; });
        target = m_files.filePath(QStringLiteral("sticker.png"));
        click(sticker->saveNoBackgroundButton(), Qt::LeftButton);
        QVERIFY(until([&] { return QFileInfo(target).size() > 0; }));
        const QImage png = StallMeter::harness([&] { return QImage(target); });
        QVERIFY(png.hasAlphaChannel());
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
        target = m_files.filePath(QStringLiteral("sticker.jpg"));
        click(sticker->saveNoBackgroundButton(), Qt::LeftButton);
        QVERIFY(until([&] { return QFileInfo(target).size() > 0; }));
        QImageReader jpeg(target);
        QCOMPARE(jpeg.format(), QByteArray("jpeg"));
        const QImage flat = StallMeter::harness([&] { return jpeg.read(); });
        QVERIFY(!flat.hasAlphaChannel());
        QVERIFY(qGray(flat.pixel(0, 0)) > 240); // on white
        ImageSaver::setSaveDialogHook({});

        // A public sticker.
        step("the public grid");
        QVERIFY(person().openSidebarRow(AppPage::Kind::publicemoji));
        auto *grid = person().contentPage<PublicEmojiGridView>();
        QVERIFY(grid);
        QVERIFY(until([&] { return grid->cells().size() > 1 && grid->cells().at(1)->isVisible(); }));
        // The grid may lay its cells out again as the list settles: a click that landed on a cell
        // on its way out is given again, once a second. The detail is told by its task, not by its
        // address: a new page can take the old one's place in memory.
        step("opening a public sticker");
        QElapsedTimer sinceClick;
        QVERIFY(until([&] {
            const QList<EmojiTask> publicTasks = CreateEmojiTaskViewModel::shared().publicTasks();
            if (auto *shown = person().detailPage<EmojiDetail>();
                shown && publicTasks.size() > 1 && shown->task() == publicTasks.at(1))
                return true;
            if ((!sinceClick.isValid() || sinceClick.elapsed() > 1000) && grid->cells().size() > 1) {
                click(grid->cells().at(1), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
                sinceClick.start();
            }
            return false;
        }));
        QCOMPARE(person().detailPage<EmojiDetail>()->task(), CreateEmojiTaskViewModel::shared().publicTasks().at(1));
    }

    // 4. The account panel: a new name and picture, the invitation link copied; the language and
    // the colour scheme switched in the settings, and the open window following.
    void accountAndLook()
    {
        step("the account panel");
        AccountPanel *panel = person().openAccountPanel();
        QVERIFY(panel);
        const QString picture = m_files.filePath(QStringLiteral("me.jpg"));
        QImage square(240, 240, QImage::Format_RGB32);
        square.fill(QColor(0x38, 0xB2, 0xCD));
        QVERIFY(square.save(picture, "JPG"));
        ProfileEditor::setPictureChooserForTesting([picture](QWidget *, ProfileEditor::PictureChoice done) {
            done({QUrl::fromLocalFile(picture)}, std::nullopt);
        });
        step("the profile editor");
        click(panel->avatar()->editButton(), Qt::LeftButton);
        auto *editor = qobject_cast<ProfileEditor *>(panel->editorSheet());
        QVERIFY(editor);
        ShellLogCapture::clear();
        const qint64 from = recorded();
        editor->nameField()->clear();
        type(editor->nameField(), QStringLiteral("Dev Day"));
        click(editor->pictureButton(), Qt::LeftButton);
        click(editor->saveButton(), Qt::LeftButton);
        QVERIFY(until([] { return ShellLogCapture::toasts().contains(QStringLiteral("✅ 更新成功")); }));
        ProfileEditor::setPictureChooserForTesting({});
        QVERIFY(until([&] { return !panel->editorSheet(); }));
        QCOMPARE(countSince(from, QStringLiteral("POST /updateUserInfo 200")), 1);
        QCOMPARE(countSince(from, QStringLiteral("POST /uploadAvtar 200")), 1);
        QCOMPARE(SettingsKeys::mainUser()->velnoriaUser().UserName, std::optional<QString>("Dev Day"));
        auto *banner = m_window->findChild<UserBanner *>();
        QVERIFY(until([&] { return banner->lines().value(0) == QStringLiteral("Dev Day"); }));
        QVERIFY(until([&] { return panel->avatar()->showsPicture(); }));

        // The invitation link.
        step("the invitation link");
        AccountTile *invite = nullptr;
        for (AccountTile *tile : panel->tiles())
            if (tile->model().name == accountLocalized(QStringLiteral("邀请链接")))
                invite = tile;
        QVERIFY(invite);
        const std::optional<QString> code = SettingsKeys::mainUser()->velnoriaUser().code;
        QVERIFY(code);
        QGuiApplication::clipboard()->clear();
        click(invite, Qt::LeftButton);
        QVERIFY(until([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000));
        QCOMPARE(QGuiApplication::clipboard()->text(), accountInviteLink(Config::loginURL(), *code));
        AppHUDGlobalKeys::shared().dismissSheet();
        QVERIFY(until([&] { return !m_window->findChild<SheetHost *>()->currentSheet(); }, 5000));

        // The settings: English, then dark; the window follows while it is open.
        step("the settings sheet");
        click(m_window->splitView()->settingsButton(), Qt::LeftButton);
        QVERIFY(until([&] { return m_window->settingsSheet()->dialog() && m_window->settingsSheet()->dialog()->isVisible(); }));
        SettingsView *view = m_window->settingsSheet()->view();
        auto *language = view->findChild<LanguageSelectView *>();
        auto *scheme = view->findChild<ColorSchemeAppearanceSelectView *>();
        QVERIFY(language && scheme);
        const QString chineseTitle = person().content()->titleLabel()->text();
        step("to English");
        language->setFocus();
        key(language, Qt::Key_Down);
        QCOMPARE(LanguageSettings::shared().selectedLanguage(), Languages::en);
        QVERIFY(until([&] { return person().content()->titleLabel()->text() != chineseTitle; }, 3000));
        QCOMPARE(m_window->settingsSheet()->dialog()->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::system);
        step("to dark");
        scheme->setFocus();
        key(scheme, Qt::Key_Down); // the entries: system, dark, light
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::dark);
        QVERIFY(until([&] { return m_window->palette().color(QPalette::Window).lightness() < 128; }, 3000));
        step("to light");
        key(scheme, Qt::Key_Down);
        QCOMPARE(ColorSchemeSettings::shared().selectedAppearance(), ColorSchemeAppearance::light);
        QVERIFY(until([&] { return m_window->palette().color(QPalette::Window).lightness() >= 128; }, 3000));
        step("back to Chinese");
        key(language, Qt::Key_Up);
        QCOMPARE(LanguageSettings::shared().selectedLanguage(), Languages::zhHans);
        QVERIFY(until([&] { return person().content()->titleLabel()->text() == chineseTitle; }, 3000));
        step("closing the settings");
        click(view->cancelButton(), Qt::LeftButton);
        QVERIFY(until([&] { return !m_window->settingsSheet()->dialog() || !m_window->settingsSheet()->dialog()->isVisible(); }, 5000));
    }

    // 5. Sign-out from the profile page: the login sheet back, the lists empty, no token in the
    // keychain, no "hanko" cookie; a restart of the real app starts signed out.
    void signOutAndRestart()
    {
        ShellLogCapture::clear();
        QVERIFY(MainUser::token());
        const QString signedInToken = *MainUser::token();
        QString why;
        step("signing out on the profile page");
        QVERIFY2(person().signOutFromProfilePage(&why), qPrintable(why));
        QCOMPARE(MainUser::token(), std::nullopt);
        QVERIFY(!hasHankoCookie());
        step("the login sheet back");
        QVERIFY(until([&] { return m_window->loginSheet()->isPresented(); }));
        QVERIFY(until([] { return ShellLogCapture::toasts().contains(QStringLiteral("😊 退出成功")); }));
        for (AppPage::Kind kind : {AppPage::Kind::createNew, AppPage::Kind::tasklist, AppPage::Kind::emojilist})
            QCOMPARE(m_window->sidebarModel()->count(kind), 0);
        QVERIFY(CreateTaskViewModel::shared().tasks().isEmpty());
        QVERIFY(CreateEmojiTaskViewModel::shared().tasks().isEmpty());
        QVERIFY(until([] { return !TokenStore::shared().hasPendingOperations(); }, 20000));
        // Suites running beside this one share the keyring and may hold their own user's token
        // there; this user's must be gone.
        bool keychain = false;
        QVERIFY(keychainToken(&keychain) != signedInToken);
        if (!keychain)
            qWarning("no keychain in this run: only the in-memory token was checked");
        QWebEnginePage *login = loadedWebPage(m_window->loginSheet());
        QVERIFY(login);
        QVERIFY(!runScript(login, QStringLiteral("document.body.innerText")).toString().contains(kEmail));

        step("a restart");
        // A restart: the real binary on this run's folders asks for the login page and sends no
        // token.
        StallMeter::harness([] { AppSettings::shared().sync(); });
        waitForQuietService(probe());
        const qint64 from = recorded();
        QProcess app;
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        StallMeter::harness([&] { app.start(QStringLiteral(TOVIX_APP_BINARY), QStringList()); });
        QByteArray output;
        QVERIFY(until([&] { output += app.readAll(); return output.contains("first frame painted"); }, 60000));
        QVERIFY(untilService([&] { return recordedSince(probe(), from).contains(QStringLiteral("GET / 200")); }, 60000));
        pause(1000);
        app.terminate();
        QVERIFY(until([&] { return app.state() == QProcess::NotRunning; }, 10000) || (app.kill(), false));
        for (const QJsonValue &value : probe().requestsFrom(from))
            QVERIFY2(value.toObject().value("auth").toString() != QStringLiteral("valid"),
                     qPrintable(value.toObject().value("path").toString()));
    }

    // 6. Signed in again, a second start with the task's link opens the task in this window.
    void taskLinkFromASecondStart()
    {
        step("signing in again");
        QString why;
        QVERIFY2(person().signInThroughLoginPage(&why), qPrintable(why));
        step("the second start");
        SingleInstance instance;
        QCOMPARE(instance.start(std::nullopt), SingleInstance::Role::primary);
        MainWindow &window = *m_window;
        connect(&instance, &SingleInstance::activated, &window, [&window](const std::optional<QString> &url) {
            window.raise();
            if (url)
                window.openURL(*url);
        });
        QCOMPARE(Person::secondStart({QStringLiteral("drovane://tasks?id=") + m_taskID}), 0);
        TaskDetailView *detail = nullptr;
        QVERIFY2(until([&] { return (detail = person().detailPage<TaskDetailView>()) && detail->task().ID == m_taskID; }, 20000),
                 qPrintable(QStringLiteral("content %1, detail %2, %3 tasks loaded")
                                .arg(person().content()->titleLabel()->text(), person().detail()->titleLabel()->text())
                                .arg(CreateTaskViewModel::shared().tasks().size())));
        QCOMPARE(person().content()->titleLabel()->text(), QStringLiteral("我的换脸任务"));
        step("the task's picture");
        QVERIFY(until([&] { return detail->resultPicture()->showsPicture(); }));

        const double pss = processPssMB();
        std::printf("signed-in window after the journey: %.1f MB Pss (this process; web pages run apart)\n", pss);
        std::printf("figure\tsigned-in window after the journey, memory (this process)\t%.1f MB Pss\t-\t-\t(print)\n", pss);
        std::fflush(stdout);
    }

private:
    TempletGridViewMac *contentGrid()
    {
        auto *page = person().contentPage<CreateNewTaskView>();
        return page ? page->templatePager()->currentGrid() : nullptr;
    }
};

TOVIX_WEB_TEST_MAIN(tst_ProductJourney)
#include "tst_ProductJourney.moc"
