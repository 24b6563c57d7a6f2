#pragma once

#include "UIKit/WebEngineBackend.h"

#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

// A QWebEngineView and its page on the app's profile: keeps the page's WebViewState and tells the
// host of every change, asks the host about each navigation, loads a new window's web address in
// place, and keeps page console lines out of the log.
class EngineWebView : public QWidget, public WebViewBackend
{
public:
    EngineWebView(QWebEngineProfile *profile, const WebViewConfig &config, bool htmlInState, WebViewHost *host,
                  QWidget *parent);
    ~EngineWebView() override;

    QWidget *widget() override { return this; }
    void perform(const WebViewAction &action) override;
    QUrl url() const override;
    QWebEnginePage *page() const override;
    QWidget *engineView() const override;

private:
    class Page;
    void setLoading(bool isLoading, std::optional<bool> canGoBack, std::optional<bool> canGoForward,
                    std::optional<QString> error);
    void refreshHistory();
    void publish();

    WebViewHost *m_host;
    bool m_htmlInState;
    QWebEngineView *m_view = nullptr;
    Page *m_page = nullptr;
    WebViewState m_state;
    WebViewState m_published;
    qreal m_lastScrollY = 0;
};
