/*
 * Checks how the introduction hints move from step to step, from the stored text up to the window
 * and across restarts. The current step lives in the shared app settings, which the cases, the
 * window and child processes read and write. Advancing a readable step clears it and schedules the
 * next one, so a hand-moved clock stands in for real delays. Settings are cleared before each
 * case, and a signed-in user must be stored before an advance has any effect.
 */
#include "app/shell/AccountHooks.h"
#include "app/shell/IntroHintView.h"
#include "app/shell/IntroStep.h"
#include "app/shell/MainWindow.h"
#include "language/LanguageSettings.h"
#include "signin/AppEnviroment.h"
#include "signin/SettingsKeys.h"

#include "../../AppBasic/TestSettingsHome.h"

#include <QLabel>
#include <QTest>

namespace {

// A clock the test moves by hand: blocks run in the order of their due times.
struct ManualClock {
    double now = 0;
    // Each entry holds the absolute due time and its block, so delays asked for at different
    // moments can be compared.
    QList<std::pair<double, std::function<void()>>> pending;
    Scheduler scheduler()
    {
        // The scheduler keeps a pointer to this clock, so the clock must outlive every copy of it
        // and must not be moved.
        return [this](double seconds, std::function<void()> block) { pending.append({now + seconds, std::move(block)}); };
    }
    void advance(double seconds)
    {
        const double until = now + seconds;
        // The stable sort keeps blocks with equal due times in the order they were scheduled.
        std::stable_sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // The small tolerance absorbs rounding: steps such as 0.9 and 0.1 may add up to slightly
        // less than the due time of 1.
        while (!pending.isEmpty() && pending.first().first <= until + 1e-9) {
            // The entry leaves the list before its block runs, because the block may schedule
            // another and change the list. The clock stands at the due time meanwhile, so a new
            // delay counts from there and not from the end of the advance.
            auto [due, block] = pending.takeFirst();
            now = due;
            block();
        }
        now = until;
    }
};

MainUserPtr someone()
{
    VelnoriaUser record;
    record.UserID = QStringLiteral("u_1");
    return MainUser::create(record, HankoCreateUserResponse());
}

QVariant storedStep()
{
    return AppSettings::shared().value(appGroupSuite(), CurrentIntroStep::key());
}

void store(const QVariant &value)
{
    // An invalid value removes the entry, so the rows for "nothing" test a missing key and not an
    // empty one.
    if (value.isValid())
        AppSettings::shared().setValue(appGroupSuite(), CurrentIntroStep::key(), value);
    else
        AppSettings::shared().remove(appGroupSuite(), CurrentIntroStep::key());
}

} // namespace

class tst_IntroStep : public QObject
{
    Q_OBJECT

