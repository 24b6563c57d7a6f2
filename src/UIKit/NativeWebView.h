#pragma once

#include "UIKit/WebEngineBackend.h"

#include <QHash>
#include <QPointF>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QWebEnginePage;

// A handler takes the whole URL of a navigation in its scheme; true means it took the URL and the
// navigation is cancelled.
using WebSchemeHandler = std::function<bool(const QUrl &url)>;
using WebSchemeHandlers = QHash<QString, WebSchemeHandler>;

// The navigation rules, in order: a host containing a restricted fragment is cancelled; a URL
// whose scheme (exactly as written) has a handler goes to that handler, which decides, but only
// from the main frame: a frame inside the page never reaches a handler, and its navigations to
// the app's own schemes are cancelled; everything else is allowed.
WebNavigationDecision decideWebNavigation(const QUrl &url, bool isMainFrame, const QStringList &restrictedPages,
                                          const WebSchemeHandlers &handlers);

// The page of one web view on the app's shared profile, showing the app's cookies. It keeps a
// WebViewState current, reports load progress (0..1) and scrolling, applies the navigation rules
// above, loads links that ask for a new window in the same view (http and https only: anything
// else a new window asks for is dropped, since no frame can be told from it), never hands an
// unknown scheme to the desktop, and keeps page console lines out of the log. The web engine is
// loaded with the first view; without it the view stays blank and its state holds the error.
class NativeWebView : public QWidget, private WebViewHost
{
    Q_OBJECT
public:
    explicit NativeWebView(const WebViewConfig &config = WebViewConfig::defaults(),
                           const QStringList &restrictedPages = {}, bool htmlInState = false,
                           const WebSchemeHandlers &schemeHandlers = {}, QWidget *parent = nullptr);
    ~NativeWebView() override;

    void perform(const WebViewAction &action);

    const WebViewState &state() const { return m_state; }
    double progress() const { return m_progress; }
    QUrl url() const; // the page's address now (empty without the engine)
    QWidget *engineView() const; // the QWebEngineView, or nullptr without the engine
    QWebEnginePage *page() const;

Q_SIGNALS:
    void stateChanged(const WebViewState &state);
    void progressChanged(double progress);
    void scrolled(ScrollDirection direction, QPointF position);

private:
    WebNavigationDecision decideNavigation(const QUrl &url, bool isMainFrame) override;
    void webStateChanged(const WebViewState &state) override;
    void webProgressChanged(double progress) override;
    void webScrolled(ScrollDirection direction, QPointF position) override;

    QStringList m_restrictedPages;
    WebSchemeHandlers m_schemeHandlers;
    std::unique_ptr<WebViewBackend> m_backend;
    WebViewState m_state;
    double m_progress = 0;
};
