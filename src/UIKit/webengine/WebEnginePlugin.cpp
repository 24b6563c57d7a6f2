// The web engine plugin's entry: the app's profile and the views on it.
#include "UIKit/webengine/EngineWebView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Navigations to the app's schemes are decided by the pages; a request that still gets here
// (a sub-resource, or a navigation a page let through) simply fails.
class NoOpSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override { job->fail(QWebEngineUrlRequestJob::RequestAborted); }
};

class Engine final : public WebEngineBackend
{
public:
    explicit Engine(const WebEngineStart &start) : m_schemes(start.schemes)
    {
        // Both before the engine's first object: the scheme registry closes when the engine starts,
        // and Qt Quick takes its renderer when its first window is made.
        if (start.softwareGraphics)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        for (const QString &name : m_schemes) {
            QWebEngineUrlScheme scheme(name.toLatin1());
            scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
            scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
            QWebEngineUrlScheme::registerScheme(scheme);
        }
    }

    WebViewBackend *createView(const WebViewConfig &config, bool htmlInState, WebViewHost *host,
                               QWidget *parent) override
    {
        return new EngineWebView(profile(), config, htmlInState, host, parent);
    }

    QWebEngineProfile *profile() override
    {
        if (!m_profile) {
            // No storage name: off the record.
            m_profile = new QWebEngineProfile(qApp);
            m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
            m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
            for (const QString &name : m_schemes)
                m_profile->installUrlSchemeHandler(name.toLatin1(), new NoOpSchemeHandler(m_profile));
        }
        return m_profile;
    }

    bool hasProfile() const override { return !m_profile.isNull(); }
    void setCookie(const QNetworkCookie &cookie, const QUrl &origin) override { profile()->cookieStore()->setCookie(cookie, origin); }
    void deleteCookie(const QNetworkCookie &cookie) override { profile()->cookieStore()->deleteCookie(cookie); }
    void deleteAllCookies() override { profile()->cookieStore()->deleteAllCookies(); }
    void clearHttpCache() override { profile()->clearHttpCache(); }

private:
    QStringList m_schemes;
    QPointer<QWebEngineProfile> m_profile;
};

} // namespace

extern "C" Q_DECL_EXPORT WebEngineBackend *tovixWebEngine(const WebEngineStart &start)
{
    if (start.interfaceVersion != kWebEngineInterfaceVersion)
        return nullptr;
    static Engine engine(start);
    return &engine;
}
