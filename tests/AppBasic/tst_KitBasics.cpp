/*
 * Exercises the kit's small helpers: typed settings, checked number conversions, web address and
 * version checks, the about text, haptics and the tracing lines. The settings tests share one
 * process-wide store, so it is redirected to a temporary home once and emptied before each test.
 * The table-driven tests run once per row of their _data function.
 */
#include "AppBasic/AppBase.h"
#include "AppBasic/AppUserDefault.h"
#include "AppBasic/HapticManager.h"
#include "AppBasic/LifeMonitor.h"
#include "AppBasic/NumericConversions.h"
#include "AppBasic/WebAddress.h"
#include "TestSettingsHome.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace kit;

class tst_KitBasics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Has to come before anything reads or writes a setting, or the tests would work on the user's
    // real settings.
    void initTestCase() { useTemporarySettingsHome(); }
    void init() { clearAllSettings(); }

    void typedDefaultsReadOnlyTheirOwnType()
    {
        AppSettings &s = AppSettings::shared();
        // Three typed views of the same key, so each stored value below shows which types accept
        // it and which fall back to their default.
        const AppUserDefault<std::optional<QString>> text(QStringLiteral("k"), std::nullopt);
        const AppUserDefault<std::optional<qlonglong>> number(QStringLiteral("k"), std::nullopt);
        const AppUserDefault<bool> flag(QStringLiteral("k"), false);
        QCOMPARE(text.value(), std::nullopt);
        s.setValue(standardSuite(), QStringLiteral("k"), 5);
        QCOMPARE(number.value(), std::optional<qlonglong>(5));
        QCOMPARE(text.value(), std::nullopt);
        // The stored 5 is not coerced to true; the flag's own default is returned.
        QCOMPARE(flag.value(), false);
        s.setValue(standardSuite(), QStringLiteral("k"), true);
        QCOMPARE(number.value(), std::nullopt); // a Boolean is not an integer
        QCOMPARE(flag.value(), true);
        s.setValue(standardSuite(), QStringLiteral("k"), QStringLiteral("1"));
        QCOMPARE(number.value(), std::nullopt); // nor is a text
        QCOMPARE(text.value(), std::optional<QString>("1"));
        text.setValue(std::nullopt); // an absent optional removes the key
        QVERIFY(!s.contains(standardSuite(), QStringLiteral("k")));

        const AppUserDefault<QString> group(QStringLiteral("g"), QStringLiteral("fallback"), appGroupSuite());
        // Reading the fallback is not a write: the value appears in the group suite only after
        // setValue, and never in the standard one.
        QCOMPARE(group.value(), QStringLiteral("fallback"));
        group.setValue(QStringLiteral("set"));
        QCOMPARE(s.value(appGroupSuite(), QStringLiteral("g")), QVariant(QStringLiteral("set")));
        QVERIFY(!s.contains(standardSuite(), QStringLiteral("g")));
    }

    void numericConversions()
    {
        QCOMPARE(asBool(0), false);
        QCOMPARE(asBool(-1), true);
        // The low byte of 256 is zero, so narrowing to 8 bits before the test would wrongly give
        // false.
        QCOMPARE(asBool(256), true);
        QCOMPARE(asUInt8(255), std::optional<std::uint8_t>(255));
        QCOMPARE(asInt8(-128), std::optional<std::int8_t>(-128));
        // Integers out of range give nullopt instead of wrapping round to -128.
        QCOMPARE(asInt8(128), std::nullopt);
        QCOMPARE(asUInt32(-1), std::nullopt);
        QCOMPARE(asUInt64(std::numeric_limits<std::int64_t>::max()), std::optional<std::uint64_t>(9223372036854775807ULL));
        QCOMPARE(asInt64(std::numeric_limits<std::uint64_t>::max()), std::nullopt);
        // Conversions to floating point round instead of failing: 2^64 - 1 has no exact double,
        // and the nearest is 2^64.
        QCOMPARE(asDouble(std::numeric_limits<std::uint64_t>::max()), 18446744073709551616.0);
        // 2^24 + 1 is the first whole number a float can't hold; it lies halfway and rounds to the
        // even neighbour, 2^24.
        QCOMPARE(asFloat(16777217), 16777216.0f);
        // 2^70 is beyond 64 bits but is a power of two, so the double is exact while asInt64 has
        // to refuse it.
        const Int128 wide = Int128(1) << 70;
        QCOMPARE(asDouble(wide), 1180591620717411303424.0);
        QCOMPARE(asInt64(wide), std::nullopt);
        QCOMPARE(asInt64(Int128(-5)), std::optional<std::int64_t>(-5));
        // The low 64 bits are all zero here, so the test has to look at the whole 128-bit value.
        QCOMPARE(asBool(UInt128(1) << 100), true);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://img.example.com/a.png" << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8787/x" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com" << true;
        // The right scheme is not enough; a host is needed too.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("relative") << "/uploads/a.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("other scheme") << "ftp://example.com/a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, web);
        // Strict mode makes QUrl reject malformed text instead of repairing it, so the helper
        // judges the address as written.
        QCOMPARE(isWebAddress(QUrl(text, QUrl::StrictMode)), web);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << "1.2" << "1.2" << false;
        QTest::newRow("older patch") << "1.2" << "1.1.9" << true;
        // A missing part counts as zero, so 1.2 and 1.2.0 are equal and neither is newer.
        QTest::newRow("extra zero") << "1.2" << "1.2.0" << false;
        QTest::newRow("newer minor") << "1.2" << "1.3" << false;
        QTest::newRow("empty") << "1.2" << "" << true;
        // The unreadable x ranks below 2, so the running 1.2 is newer.
        QTest::newRow("unreadable part") << "1.2" << "1.x" << true;
        QTest::newRow("longer running") << "1.2.1" << "1.2" << true;
        // Parts compare as numbers, 10 above 9; as text, "1.10" would sort before "1.9".
        QTest::newRow("numeric not textual") << "1.10" << "1.9" << true;
        QTest::newRow("only dots") << "..." << "1.0" << false;
    }
    void versions()
    {
        QFETCH(QString, running);
        QFETCH(QString, other);
        QFETCH(bool, newer);
        QCOMPARE(AppBase::isNewer(running, other), newer);
    }

    void versionTextAndCredits()
    {
        QCOMPARE(AppBase::versionText({QStringLiteral("2.0"), QStringLiteral("7"), std::nullopt}), QStringLiteral("Version 2.0 (7)"));
        // Absent parts become empty text while the spaces and brackets stay, hence the two spaces.
        QCOMPARE(AppBase::versionText({}), QStringLiteral("Version  ()"));
        QVERIFY(AppBase::versionText().contains(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+ \\(\\d+\\)$"))));
        QCOMPARE(AppBase::bundleIdentifier(), std::optional<QString>(QStringLiteral("app.tovix.Tovix")));

        QTextDocument plain;
        plain.setHtml(AppBase::aboutPanelCredits(QStringLiteral("Version 2.0 (7)"), false, false));
        // Parsing the HTML and splitting its plain text counts the lines a user would see, without
        // tying the test to the markup.
        QStringList lines = plain.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Version 2.0 (7)"));
        QCOMPARE(plain.firstBlock().blockFormat().lineHeight(), 5.0);

        QTextDocument dev;
        dev.setHtml(AppBase::aboutPanelCredits(QStringLiteral("Version 2.0 (7)"), true, false));
        lines = dev.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        // A key with no translation comes back as itself, so any other text shows that the lookup
        // worked.
        QVERIFY(lines[2] != QStringLiteral("dev_mode_str")); // the kit's table has the text
    }

    void haptics()
    {
        auto &impact = HapticManager::impact();
        QCOMPARE(&impact, &HapticManager::impact());
        QCOMPARE(&HapticManager::notification(), &HapticManager::notification());
        QCOMPARE(impact.style, HapticManager::Impact::ImpactStyle::light);
        // A marker value: it survives a call with the same style and is cleared once the style
        // changes.
        impact.generator = 1;
        impact.occur(HapticManager::Impact::ImpactStyle::light);
        QCOMPARE(impact.generator, QVariant(1)); // same style: nothing changes
        impact.occur(HapticManager::Impact::ImpactStyle::heavy);
        QCOMPARE(impact.style, HapticManager::Impact::ImpactStyle::heavy);
        QVERIFY(!impact.generator.isValid());
        HapticManager::notification().occur(HapticManager::Notification::NotificationType::success);
    }

    void tracingLines()
    {
        // Expected messages must be registered before they are logged, and one that never arrives
        // fails the test.
        QTest::ignoreMessage(QtInfoMsg, "UserView init");
        QTest::ignoreMessage(QtInfoMsg, "UserView deinit");
        {
            // The monitor logs its second line when the block ends and destroys it.
            LifeMonitor monitor(QStringLiteral("UserView"));
        }
        // The id isn't known before construction, so the line is matched by pattern; the range is
        // checked right after.
        const QRegularExpression initLine(QStringLiteral("^type:StateObject id:(\\d{1,4}) init$"));
        QTest::ignoreMessage(QtInfoMsg, initLine);
        auto *state = new StateObjectClass(QStringLiteral("StateObject"));
        QVERIFY(state->id() >= 0 && state->id() <= 1000);
        QCOMPARE(state->count(), 0);
        QSignalSpy will(state, &StateObjectClass::countWillChange);
        // Runs inside setCount, so it sees the old count of 0 while being told the next one, 3.
        QObject::connect(state, &StateObjectClass::countWillChange, state, [&](int next) {
            QCOMPARE(state->count(), 0); // announced before the change
            QCOMPARE(next, 3);
        });
        state->setCount(3);
        QCOMPARE(will.size(), 1);
        // Built while the object is still alive, because the expected text needs its id.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("type:StateObject id:%1 deinit").arg(state->id())));
        delete state;
    }
};

QTEST_MAIN(tst_KitBasics)
#include "tst_KitBasics.moc"
