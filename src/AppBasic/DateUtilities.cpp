/*
 * Formats, parses, compares and shifts dates, with Qt types at the edges and ICU doing the
 * calendar work in between. A moment crosses over as milliseconds since the epoch, so zone and
 * locale matter only where a calendar or formatter is made. Calendars and measure formats are kept
 * per thread; callers get a copy of the calendar and must set its time before use. Durations are
 * split into calendar units first and then worded by the measure format. ICU failures come back as
 * empty text, nullopt, zero or the unchanged date, depending on the function.
 */
#include "AppBasic/DateUtilities.h"

#include "AppBasic/KitResourceBundle.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <unicode/calendar.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace kit {

namespace {

constexpr const char *kStandardPattern = "yyyy-MM-dd HH:mm:ss";

icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QLocale &locale)
{
    // Qt's C locale has no language tag of its own to pass on, so it maps to ICU's fixed POSIX
    // locale, which also serves when a tag is refused. Other names only change their separator:
    // en_US becomes en-US.
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale l = icu::Locale::forLanguageTag(locale.name().replace(QLatin1Char('_'), QLatin1Char('-')).toStdString(), status);
    return U_FAILURE(status) ? icu::Locale("en_US_POSIX") : l;
}

// The caller owns the returned zone and must delete it or have ICU adopt it. That is why the
// shared GMT object is cloned. An invalid zone falls back to the host's.
icu::TimeZone *icuZone(const QTimeZone &zone)
{
    if (zone.isValid()) {
        const QByteArray id = zone.id();
        if (!id.isEmpty() && id != "UTC" && id != "Etc/UTC")
            return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString()));
        if (!id.isEmpty())
            return icu::TimeZone::getGMT()->clone();
    }
    return icu::TimeZone::detectHostTimeZone();
}

icu::TimeZone *localZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!id.isEmpty())
        return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString()));
    return icu::TimeZone::detectHostTimeZone();
}

UDate udate(const QDateTime &date)
{
    return UDate(date.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate d)
{
    // Rounds down rather than towards zero, so a fraction before 1970 goes to the earlier
    // millisecond: -0.5 becomes -1. The result is expressed in local time.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(d)));
}

// Making an ICU calendar or measure format loads locale data, a few milliseconds each; a page of
// running clocks asks for them many times a second. Each thread keeps the ones it made, by key (a
// handful of locales and zones in a run); null where ICU failed, so a failure is not retried.
template<class T, class Make> const T *madeOnce(const QString &key, Make make)
{
    // Each instantiation has its own map, so calendars and measure formats cannot collide on a
    // key. Being thread-local, it needs no lock. The map keeps ownership: the returned pointer
    // lasts as long as the thread and must not be deleted.
    thread_local std::map<QString, std::unique_ptr<T>> made;
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, make()).first;
    return it->second.get();
}

// The current calendar in the local zone and the system's locale.
std::unique_ptr<icu::Calendar> currentCalendar(const QLocale &locale = QLocale::system())
{
    // The zone is part of the key, so a change of the system zone leads to a new calendar instead
    // of reusing one set to the old zone.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const icu::Calendar *made = madeOnce<icu::Calendar>(locale.name() + u'|' + QString::fromUtf8(zone), [&] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(localZone(), icuLocale(locale), status));
        return U_FAILURE(status) ? nullptr : std::move(cal);
    });
    // Callers set the time and add to the calendar, so they get a clone and the kept one stays
    // untouched. Null means ICU could not make one.
    return std::unique_ptr<icu::Calendar>(made ? made->clone() : nullptr);
}

// Takes ownership of the zone on both paths: the formatter adopts it on success, and it is deleted
// on failure. Callers must not use the pointer afterwards.
std::unique_ptr<icu::SimpleDateFormat> formatter(const QString &pattern, const icu::Locale &locale,
                                                 icu::TimeZone *zone)
{
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    if (U_FAILURE(status)) {
        delete zone;
        return nullptr;
    }
    f->adoptTimeZone(zone);
    return f;
}

struct UnitCount {
    UCalendarDateFields field;
    icu::MeasureUnit unit;
    int32_t count;
};

