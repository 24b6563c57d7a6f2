/*
 * Answers the version feed request from the query alone, keeping no state between calls. The path
 * is checked first, then the method, then the values, and only then the shape, so a bad version
 * gets 400 even with shape=empty.
 */
#include "UpdateFeed.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QString kDefaultVersion = QStringLiteral("1.0.0");
constexpr int kMaxField = 300;

} // namespace

std::optional<HttpReply> updateFeed(const HttpExchange& exchange)
{
    if (exchange.path != QLatin1String("/updates/feed.json"))
        return std::nullopt;
    if (exchange.method != "GET")
        return HttpReply::failure(405, QStringLiteral("the feed is read with GET")).withHeader("Allow", "GET");
    const QString version = exchange.query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded);
    const QString notes = exchange.query.queryItemValue(QStringLiteral("notes"), QUrl::FullyDecoded);
    const QString page = exchange.query.queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded);
    const QString shape = exchange.query.queryItemValue(QStringLiteral("shape"));
    // The version goes into the default release link as it stands, so only characters that need no
    // encoding there are let through. An empty version skips the test and becomes the default.
    static const QRegularExpression versionText(QStringLiteral("^[0-9A-Za-z.+-]{1,32}$"));
    if ((!version.isEmpty() && !versionText.match(version).hasMatch()) || notes.size() > kMaxField
        || page.size() > kMaxField)
        return HttpReply::failure(400, QStringLiteral("bad feed query"));

    // The text stops right after a key, so a parser fails on it although the status and content
    // type look normal.
    if (shape == QLatin1String("malformed"))
        return HttpReply::content(200, R"({"resultCount":1,"results":[{"version":)", "application/json");
    if (shape == QLatin1String("empty"))
        return HttpReply::json(200, QJsonObject{{"resultCount", 0}, {"results", QJsonArray()}});

    const QString shown = version.isEmpty() ? kDefaultVersion : version;
    const QJsonObject record{
        {"version", shown},
        {"releaseNotes", notes.isEmpty() ? QStringLiteral("Fixes and small improvements.") : notes},
        {"trackViewUrl", page.isEmpty() ? QStringLiteral("https://example.com/tovix/releases/") + shown : page},
        {"currentVersionReleaseDate", QStringLiteral("2024-05-01T08:00:00Z")},
    };
    return HttpReply::json(200, QJsonObject{{"resultCount", 1}, {"results", QJsonArray{record}}});
}
