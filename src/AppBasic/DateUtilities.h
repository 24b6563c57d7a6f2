#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <optional>

// Date helpers. "Current" calendar, locale and time zone are the system's, read at each call;
// the language chosen in the app's settings does not change them.
namespace kit {

// "yyyy-MM-dd HH:mm:ss" in Western digits and the Gregorian calendar whatever the user's locale.
QString standardText(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Reads "yyyy-MM-dd HH:mm:ss" with the same fixed locale; nothing for any other text. Dates the
// service sends are UTC: pass QTimeZone::utc() for them.
std::optional<QDateTime> fromStandardText(const QString &text, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The same moment without its fraction of a second.
QDateTime truncatedToSeconds(const QDateTime &date);
QDateTime nowTruncatedToSeconds();

// The date written with an ICU date pattern in the local time zone.
QString dateText(const QDateTime &date, const QString &pattern, const QLocale &locale = QLocale::system());

// "HH:mm" for a date of today, "MM-dd HH:mm" for one of this year, else "yyyy-MM-dd HH:mm".
QString shortDateText(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime());

// The time between two dates in its largest unit only, whole units, written out in words
// ("1 minute" for 90 seconds, "1分钟"), whichever date comes first.
QString largestUnitText(const QDateTime &from, const QDateTime &to, const QLocale &locale = QLocale::system());

struct RelativeAge {
    QString text;
    bool isPast = false;
};
// The distance to now in its largest unit only, written out in words ("5 minutes", "2天"),
// a space and the kit's localised "前" (past) or "后" (now or future).
RelativeAge relativeAgeText(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                            const QLocale &locale = QLocale::system());

// A duration in every unit it needs ("1 hour, 5 minutes, 3 seconds"); nothing when not finite.
std::optional<QString> durationText(double seconds, const QLocale &locale = QLocale::system());

// Makes the calling thread's calendar and unit format for `locale` now. The first ones a process
// makes load the locale's data, several milliseconds; a page of clocks that makes them in its
// first frame shows later by as much.
void prepareDateTexts(const QLocale &locale);

// Moved forward by the local zone's offset from UTC at that date.
QDateTime shiftedToLocalTime(const QDateTime &date);

enum class CalendarComponent {
    era, year, month, day, hour, minute, second, weekday, weekdayOrdinal, quarter,
    weekOfMonth, weekOfYear, yearForWeekOfYear, nanosecond
};
// The current calendar's value (month 1–12, weekday 1 = Sunday, nanosecond at millisecond precision).
int component(const QDateTime &date, CalendarComponent component);
// Compares the one component number only: isSame(day, 5 March, 5 April) is true.
bool isSame(CalendarComponent component, const QDateTime &a, const QDateTime &b);
bool isSameAsNow(CalendarComponent component, const QDateTime &date);

// True when `second` is strictly later than `first`.
bool isEarlier(const QDateTime &first, const QDateTime &second);

// Adds the offsets in calendar order years, months, weeks, days, hours, minutes, seconds,
// nanoseconds, carrying into larger units (31 January + 1 month → 28/29 February). A step the
// calendar cannot take keeps the date of the step before.
QDateTime addingComponents(const QDateTime &date, int years, int months, int days, int weeks, int hours,
                           int minutes, int seconds, int nanoseconds);

enum class DateUnit { years, months, weeks, days, hours, minutes, seconds, nanoseconds };
// Years, months and nanoseconds as calendar steps; weeks, days, hours and minutes as fixed
// numbers of seconds (across a daylight-saving change one day moves the clock by an hour).
QDateTime adding(const QDateTime &date, qint64 count, DateUnit unit);
QDateTime subtracting(const QDateTime &date, qint64 count, DateUnit unit);

// Suspends the calling coroutine (on a thread with an event loop) for `seconds`.
QCoro::Task<> sleep(double seconds);

} // namespace kit
