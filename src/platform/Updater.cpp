/*
 * Fetches the version feed on request and reports how its release compares with the running
 * version. checkForUpdates() sends the request, finish() sorts the outcome into an error or a
 * body, and evaluate() turns a body into a result without touching the network or the object's
 * state. m_feed and m_reply together decide whether a check can start, so both are changed through
 * functions that announce when that answer flips.
 */
#include "platform/Updater.h"

#include "platform/VersionUpdateTool.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcUpdater, "tovix.updater")

namespace {

// Name of a property set on the reply itself, by which finish() tells an abort for size from other
// network errors.
const char *const kTooLarge = "tovix.feedTooLarge";

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Wraps one record as a whole lookup reply, because getNewDic() compares replies and reads the
// first record of each.
QJsonObject asReply(const QJsonValue &record)
{
    return QJsonObject{{QStringLiteral("results"), QJsonArray{record}}};
}

UpdateCheckResult malformed(const QString &detail)
{
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::malformed;
    result.detail = detail;
    return result;
}

} // namespace

Updater &Updater::shared()
{
    // The application object is the parent and deletes the updater, so it must exist before the
    // first call.
    static Updater *updater = new Updater(qApp);
    return *updater;
}

Updater::Updater(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<UpdateCheckResult>();
}

Updater::~Updater() = default;

bool Updater::isAcceptableFeedAddress(const QUrl &url)
{
    // Addresses carrying a user name or password are refused, whatever their scheme.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http" && isLoopbackHost(url.host());
}

void Updater::setFeedURL(const QUrl &url)
{
    // The old answer is taken before m_feed changes, so replacing one good address by another
    // emits nothing.
    const bool before = canCheckForUpdates();
    if (!url.isEmpty() && !isAcceptableFeedAddress(url))
        qCWarning(lcUpdater).noquote() << "Update feed: not a usable address (https, or http on this machine); the check is off:" << url.toDisplayString();
    // An empty address also ends here, as the quiet way to switch the check off: it clears the
    // feed without the warning.
    m_feed = isAcceptableFeedAddress(url) ? url : QUrl();
    if (canCheckForUpdates() != before)
        Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
}

void Updater::setChecking(QNetworkReply *reply)
{
    const bool before = canCheckForUpdates();
    m_reply = reply;
    if (canCheckForUpdates() != before)
        Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
}

void Updater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_feed);
    // Only the first address went through isAcceptableFeedAddress(). Following redirects within
    // the same scheme, host and port alone keeps that rule true for the whole fetch.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Manual for both loading and saving: the request sends no stored cookies and keeps none from
    // the answer.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tovix/%1").arg(QCoreApplication::applicationVersion()));
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes) {
            // The mark must come before abort(), which emits finished() right away and so runs
            // finish() inside this call.
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    setChecking(reply);
}

void Updater::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    // The result starts as Kind::failed, so the error branches below fill in only the detail.
    UpdateCheckResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The limit itself is allowed: 262144 bytes pass, 262145 do not. Looking at the bytes still
    // waiting covers a body that was not stopped on the way.
    if (reply->property(kTooLarge).toBool() || reply->bytesAvailable() > maxFeedBytes) {
        result.detail = QStringLiteral("the feed is larger than %1 KB").arg(maxFeedBytes / 1024);
    } else if (reply->error() != QNetworkReply::NoError && status == 0) {
        // Status 0 means no HTTP answer came at all, so the network's own text is used. An error
        // that has a status, such as 404, is reported by the next branch as "HTTP 404".
        result.detail = reply->errorString();
    } else if (status < 200 || status > 299) {
        result.detail = QStringLiteral("HTTP %1").arg(status);
    } else {
        result = evaluate(reply->readAll(), QCoreApplication::applicationVersion());
    }
    if (result.kind == UpdateCheckResult::Kind::failed || result.kind == UpdateCheckResult::Kind::malformed)
        qCInfo(lcUpdater).noquote() << "Update check:" << result.detail;
    // Cleared before checkFinished goes out, so a receiver may start the next check from its slot;
    // the other way round checkForUpdates() would return without doing anything.
    setChecking(nullptr);
    Q_EMIT checkFinished(result);
}

UpdateCheckResult Updater::evaluate(const QByteArray &body, const QString &runningVersion)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return malformed(QStringLiteral("the feed is not a JSON object"));
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty())
        return malformed(QStringLiteral("the feed lists no release"));

    const QJsonArray records = results.toArray();
    QJsonObject chosen = asReply(records.first());
    for (qsizetype i = 1; i < records.size(); ++i) {
        const QJsonObject later = asReply(records.at(i));
        // The later record is passed first because getNewDic() picks its first argument only when
        // both days are readable and that day is strictly later. With days 1 March, none, 5 March
        // the third record wins; if the first record has no day, it stays chosen.
        chosen = VersionUpdateTool::getNewDic(later, chosen);
    }
    // A record that is not an object becomes an empty one here and is caught below by its missing
    // version.
    const QJsonObject record = chosen.value(QLatin1String("results")).toArray().first().toObject();
    const QString version = record.value(QLatin1String("version")).toString().trimmed();
    if (version.isEmpty())
        return malformed(QStringLiteral("the feed's release has no version"));

    UpdateCheckResult result;
    result.version = version;
    // A feed version of "1.10" against a running "1.9.3" is newer, since 10 is compared with 9 as
    // a number. Notes and page stay empty when nothing newer is offered.
    if (!VersionUpdateTool::isNeedUpdate(version, runningVersion)) {
        result.kind = UpdateCheckResult::Kind::upToDate;
        return result;
    }
    result.kind = UpdateCheckResult::Kind::newer;
    result.releaseNotes = record.value(QLatin1String("releaseNotes")).toString();
    result.releasePage = record.value(QLatin1String("trackViewUrl")).toString();
    return result;
}
