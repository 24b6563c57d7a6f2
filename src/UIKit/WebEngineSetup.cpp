#include "UIKit/WebEngineSetup.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/Guarded.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcWebView, "tovix.webview")

namespace {

// Navigations to the app's schemes are decided by the pages; a request that still gets here
// (a sub-resource, or a navigation a page let through) simply fails.
class NoOpSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override { job->fail(QWebEngineUrlRequestJob::RequestAborted); }
};

QPointer<QWebEngineProfile> &profileStorage()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

Guarded<WebCookieProvider> &providerStorage()
{
    static Guarded<WebCookieProvider> provider;
    return provider;
}

void setProfileCookie(QWebEngineProfile *profile, const QNetworkCookie &cookie)
{
    if (cookie.domain().isEmpty()) {
        // A cookie without a domain belongs to no site we could name.
        qCDebug(lcWebView) << "web cookie without domain skipped:" << cookie.name();
        return;
    }
    QString host = cookie.domain();
    if (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    const QUrl origin(QStringLiteral("%1://%2/").arg(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"), host));
    profile->cookieStore()->setCookie(cookie, origin);
}

} // namespace

QStringList appUrlSchemes() { return {QStringLiteral("drovane"), QStringLiteral("tovix")}; }

void prepareWebEngine()
{
    Q_ASSERT_X(!QCoreApplication::instance(), "prepareWebEngine", "call before the application object exists");
    for (const QString &name : appUrlSchemes()) {
        QWebEngineUrlScheme scheme(name.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    // The engine's sandbox cannot run as root; normal users keep it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool appWebProfileExists() { return !profileStorage().isNull(); }

QWebEngineProfile *appWebProfile()
{
    QPointer<QWebEngineProfile> &profile = profileStorage();
    if (!profile) {
        // No storage name: off the record.
        profile = new QWebEngineProfile(qApp);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        for (const QString &name : appUrlSchemes())
            profile->installUrlSchemeHandler(name.toLatin1(), new NoOpSchemeHandler(profile));
    }
    return profile;
}

void setWebCookieProvider(WebCookieProvider provider)
{
    providerStorage().set(std::move(provider));
}

void copyAppCookiesToWebProfile()
{
    const WebCookieProvider provider = providerStorage().get();
    if (!provider)
        return;
    QWebEngineProfile *profile = appWebProfile();
    for (const QNetworkCookie &cookie : provider())
        setProfileCookie(profile, cookie);
}

// The cookie store may change on any thread; the profile lives on the GUI thread.
void webCookieInserted(const QNetworkCookie &cookie)
{
    runOnMain([cookie] {
        if (appWebProfileExists())
            setProfileCookie(appWebProfile(), cookie);
    });
}

void webCookieRemoved(const QNetworkCookie &cookie)
{
    runOnMain([cookie] {
        if (appWebProfileExists())
            appWebProfile()->cookieStore()->deleteCookie(cookie);
    });
}

void webCookiesCleared()
{
    runOnMain([] {
        if (appWebProfileExists())
            appWebProfile()->cookieStore()->deleteAllCookies();
    });
}

void clearWebsiteData()
{
    if (!appWebProfileExists())
        return;
    appWebProfile()->clearHttpCache();
    appWebProfile()->cookieStore()->deleteAllCookies();
}