// Calendar differences from start to end, largest unit first: years, months, days, hours, minutes,
// seconds (no weeks). Each unit takes what the larger ones left.
std::vector<UnitCount> differences(const QDateTime &start, const QDateTime &end, const QLocale &locale)
{
    std::vector<UnitCount> out{
        {UCAL_YEAR, icu::MeasureUnit::getYear(), 0},     {UCAL_MONTH, icu::MeasureUnit::getMonth(), 0},
        {UCAL_DATE, icu::MeasureUnit::getDay(), 0},      {UCAL_HOUR_OF_DAY, icu::MeasureUnit::getHour(), 0},
        {UCAL_MINUTE, icu::MeasureUnit::getMinute(), 0}, {UCAL_SECOND, icu::MeasureUnit::getSecond(), 0},
    };
    auto cal = currentCalendar(locale);
    // Without a calendar the six zero counts are still returned, so callers may take the last
    // entry, seconds, without checking for an empty list.
    if (!cal)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(udate(start), status);
    for (auto &u : out) {
        // fieldDifference also moves the calendar forward by the count it returns, which is why
        // the order of units matters. In the Gregorian calendar, 1 January 10:00 to 3 February
        // 12:30 gives 1 month, then 2 days, 2 hours and 30 minutes.
        u.count = cal->fieldDifference(udate(end), u.field, status);
        if (U_FAILURE(status)) {
            u.count = 0;
            // ICU calls do nothing once the status holds a failure, so without this reset one
            // failed unit would zero all the smaller ones.
            status = U_ZERO_ERROR;
        }
    }
    return out;
}

const icu::MeasureFormat *measureFormat(const QLocale &locale)
{
    return madeOnce<icu::MeasureFormat>(locale.name(), [&] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::MeasureFormat>(icuLocale(locale), UMEASFMT_WIDTH_WIDE, status);
        return U_FAILURE(status) ? nullptr : std::move(made);
    });
}

QString formatMeasures(const std::vector<UnitCount> &units, const QLocale &locale)
{
    const icu::MeasureFormat *format = measureFormat(locale);
    if (!format)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    measures.reserve(units.size());
    // A Measure adopts the unit it is given, so each gets its own clone.
    for (const auto &u : units)
        measures.emplace_back(icu::Formattable(u.count), u.unit.clone(), status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    icu::FieldPosition pos;
    format->formatMeasures(measures.data(), int32_t(measures.size()), out, pos, status);
    if (U_FAILURE(status))
        return {};
    return fromIcu(out);
}

} // namespace

QString standardText(const QDateTime &date, const QTimeZone &zone)
{
    auto f = formatter(QString::fromLatin1(kStandardPattern), icu::Locale("en_US_POSIX"), icuZone(zone));
    if (!f || !date.isValid())
        return {};
    icu::UnicodeString out;
    f->format(udate(date), out);
    return fromIcu(out);
}

std::optional<QDateTime> fromStandardText(const QString &text, const QTimeZone &zone)
{
    // A fixed locale: the user's own digits or calendar must not break reading our own format.
    auto f = formatter(QString::fromLatin1(kStandardPattern), icu::Locale("en_US_POSIX"), icuZone(zone));
    if (!f)
        return std::nullopt;
    // Lenient parsing would roll 30 February over into March; strict parsing rejects it.
    f->setLenient(false);
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition pos(0);
    const UDate d = f->parse(input, pos);
    // The whole text must be used up: a trailing Z after the 19 characters of a standard text
    // stops the parse at 19 of 20 and gives nullopt.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length())
        return std::nullopt;
    return fromUDate(d);
}

QDateTime truncatedToSeconds(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounds down on both sides of 1970: 1500 ms gives 1, -1500 gives -(2499 / 1000) = -2, and
    // -1000 stays exactly -1. Plain division would move earlier dates forward.
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(seconds, date.timeZone());
}

QDateTime nowTruncatedToSeconds()
{
    return truncatedToSeconds(QDateTime::currentDateTime());
}

QString dateText(const QDateTime &date, const QString &pattern, const QLocale &locale)
{
    auto f = formatter(pattern, icuLocale(locale), localZone());
    if (!f || !date.isValid())
        return {};
    icu::UnicodeString out;
    f->format(udate(date), out);
    return fromIcu(out);
}

