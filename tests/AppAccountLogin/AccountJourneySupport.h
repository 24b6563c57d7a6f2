#pragma once

#include "AppAccountLogin/AccountLoginInstaller.h"
#include "NetworkKit/AppCookieStore.h"
#include "UIKit/EmbeddedWebView.h"
#include "UIKit/WebEngineSetup.h"
#include "app/shell/DrovaneApp.h"
#include "language/LanguageSettings.h"
#include "overlay/HUDContainerConfiguration.h"
#include "signin/TokenStore.h"

#include "IntegrationSupport.h"
#include "ShellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <memory>
#include <optional>

// What main() does before it builds the window, against the local service.
inline void prepareLikeMain(const LocalServiceProcess &service)
{
    for (const char *name : {"TOVIX_API_ORIGIN", "TOVIX_LOGIN_ORIGIN", "TOVIX_HELP_ORIGIN"})
        qputenv(name, service.originText().toUtf8());
    ShellLogCapture capture; // installs the process's capture once
    LanguageSettings::shared().setSelectedLanguage(Languages::zhHans);
    installOverlayToastPresenter();
    DrovaneApp::initialise();
    TokenStore::shared().load();
    setWebCookieProvider([] { return AppCookieStore::shared().cookies(); });
    auto &store = AppCookieStore::shared();
    QObject::connect(&store, &AppCookieStore::cookieInserted, qApp, [](const QNetworkCookie &c) { webCookieInserted(c); });
    QObject::connect(&store, &AppCookieStore::cookieRemoved, qApp, [](const QNetworkCookie &c) { webCookieRemoved(c); });
    QObject::connect(&store, &AppCookieStore::cleared, qApp, [] { webCookiesCleared(); });
    installAccountLogin();
}

// The local service, and this process set up as main() sets it up, for the suites of the real
// window. start() belongs in initTestCase.
struct JourneyEnvironment
{
    QTemporaryDir home;
    LocalServiceProcess service{{QStringLiteral("--quiet")}};
    std::unique_ptr<ServiceProbe> probe;

    void start()
    {
        QVERIFY(usePrivateFolders(home));
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        probe = std::make_unique<ServiceProbe>(service);
        prepareLikeMain(service);
        QTRY_VERIFY_WITH_TIMEOUT(TokenStore::shared().isLoaded(), 10000);
    }
};

// The account module's web page that is `widget` or inside it.
inline ExitEmbeddedWebView *accountPage(QWidget *widget)
{
    if (auto *page = qobject_cast<ExitEmbeddedWebView *>(widget))
        return page;
    return widget ? widget->findChild<ExitEmbeddedWebView *>() : nullptr;
}

// The page of a web view of the account module, once it has loaded the address it shows.
inline QWebEnginePage *loadedPage(QWidget *within, int timeoutMs = 60000)
{
    QWebEnginePage *page = nullptr;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (ExitEmbeddedWebView *view = accountPage(within)) {
            page = view->embeddedView()->webView()->page();
            if (!view->embeddedView()->state().isLoading && view->embeddedView()->state().pageURL)
                return page;
        }
        QTest::qWait(50);
    }
    if (ExitEmbeddedWebView *view = accountPage(within))
        qWarning() << "page not loaded:" << view->embeddedView()->state().isLoading
                   << view->embeddedView()->state().pageURL.value_or(QStringLiteral("(no address)"))
                   << view->embeddedView()->state().error.value_or(QString()) << view->isVisible()
                   << "renderer" << (page ? page->renderProcessPid() : -1);
    else
        qWarning() << "no page in" << within;
    return nullptr;
}

// Runs a script in the page and gives its result (none after `timeoutMs`). Waits in the event
// loop, never asleep, so a stall meter running beside it sees no gap of its own making.
inline QVariant runScript(QWebEnginePage *page, const QString &script, int timeoutMs = 15000)
{
    // The result outlives the wait: the answer may come after the wait has given up.
    auto result = std::make_shared<std::optional<QVariant>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    page->runJavaScript(script, [result, waiting](const QVariant &value) {
        *result = value;
        if (waiting)
            waiting->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result->value_or(QVariant());
}

// The sign-in link the local service's login form leads to for `email`, as a browser gets it.
inline QString signInLinkFor(const LocalServiceProcess &service, const QString &email)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(service.url(QStringLiteral("/login")));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = manager.post(request, "email=" + QUrl::toPercentEncoding(email));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString link = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return link;
}

// Waits until the service has seen no new request for `quietMs` (or the time is up).
inline void waitForQuiet(ServiceProbe &probe, int quietMs = 500, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    int seen = probe.total();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs && !deadline.hasExpired()) {
        QTest::qWait(50);
        if (const int now = probe.total(); now != seen) {
            seen = now;
            quiet.restart();
        }
    }
}

// Leaves a mark in the service's record of requests: a request of its own to a path no client
// asks for. Gives the mark's path.
inline QString markRequests(const LocalServiceProcess &service)
{
    static int marks = 0;
    const QString path = QStringLiteral("/test-mark-%1").arg(++marks);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(service.url(path)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return path;
}

// The requests the service recorded after the mark, each as its path and what it made of the
// bearer token ("valid", "missing", ...): "/user valid".
inline QStringList requestsSince(ServiceProbe &probe, const QString &mark)
{
    QStringList out;
    bool after = false;
    for (const QJsonValue &value : probe.requests()) {
        const QJsonObject entry = value.toObject();
        if (after)
            out << entry.value("path").toString() + QLatin1Char(' ') + entry.value("auth").toString();
        after = after || entry.value("path").toString() == mark;
    }
    return out;
}

// True when the toasts shown hold these, in this order (others, such as the keychain's own, may
// come between).
inline bool toastsInOrder(const QStringList &expected)
{
    qsizetype at = 0;
    const QStringList shown = ShellLogCapture::toasts();
    for (const QString &title : expected) {
        at = shown.indexOf(title, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}
