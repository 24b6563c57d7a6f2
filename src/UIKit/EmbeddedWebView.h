#pragma once

#include "UIKit/NativeWebView.h"

#include <QTimer>
#include <QWidget>

class ActivityIndicator;
class QPushButton;
class QToolButton;

// Reload, back and forward, with a spinner while the page loads. It only asks; the owner performs.
class WebViewNavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit WebViewNavigationBar(QWidget *parent = nullptr);

    void setState(const WebViewState &state);
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    ActivityIndicator *spinner() const { return m_spinner; }

Q_SIGNALS:
    void actionRequested(const WebViewAction &action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ActivityIndicator *m_spinner;
    QWidget *m_spinnerSpace;
    QToolButton *m_reload;
    QToolButton *m_back;
    QWidget *m_backSpace;
    QToolButton *m_forward;
    QWidget *m_forwardSpace;
};

// One page, full size: a 1-pixel progress line at the top while a load is under way, and the
// navigation bar at the bottom once the history has somewhere to go. The address is requested
// in a turn of its own once the view is first shown, after its window's first frame when the two
// come on screen together (a load making no progress for 60 seconds is stopped). The address and
// scheme handlers are fixed at construction.
class EmbeddedWebView : public QWidget
{
    Q_OBJECT
public:
    explicit EmbeddedWebView(const QUrl &url, const WebSchemeHandlers &schemeHandlers = {}, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    NativeWebView *webView() const { return m_web; }
    WebViewNavigationBar *navigationBar() const { return m_bar; }
    const WebViewState &state() const { return m_web->state(); }
    double progress() const { return m_web->progress(); }
    bool isProgressLineShown() const;
    void perform(const WebViewAction &action) { m_web->perform(action); }

    static constexpr int loadTimeoutMs = 60000;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class ProgressLine;
    void layoutOverlays();
    void updateBar(const WebViewState &state);

    QUrl m_url;
    NativeWebView *m_web;
    ProgressLine *m_line;
    WebViewNavigationBar *m_bar;
    QTimer m_watchdog;
    bool m_requested = false;
};

// An EmbeddedWebView with an exit button at the trailing end below it, sized for a sheet. The exit
// button calls the exit handler, or closes the sheet on screen when there is none.
class ExitEmbeddedWebView : public QWidget
{
    Q_OBJECT
public:
    ExitEmbeddedWebView(const QUrl &url, const WebSchemeHandlers &handers, std::function<void()> exitHandler = {},
                        QWidget *parent = nullptr);

    EmbeddedWebView *embeddedView() const { return m_embedded; }
    QPushButton *exitButton() const { return m_exit; }
    QSize sizeHint() const override;

private:
    void retranslateUi();

    EmbeddedWebView *m_embedded;
    QPushButton *m_exit;
    std::function<void()> m_exitHandler;
};
