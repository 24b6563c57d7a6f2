/*
 * Compares dotted versions by number and picks the more recent of two lookup replies. Both version
 * questions rest on firstDifference(), which finds the deciding pair of components, and the choice
 * of reply goes from the date text through releaseDay() to a comparison of days. Unreadable input
 * does not raise an error: it counts as 0 in a version and as no day in a date.
 */
#include "platform/VersionUpdateTool.h"

#include <QJsonArray>
#include <QStringList>

#include <limits>

namespace {

// The first component where the two differ, as (store, current); nothing when all are equal.
std::optional<std::pair<int, int>> firstDifference(const QString &store, const QString &current)
{
    const QStringList s = store.isEmpty() ? QStringList() : store.split(u'.');
    const QStringList c = current.isEmpty() ? QStringList() : current.split(u'.');
    const qsizetype n = qMax(s.size(), c.size());
    // Runs over the longer list, so "1.2" and "1.2.0" are equal. For "2.1" and "2.0.9" it stops at
    // (1, 0) and the 9 is not looked at.
    for (qsizetype i = 0; i < n; ++i) {
        const int a = i < s.size() ? VersionUpdateTool::componentValue(s.at(i)) : 0;
        const int b = i < c.size() ? VersionUpdateTool::componentValue(c.at(i)) : 0;
        if (a != b)
            return std::make_pair(a, b);
    }
    return std::nullopt;
}

} // namespace

int VersionUpdateTool::componentValue(QStringView component)
{
    qsizetype i = 0;
    while (i < component.size() && component.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < component.size() && (component.at(i) == u'+' || component.at(i) == u'-')) {
        negative = component.at(i) == u'-';
        ++i;
    }
    // One above the largest int, so that -2147483648 can still be reached. Holding the value there
    // at each step also keeps value * 10 far inside 64 bits, however many digits follow.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < component.size() && component.at(i) >= u'0' && component.at(i) <= u'9'; ++i)
        value = qMin(limit, value * 10 + (component.at(i).unicode() - u'0'));
    if (negative)
        return int(qMax<qint64>(-value, std::numeric_limits<int>::min()));
    return int(qMin<qint64>(value, std::numeric_limits<int>::max()));
}

// Equal versions have no difference and give false here and in isReview().
bool VersionUpdateTool::isNeedUpdate(const QString &storeVersion, const QString &curVersion)
{
    const auto difference = firstDifference(storeVersion, curVersion);
    return difference && difference->first > difference->second;
}

bool VersionUpdateTool::isReview(const QString &storeVersion, const QString &curVersion)
{
    const auto difference = firstDifference(storeVersion, curVersion);
    return difference && difference->first < difference->second;
}

QString VersionUpdateTool::get_currentVersionReleaseDate(const QJsonObject &reply)
{
    const QJsonArray results = reply.value(QLatin1String("results")).toArray();
    if (results.isEmpty())
        return {};
    return results.first().toObject().value(QLatin1String("currentVersionReleaseDate")).toString();
}

std::optional<QDate> VersionUpdateTool::releaseDay(const QString &dateText)
{
    // The time of day is dropped, so releases at 09:00 and 18:00 of one date count as the same
    // day.
    const qsizetype t = dateText.indexOf(u'T');
    if (t < 0)
        return std::nullopt;
    const QDate day = QDate::fromString(dateText.left(t), QStringLiteral("yyyy-M-d"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Returns a reference to one of the arguments, not a copy, so the chosen object must outlive its
// use.
const QJsonObject &VersionUpdateTool::getNewDic(const QJsonObject &appStreCnDic, const QJsonObject &appStreDic)
{
    const std::optional<QDate> china = releaseDay(get_currentVersionReleaseDate(appStreCnDic));
    const std::optional<QDate> global = releaseDay(get_currentVersionReleaseDate(appStreDic));
    if (china && global && *china > *global)
        return appStreCnDic;
    return appStreDic;
}