    static QMap<QString, QString> runStart()
    {
        // The path of the child program comes from the environment, so the restart case depends on
        // the variable being set by whoever runs the test.
        return runSettingsChild(QString::fromLocal8Bit(qgetenv("TOVIX_INTROSTEP_CHILD")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useTemporarySettingsHome();
    }
    void init()
    {
        clearAllSettings();
    }

    void steps()
    {
        QCOMPARE(hintText(IntroStep::newAvatar), QStringLiteral("点击上传新头像"));
        QCOMPARE(hintText(IntroStep::done), QStringLiteral("已完成"));
        QCOMPARE(localizationKey(IntroStep::scrollBody), QStringLiteral("FirstIntroscrollBody"));
        QCOMPARE(localizationKey(IntroStep::done), QStringLiteral("FirstIntrodelDone"));
        QCOMPARE(introStepFromRaw(5), IntroStep::delBody);
        // Valid raw values run from 0 to 6; the neighbours on both sides must give no step.
        QCOMPARE(introStepFromRaw(7), std::nullopt);
        QCOMPARE(introStepFromRaw(-1), std::nullopt);
    }

    // What a stored entry reads as, and how a step is written.
    void storedForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("step"); // -1: none
        QTest::newRow("nothing") << QVariant() << -1;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("text 6") << QVariant(QStringLiteral("6")) << 6;
        QTest::newRow("text 7") << QVariant(QStringLiteral("7")) << -1;
        QTest::newRow("text x") << QVariant(QStringLiteral("x")) << -1;
        QTest::newRow("text -1") << QVariant(QStringLiteral("-1")) << -1;
        // 3 is in range, but only text counts as a stored step.
        QTest::newRow("an integer, not text") << QVariant(3) << -1;
    }
    void storedForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, step);
        store(stored);
        QCOMPARE(CurrentIntroStep::value(), step < 0 ? std::nullopt : introStepFromRaw(step));
        CurrentIntroStep::setValue(IntroStep::scrollAvatar);
        // Steps are written as the text of their raw value, and writing no step removes the entry.
        // Both must hold whatever was stored before.
        QCOMPARE(storedStep(), QVariant(QStringLiteral("2")));
        CurrentIntroStep::setValue(std::nullopt);
        QVERIFY(!storedStep().isValid());
    }

    // One advance: what is stored at once, and what a scheduled store writes and when.
    void advance_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("atOnce");
        QTest::addColumn<double>("delay"); // 0: nothing scheduled
        QTest::addColumn<QVariant>("after");
        const QVariant none;
        const auto text = [](int raw) { return QVariant(QString::number(raw)); };
        QTest::newRow("signed out, no step") << false << none << none << 0.0 << none;
        QTest::newRow("signed out, a step") << false << text(1) << text(1) << 0.0 << text(1);
        QTest::newRow("done") << true << text(6) << text(6) << 0.0 << text(6);
        QTest::newRow("no step") << true << none << none << 3.0 << text(0);
        // Unlike a valid step, an unreadable entry is not cleared at once: it stays until the
        // delayed store replaces it with 0.
        QTest::newRow("unreadable is no step") << true << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("x")) << 3.0 << text(0);
        QTest::newRow("newAvatar") << true << text(0) << none << 1.0 << text(1);
        QTest::newRow("delAvatar") << true << text(4) << none << 1.0 << text(5);
        QTest::newRow("delBody") << true << text(5) << none << 1.0 << text(6);
    }
    void advance()
    {
        QFETCH(bool, signedIn);
        QFETCH(QVariant, before);
        QFETCH(QVariant, atOnce);
        QFETCH(double, delay);
        QFETCH(QVariant, after);
        SettingsKeys::setMainUser(signedIn ? someone() : MainUserPtr());
        store(before);
        ManualClock clock;
        advanceIntroStep(clock.scheduler());
        QCOMPARE(storedStep(), atOnce);
        QCOMPARE(clock.pending.size(), delay > 0 ? 1 : 0);
        if (delay > 0) {
            // Looks just before the due time and then at it. With a delay of 3 the store must
            // still be waiting at 2.9 and be done at 3.
            clock.advance(delay - 0.1);
            QCOMPARE(storedStep(), atOnce);
            clock.advance(0.1);
        }
        QCOMPARE(storedStep(), after);
    }

    // Two advances half a second apart from newBody: the first clears and schedules scrollAvatar
    // for 1 s, the second finds no step and schedules newAvatar for 3.5 s. A sign-out between them
    // stops neither store.
    void overlappingAdvances()
    {
        SettingsKeys::setMainUser(someone());
        CurrentIntroStep::setValue(IntroStep::newBody);
        ManualClock clock;
        advanceIntroStep(clock.scheduler());
        clock.advance(0.5);
        advanceIntroStep(clock.scheduler());
        SettingsKeys::setMainUser({});
        QCOMPARE(CurrentIntroStep::value(), std::nullopt);
        clock.advance(0.5);
        QCOMPARE(CurrentIntroStep::value(), IntroStep::scrollAvatar);
        // The clock now reads 3.4, just short of the second store. The last 0.1 reaches 3.5, where
        // newAvatar overwrites the later step scrollAvatar.
        clock.advance(2.4);
        QCOMPARE(CurrentIntroStep::value(), IntroStep::scrollAvatar);
        clock.advance(0.1);
        QCOMPARE(CurrentIntroStep::value(), IntroStep::newAvatar);
    }

    // The window: a sign-in starts the hints, the hint capsule follows the step and the language,
    // and goes when the hints are done or nobody is signed in.
    void windowShowsTheHints()
    {
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
        // A plain label serves as the login page, since the window starts here with nobody signed
        // in.
        AccountHooks::shared().setLoginPageBuilder([](QWidget *parent) { return new QLabel(parent); });
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.introHint()->isShown());

        SettingsKeys::setMainUser(someone());
        // The window runs on real time: the first step is stored 3 s after the sign-in, so the
        // limit of 6 s leaves room.
        QTRY_COMPARE_WITH_TIMEOUT(CurrentIntroStep::value(), IntroStep::newAvatar, 6000);
        QVERIFY(window.introHint()->isShown());
        QCOMPARE(window.introHint()->text(), QStringLiteral("点击上传新头像"));
        LanguageSettings::shared().setSelectedLanguage(Languages::en);
        QTRY_COMPARE(window.introHint()->text(), QStringLiteral("Click to upload a new portrait"));
        QVERIFY(window.introHint()->testAttribute(Qt::WA_TransparentForMouseEvents));

        CurrentIntroStep::setValue(IntroStep::done);
        // No waiting here or below: the hint must follow a stored step or a sign-out within the
        // same call.
        QVERIFY(!window.introHint()->isShown());
        // Going back from done shows the hint again, so the window must not treat done as final.
        CurrentIntroStep::setValue(IntroStep::delAvatar);
        QVERIFY(window.introHint()->isShown());
        SettingsKeys::setMainUser({});
        QVERIFY(!window.introHint()->isShown());
        // The language settings are shared and outlive this window, so later cases get the first
        // language back.
        LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    }

    // Every start of the app reads the step the last one stored: the hints go one step per start
    // until they are done, and then never again; the first-install flag is cleared by the first.
    void survivesRestarts()
    {
        // The user has to be stored before the first child starts, because a signed-out start
        // would leave the step alone.
        SettingsKeys::setMainUser(someone());
        QMap<QString, QString> start = runStart();
        QCOMPARE(start.value(QStringLiteral("first")), QStringLiteral("1"));
        QCOMPARE(start.value(QStringLiteral("step")), QStringLiteral("0"));
        // The first start gave 0, so the second gives 1 and the seventh gives 6, which is done.
        // The eighth, after the loop, must stay at 6.
        for (int step = 1; step <= 6; ++step) {
            start = runStart();
            QCOMPARE(start.value(QStringLiteral("first")), QStringLiteral("0"));
            QCOMPARE(start.value(QStringLiteral("step")), QString::number(step));
        }
        start = runStart();
        QCOMPARE(start.value(QStringLiteral("step")), QStringLiteral("6"));
        // The children changed the settings from their own processes, so this one reloads before
        // it compares.
        AppSettings::shared().reloadForTesting();
        QCOMPARE(CurrentIntroStep::value(), IntroStep::done);
        QVERIFY(!SettingsKeys::appIsFirstInstalled());
    }
};

QTEST_MAIN(tst_IntroStep)
#include "tst_IntroStep.moc"
