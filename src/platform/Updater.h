#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// What a check of the version feed found.
struct UpdateCheckResult {
    enum class Kind {
        newer,     // the feed offers a higher version than the running one
        upToDate,  // the same version, or a lower one
        malformed, // the feed answered, but with nothing readable
        failed,    // the feed could not be reached (or answered with an error status)
    };
    Kind kind = Kind::failed;
    QString version;      // the feed's version (newer, upToDate)
    QString releaseNotes; // (newer)
    QString releasePage;  // as the feed gives it, unchecked (newer)
    QString detail;       // why (malformed, failed)
};

// The app's own on-demand update check: the version feed (a store lookup reply's shape) is
// fetched from an https address, or an http one on this machine for the local service, and its
// version compared with the running one. Nothing is installed: the result is reported for the
// window to show. Without a usable feed address no check can run. GUI thread only.
class Updater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    static Updater &shared();
    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    // https with a host; http only to this machine's loopback addresses.
    static bool isAcceptableFeedAddress(const QUrl &url);
    // An address that is not acceptable leaves the updater without a feed.
    void setFeedURL(const QUrl &url);
    QUrl feedURL() const { return m_feed; }

    // A feed is set and no check is under way.
    bool canCheckForUpdates() const { return m_feed.isValid() && !m_reply; }
    // Starts a check; checkFinished follows, never inside this call. Does nothing while it cannot.
    void checkForUpdates();

    // Reads a feed body against the running version. Of several records, the first one wins
    // unless a later one was released on a later day (the storefront rule).
    static UpdateCheckResult evaluate(const QByteArray &body, const QString &runningVersion);

    static constexpr qint64 maxFeedBytes = 256 * 1024;
    static constexpr int timeoutMs = 15000;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const UpdateCheckResult &result);

private:
    void finish(QNetworkReply *reply);
    void setChecking(QNetworkReply *reply);

    QUrl m_feed;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};

Q_DECLARE_METATYPE(UpdateCheckResult)
