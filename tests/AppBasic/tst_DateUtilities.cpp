/*
 * Checks the date helpers against fixed local times, with the expected texts and instants written
 * out by hand. Apart from a few checks that read the clock, the "now" is passed in, so results
 * don't depend on the day of the run. The expected values do depend on the system's time zone,
 * which is why initTestCase compares it first: when that fails, Qt Test runs none of the other
 * functions. The last test needs an event loop, since it waits for a coroutine to resume.
 */
#include "AppBasic/DateUtilities.h"

#include <QElapsedTimer>
#include <QTest>

using namespace kit;

// Runs in the time zone Europe/Berlin (set by the test's environment).
namespace {
// The hour defaults to noon, so a call that names just a day stays clear of midnight and of the
// night hours in which the clocks change.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// Writes through the two pointers after the wait, so both targets must outlive the coroutine. The
// caller's frame holds them in sleepWaitsAtLeast.
QCoro::Task<> sleepAndMark(double seconds, qint64 *at, QElapsedTimer *clock)
{
    co_await kit::sleep(seconds);
    *at = clock->elapsed();
}
} // namespace

class tst_DateUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin")); }

    // Fills the table for relativeAge, which Qt Test calls once per row; the column names must
    // match the QFETCH names there.
    void relativeAge_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("offsetSeconds"); // of the date from now
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isPast");
        // 90 s is one whole minute and a half: the remainder is dropped, not rounded up to 2.
        QTest::newRow("90 s ago, en") << "en_US" << qint64(-90) << "1 minute ago" << true;
        QTest::newRow("90 s ago, zh") << "zh_CN" << qint64(-90) << "1分钟 前" << true;
        QTest::newRow("2 days ahead, en") << "en_US" << qint64(2 * 86400) << "2 days from now" << false;
        QTest::newRow("2 days ahead, zh") << "zh_CN" << qint64(2 * 86400) << "2天 后" << false;
        // 20 days would be 2 weeks and 6 days, but the largest unit expected here is the day.
        QTest::newRow("20 days ago, never weeks") << "en_US" << qint64(-20 * 86400) << "20 days ago" << true;
        QTest::newRow("largest unit only") << "en_US" << qint64(-(2 * 3600 + 5 * 60)) << "2 hours ago" << true;
        // A zero offset takes the wording of the future, so isPast needs a date strictly before
        // now.
        QTest::newRow("now is not past") << "en_US" << qint64(0) << "0 seconds from now" << false;
        QTest::newRow("C locale reads English") << "C" << qint64(-3600) << "1 hour ago" << true;
    }
    void relativeAge()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, text);
        QFETCH(bool, isPast);
        const QDateTime now = local(2024, 6, 10, 12);
        const RelativeAge age = relativeAgeText(now.addSecs(offsetSeconds), now, QLocale(locale));
        QCOMPARE(age.text, text);
        QCOMPARE(age.isPast, isPast);
    }

    void shortDates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // The reference in shortDates is 15:00 on 10 June 2024, so this date shares its day and
        // just the time remains.
        QTest::newRow("today") << local(2024, 6, 10, 9, 5) << "09:05";
        QTest::newRow("this year") << local(2024, 3, 2, 9, 5) << "03-02 09:05";
        QTest::newRow("an earlier year") << local(2023, 3, 2, 9, 5) << "2023-03-02 09:05";
        // The same day of another month is not today.
        QTest::newRow("a month ago") << local(2024, 5, 10, 9, 5) << "05-10 09:05";
    }
    void shortDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(shortDateText(date, local(2024, 6, 10, 15)), text);
    }

    void standardTextIsFixed()
    {
        const QDateTime d = local(2024, 3, 3, 14, 5, 9);
        QCOMPARE(standardText(d), QStringLiteral("2024-03-03 14:05:09"));
        // Berlin is still one hour ahead of UTC on 3 March, so 14:05:09 reads 13:05:09 there.
        QCOMPARE(standardText(d, QTimeZone::utc()), QStringLiteral("2024-03-03 13:05:09"));
        QCOMPARE(fromStandardText(QStringLiteral("2024-03-03 14:05:09")), std::optional<QDateTime>(d));
        // QDateTime compares instants, so the value parsed as UTC equals the local one although
        // the two texts are an hour apart.
        QCOMPARE(fromStandardText(QStringLiteral("2024-03-03 13:05:09"), QTimeZone::utc()), std::optional<QDateTime>(d));
        // The whole pattern must match: a date alone, fields out of range and trailing text each
        // give nullopt, not a partly filled date.
        QCOMPARE(fromStandardText(QStringLiteral("2024-03-03")), std::nullopt);
        QCOMPARE(fromStandardText(QStringLiteral("2024-13-40 99:00:00")), std::nullopt);
        QCOMPARE(fromStandardText(QStringLiteral("2024-03-03 14:05:09 trailing")), std::nullopt);
        // A free pattern follows the locale, the fixed one never does.
        QCOMPARE(dateText(d, QStringLiteral("yyyy"), QLocale(QStringLiteral("ar_EG"))), QStringLiteral("٢٠٢٤"));
        QCOMPARE(dateText(d, QStringLiteral("EEEE"), QLocale(QStringLiteral("en_US"))), QStringLiteral("Sunday"));
    }

    void truncation()
    {
        QCOMPARE(truncatedToSeconds(local(2024, 1, 1, 12, 0, 0, 750)), local(2024, 1, 1, 12, 0, 0, 0));
        // Rounds down, not towards zero: -1500 ms becomes -2000, where cutting off the fraction
        // would give -1000.
        QCOMPARE(truncatedToSeconds(QDateTime::fromMSecsSinceEpoch(-1500)).toMSecsSinceEpoch(), qint64(-2000));
        QCOMPARE(nowTruncatedToSeconds().time().msec(), 0);
    }

    void calendarSteps()
    {
        // A month after 31 January must not spill over: carrying 31 February into March would give
        // 3 March, and 4 March with the extra day.
        QCOMPARE(addingComponents(local(2023, 1, 31), 0, 1, 1, 0, 0, 0, 0, 0), local(2023, 3, 1));
        QCOMPARE(addingComponents(local(2024, 1, 31), 0, 1, 0, 0, 0, 0, 0, 0), local(2024, 2, 29));
        // The amounts here are 1 year, 2 weeks and 3 hours: 1 January 2025, then the 15th, then
        // 12:00 to 15:00.
        QCOMPARE(addingComponents(local(2024, 1, 1), 1, 0, 0, 2, 3, 0, 0, 0), local(2025, 1, 15, 15));
        QCOMPARE(adding(local(2024, 6, 1), 1, DateUnit::months), local(2024, 7, 1));
        // A calendar step: 29 February 2024 lies in between, so going back a fixed 365 days would
        // land on 2 June 2023.
        QCOMPARE(subtracting(local(2024, 6, 1), 1, DateUnit::years), local(2023, 6, 1));
        QCOMPARE(adding(local(2024, 6, 1), 1, DateUnit::weeks), local(2024, 6, 8));
        QCOMPARE(adding(local(2024, 6, 1), 90, DateUnit::minutes), local(2024, 6, 1, 13, 30));
    }

    void daylightSavingChange()
    {
        const QDateTime before = local(2024, 3, 30, 12); // the clocks go forward that night
        // A day in adding is 24 elapsed hours, not the same clock time on the next date.
        QCOMPARE(adding(before, 1, DateUnit::days), adding(before, 24, DateUnit::hours));
        // 12:00 on the 30th is 11:00 UTC; 24 hours later it is 11:00 UTC again, which summer time
        // shows as 13:00.
        QCOMPARE(adding(before, 1, DateUnit::days), local(2024, 3, 31, 13));
        // addingComponents keeps the clock time instead, so just 23 hours pass between these two
        // noons.
        QCOMPARE(addingComponents(before, 0, 0, 1, 0, 0, 0, 0, 0), local(2024, 3, 31, 12));
    }

    void components()
    {
        const QDateTime monday = local(2024, 6, 10, 8, 30, 15, 250);
        QCOMPARE(component(monday, CalendarComponent::year), 2024);
        QCOMPARE(component(monday, CalendarComponent::month), 6);
        QCOMPARE(component(monday, CalendarComponent::day), 10);
        QCOMPARE(component(monday, CalendarComponent::hour), 8);
        QCOMPARE(component(monday, CalendarComponent::weekday), 2); // Sunday is 1
        // The second Monday of the month: the first was 3 June.
        QCOMPARE(component(monday, CalendarComponent::weekdayOrdinal), 2);
        QCOMPARE(component(monday, CalendarComponent::quarter), 2);
        QCOMPARE(component(monday, CalendarComponent::nanosecond), 250000000);
        // Compares the one component alone, so the 5th of March and the 5th of April count as the
        // same day.
        QVERIFY(isSame(CalendarComponent::day, local(2024, 3, 5), local(2024, 4, 5)));
        QVERIFY(!isSame(CalendarComponent::month, local(2024, 3, 5), local(2024, 4, 5)));
        QVERIFY(isSameAsNow(CalendarComponent::year, QDateTime::currentDateTime()));
        QVERIFY(isEarlier(local(2024, 1, 1), local(2024, 1, 2)));
        QVERIFY(!isEarlier(local(2024, 1, 1), local(2024, 1, 1)));
        // The instant itself moves by the zone's offset, +2 h in June. A plain conversion to local
        // time would keep the instant, and toUTC would give 12:00 back.
        QCOMPARE(shiftedToLocalTime(QDateTime(QDate(2024, 6, 10), QTime(12, 0), QTimeZone::utc())).toUTC().time(), QTime(14, 0));
    }

    void durations()
    {
        // 3903 = 3600 + 5 * 60 + 3. Units that are zero are left out, as the next check shows with
        // 3600.
        QCOMPARE(durationText(3903, QLocale(QStringLiteral("en_US"))), std::optional<QString>("1 hour, 5 minutes, 3 seconds"));
        QCOMPARE(durationText(3600, QLocale(QStringLiteral("zh_CN"))), std::optional<QString>("1小时"));
        QCOMPARE(durationText(std::nan(""), QLocale(QStringLiteral("en_US"))), std::nullopt);
    }

    void sleepWaitsAtLeast()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 at = -1;
        auto task = sleepAndMark(0.15, &at, &clock);
        // The coroutine is suspended in its sleep, and no event loop has turned since, so the mark
        // is still -1.
        QVERIFY(at < 0);
        // Turns the event loop while it waits, which lets the sleep end; a blocking wait would
        // hold it up.
        QTRY_VERIFY_WITH_TIMEOUT(at >= 0, 3000);
        QVERIFY(at >= 150);
    }
};

QTEST_GUILESS_MAIN(tst_DateUtilities)
#include "tst_DateUtilities.moc"