QString shortDateText(const QDateTime &date, const QDateTime &now)
{
    // The whole calendar date decides "today": a date a month ago on the same day is not today.
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return dateText(date, QStringLiteral("HH:mm"));
    // Any other day of the current year, past or future, drops the year.
    if (day.year() == today.year())
        return dateText(date, QStringLiteral("MM-dd HH:mm"));
    return dateText(date, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString largestUnitText(const QDateTime &from, const QDateTime &to, const QLocale &locale)
{
    // The earlier date goes first, so counts do not turn negative; the direction is left to the
    // caller. What lies below the chosen unit is dropped, not rounded: 1 day 23 hours reads as 1
    // day.
    const auto units = from <= to ? differences(from, to, locale) : differences(to, from, locale);
    // Only the largest unit that is not zero; nothing but zeros writes zero seconds.
    UnitCount largest = units.back();
    for (const auto &u : units) {
        if (u.count != 0) {
            largest = u;
            break;
        }
    }
    return formatMeasures({largest}, locale);
}

RelativeAge relativeAgeText(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    // Equal moments do not count as past and so take the second suffix.
    const bool isPast = now > date;
    const QString duration = largestUnitText(date, now, locale);
    const QString suffix = kitResourceBundle().localizedString(isPast ? QStringLiteral("前") : QStringLiteral("后"), locale);
    return {duration + QLatin1Char(' ') + suffix, isPast};
}

// Fills the kept calendar and measure format ahead of use. They are per thread, so this helps only
// the thread that calls it, for this locale and the current zone.
void prepareDateTexts(const QLocale &locale)
{
    currentCalendar(locale);
    measureFormat(locale);
}

std::optional<QString> durationText(double seconds, const QLocale &locale)
{
    // Keeps the conversion below in range: 1e15 seconds is 1e18 milliseconds, which fits in 64
    // bits, while NaN and infinity have no integer value.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15)
        return std::nullopt;
    // Months and years vary in length, so the split depends on today's date: 30 days from 1
    // January are 30 days, but from 1 February of a common year they are 1 month and 2 days.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime end = start.addMSecs(qint64(seconds * 1000.0));
    std::vector<UnitCount> nonZero;
    auto units = differences(start, end, locale);
    for (const auto &u : units)
        if (u.count != 0)
            nonZero.push_back(u);
    if (nonZero.empty())
        nonZero.push_back(units.back());
    const QString text = formatMeasures(nonZero, locale);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QDateTime shiftedToLocalTime(const QDateTime &date)
{
    // Moves the moment itself by the zone's offset on that date, daylight saving included: two
    // hours ahead of UTC, 10:00 UTC becomes 12:00 UTC. Applying it twice shifts twice.
    return date.addSecs(QTimeZone::systemTimeZone().offsetFromUtc(date));
}

int component(const QDateTime &date, CalendarComponent c)
{
    if (c == CalendarComponent::nanosecond) {
        const qint64 ms = date.toMSecsSinceEpoch();
        // The added 1000 keeps the remainder positive before 1970: -1 ms gives 999, hence
        // 999000000. The precision is whole milliseconds.
        return int(((ms % 1000) + 1000) % 1000) * 1000000;
    }
    auto cal = currentCalendar();
    if (!cal)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(udate(date), status);
    auto get = [&](UCalendarDateFields f) { return int(cal->get(f, status)); };
    int value = 0;
    switch (c) {
    case CalendarComponent::era: value = get(UCAL_ERA); break;
    case CalendarComponent::year: value = get(UCAL_YEAR); break;
    // ICU counts months from 0, hence the 1 added here and the quarter's formula: May is 4, and 4
    // / 3 + 1 = 2.
    case CalendarComponent::month: value = get(UCAL_MONTH) + 1; break;
    case CalendarComponent::day: value = get(UCAL_DATE); break;
    case CalendarComponent::hour: value = get(UCAL_HOUR_OF_DAY); break;
    case CalendarComponent::minute: value = get(UCAL_MINUTE); break;
    case CalendarComponent::second: value = get(UCAL_SECOND); break;
    case CalendarComponent::weekday: value = get(UCAL_DAY_OF_WEEK); break;
    case CalendarComponent::weekdayOrdinal: value = get(UCAL_DAY_OF_WEEK_IN_MONTH); break;
    case CalendarComponent::quarter: value = get(UCAL_MONTH) / 3 + 1; break;
    case CalendarComponent::weekOfMonth: value = get(UCAL_WEEK_OF_MONTH); break;
    case CalendarComponent::weekOfYear: value = get(UCAL_WEEK_OF_YEAR); break;
    case CalendarComponent::yearForWeekOfYear: value = get(UCAL_YEAR_WOY); break;
    case CalendarComponent::nanosecond: break;
    }
    return U_FAILURE(status) ? 0 : value;
}

bool isSame(CalendarComponent c, const QDateTime &a, const QDateTime &b)
{
    // Compares this one component and nothing larger: 5 March and 5 April are the same day here,
    // whatever their years.
    return component(a, c) == component(b, c);
}

bool isSameAsNow(CalendarComponent c, const QDateTime &date)
{
    return isSame(c, date, QDateTime::currentDateTime());
}

bool isEarlier(const QDateTime &first, const QDateTime &second)
{
    return second > first;
}

QDateTime addingComponents(const QDateTime &date, int years, int months, int days, int weeks, int hours,
                           int minutes, int seconds, int nanoseconds)
{
    auto cal = currentCalendar();
    if (!cal || !date.isValid())
        return date;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(udate(date), status);
    // Larger units go first, and each step starts from the last one's result. 30 January 2024 plus
    // a month and a day reaches 29 February, then 1 March; the day first would end on 29 February.
    // Nanoseconds below a whole millisecond are dropped.
    const std::pair<UCalendarDateFields, int> steps[] = {
        {UCAL_YEAR, years},        {UCAL_MONTH, months},   {UCAL_WEEK_OF_YEAR, weeks},
        {UCAL_DATE, days},         {UCAL_HOUR_OF_DAY, hours}, {UCAL_MINUTE, minutes},
        {UCAL_SECOND, seconds},    {UCAL_MILLISECOND, nanoseconds / 1000000},
    };
    for (const auto &[field, amount] : steps) {
        if (amount == 0)
            continue;
        status = U_ZERO_ERROR;
        // Remembered so that a failed step is undone alone and the later ones still apply.
        const UDate before = cal->getTime(status);
        cal->add(field, amount, status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            cal->setTime(before, status); // the calendar had no date for this step
        }
    }
    status = U_ZERO_ERROR;
    const UDate result = cal->getTime(status);
    return U_FAILURE(status) ? date : fromUDate(result);
}

QDateTime adding(const QDateTime &date, qint64 count, DateUnit unit)
{
    // Years and months follow the calendar, while weeks and days are fixed numbers of seconds, so
    // the local hour can shift across a clock change, unlike with addingComponents. Counts of
    // years, months and nanoseconds must fit in an int.
    switch (unit) {
    case DateUnit::years: return addingComponents(date, int(count), 0, 0, 0, 0, 0, 0, 0);
    case DateUnit::months: return addingComponents(date, 0, int(count), 0, 0, 0, 0, 0, 0);
    case DateUnit::weeks: return date.addSecs(count * 604800);
    case DateUnit::days: return date.addSecs(count * 86400);
    case DateUnit::hours: return date.addSecs(count * 3600);
    case DateUnit::minutes: return date.addSecs(count * 60);
    case DateUnit::seconds: return date.addSecs(count);
    case DateUnit::nanoseconds: return addingComponents(date, 0, 0, 0, 0, 0, 0, 0, int(count));
    }
    return date;
}

QDateTime subtracting(const QDateTime &date, qint64 count, DateUnit unit)
{
    // Not an exact inverse for months: 31 March 2024 less one month is 29 February, and adding one
    // back gives 29 March.
    return adding(date, -count, unit);
}

QCoro::Task<> sleep(double seconds)
{
    // The timer lives in the coroutine's frame across the wait. The thread is not blocked, but it
    // needs a running event loop for the timer to fire. Negative lengths count as zero.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(std::chrono::milliseconds(qint64(std::max(0.0, seconds) * 1000.0)));
    co_await timer;
}

} // namespace kit
