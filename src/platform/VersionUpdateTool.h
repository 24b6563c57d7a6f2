#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>

// Dotted-version rules and the choice between two storefronts' lookup replies, as the app's
// version feed uses them. Pure functions.
class VersionUpdateTool
{
public:
    VersionUpdateTool() = delete;

    // The leading decimal integer of a component: white space skipped, an optional sign, digits up
    // to the first non-digit, clamped to the 32-bit range; 0 when it does not start with a number.
    static int componentValue(QStringView component);

    // Component by component (a missing one counts 0): the store version is higher…
    static bool isNeedUpdate(const QString &storeVersion, const QString &curVersion);
    // …or lower (a build the store has not published yet). Equal versions give false for both.
    static bool isReview(const QString &storeVersion, const QString &curVersion);

    // "currentVersionReleaseDate" of the reply's first record; empty without one.
    static QString get_currentVersionReleaseDate(const QJsonObject &reply);
    // The day before the "T" of such a date, read as y-M-d; nothing without a "T" or when unreadable.
    static std::optional<QDate> releaseDay(const QString &dateText);

    // The China storefront's reply when its release day is later than the global one's; the global
    // reply otherwise (the same day, an undated China reply, or no global day to compare with).
    static const QJsonObject &getNewDic(const QJsonObject &appStreCnDic, const QJsonObject &appStreDic);
};
