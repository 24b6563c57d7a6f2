#pragma once

#include "AppAccountLogin/AccountServices.h"
#include "UIKit/NativeWebView.h"
#include "records/HankoCreateUserResponse.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// The one place where URLs that enter the app are read: the service's sign-in and sign-out
// callbacks ("drovane://login?token=…&user=…", "drovane://logout"), links to a face-swap task or an
// emoji task, and invitation links of the login site ("?code="). GUI thread.
//
// What it takes on trust, and what not:
// - The four actions (login, logout, tasks, emojitasks) are taken only for the app's own schemes;
//   an "https" URL at most greets an invitation and loads.
// - A sign-in link is checked whole before anything changes: the user record decodes and names
//   an id and an e-mail, neither empty, and the token is not empty. A link that fails leaves the
//   token, the cookie and the user as they were, and shows nothing.
// - Web pages hand over links only from their main frame while they show a page of the login
//   host (schemeHandlers() checks the page). A sign-in link from the desktop (the command line, a
//   second start) is taken only after the person confirms a dialog that names the e-mail.
// - The log sees the link without the values of "token" and "user"; the user record goes to a
//   debug line that is off by default.
class URLHandler : public QObject
{
    Q_OBJECT
public:
    // Where a URL comes from: a page of the login site in the app, or the desktop.
    enum class Source { webPage, desktop };

    // The longest link text read; anything longer is dropped.
    static constexpr qsizetype maxURLLength = 16 * 1024;
    // The greeting comes this long after the sheets have closed.
    static constexpr std::chrono::milliseconds greetingDelay{500};

    // With the app's own services; made on first use, lives for the process.
    static URLHandler &shared();
    explicit URLHandler(AccountServices &services, QObject *parent = nullptr);

    // The app's schemes, then "https": the schemes of the window's URLs and of its own login page.
    // Taken from AppEnviroment::AvaliableSchemes() at first use.
    QStringList acceptedSchemes();
    void setAcceptedSchemes(QStringList schemes) { m_acceptedSchemes = std::move(schemes); }

    // Asked first on every call; the first that returns false ends the call with false.
    std::vector<std::function<bool(const QUrl &url)>> urlFilters;

    // True when the URL was taken care of (a web page then cancels the navigation): for the hosts
    // login (when the sign-in could be started or is being confirmed), logout, tasks and
    // emojitasks. `text` is the URL as it came: its scheme is compared as written.
    bool handleURL(const QString &text, const QStringList &schemes, Source source = Source::webPage);

    // The handlers of a web page: one per distinct scheme of `schemes`, each handing its URL to
    // handleURL() with that very list. A link of the app's schemes is taken only while
    // `pageURL()` is on the login host; from any other page it is cancelled and nothing happens.
    using PageURL = std::function<QUrl()>;
    WebSchemeHandlers schemeHandlers(const QStringList &schemes, PageURL pageURL);

    // The steps of "logout".
    void logout();

    // The link as the log shows it: the values of every "token" and "user" item left out (the
    // items stay, as "token="), matched on the decoded item name.
    static QString logText(const QString &text);

    // "👋 Hi~ o(*￣▽￣*)ブ", with a no-break space after "Hi~".
    static QString hiGreeting();

Q_SIGNALS:
    // A sign-in task has ended: with the greeting scheduled (true), or without a user (false).
    void signInFinished(bool signedIn);

private:
    bool handlePageURL(const QUrl &url, const QStringList &schemes, const QUrl &page);
    bool signInLink(const QUrl &url, Source source);
    void beginSignIn(QString token, QString email, std::optional<QString> inviter,
                     HankoCreateUserResponse record);
    QCoro::Task<> signIn(QString token, QString email, std::optional<QString> inviter,
                         HankoCreateUserResponse record);

    AccountServices &m_services;
    QStringList m_acceptedSchemes;
    bool m_confirming = false;
};
