#pragma once

#include "UIKit/WebViewTypes.h"

#include <QNetworkCookie>
#include <QPointF>
#include <QStringList>
#include <QUrl>

class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

// The web engine is large (tens of milliseconds and megabytes at every start), so it lives in a
// plugin that the kit loads when the first web view is made. The plugin and the kit meet only
// through these interfaces: the plugin links no kit code, so the kit's state stays in one copy.

// What becomes of one navigation the engine asks about.
struct WebNavigationDecision
{
    bool accept = true;
    bool restricted = false; // cancelled because the host holds a restricted fragment
    bool handlerCalled = false;
};

// The owner of one engine view (NativeWebView): decides navigations, hears what the page does.
class WebViewHost
{
public:
    virtual WebNavigationDecision decideNavigation(const QUrl &url, bool isMainFrame) = 0;
    virtual void webStateChanged(const WebViewState &state) = 0;
    virtual void webProgressChanged(double progress) = 0;
    virtual void webScrolled(ScrollDirection direction, QPointF position) = 0;

protected:
    ~WebViewHost() = default;
};

// One engine view with its page, a child widget of the host's widget.
class WebViewBackend
{
public:
    virtual ~WebViewBackend() = default;
    virtual QWidget *widget() = 0;
    virtual void perform(const WebViewAction &action) = 0;
    virtual QUrl url() const = 0; // the page's address now
    virtual QWebEnginePage *page() const = 0;
    virtual QWidget *engineView() const = 0; // the QWebEngineView
};

// The engine as a whole: views on the app's one profile, and that profile's cookies and cache.
class WebEngineBackend
{
public:
    virtual WebViewBackend *createView(const WebViewConfig &config, bool htmlInState, WebViewHost *host,
                                       QWidget *parent) = 0;
    virtual QWebEngineProfile *profile() = 0; // made on first use
    virtual bool hasProfile() const = 0;
    virtual void setCookie(const QNetworkCookie &cookie, const QUrl &origin) = 0;
    virtual void deleteCookie(const QNetworkCookie &cookie) = 0;
    virtual void deleteAllCookies() = 0;
    virtual void clearHttpCache() = 0;

protected:
    ~WebEngineBackend() = default;
};

// What the kit tells the plugin when loading it. The plugin refuses another interface version.
struct WebEngineStart
{
    int interfaceVersion = 0;
    bool softwareGraphics = false; // compose pages with Qt Quick's software renderer
    QStringList schemes;           // the app's URL schemes, registered before the engine starts
};

constexpr int kWebEngineInterfaceVersion = 1;
constexpr const char *kWebEngineEntryName = "tovixWebEngine";
using WebEngineEntry = WebEngineBackend *(*)(const WebEngineStart &start);
