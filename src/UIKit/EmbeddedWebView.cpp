/*
 * Shows one web page with a progress line and a navigation bar laid over it, and wraps that view
 * with an exit button for sheets. The bar emits actions that the web view performs; the web view's
 * signals come back to drive the line, the bar and a watchdog timer. The first show event starts
 * the load, and later ones do nothing. The line and the bar are placed by hand, not by a layout,
 * because they overlap the page.
 */
#include "UIKit/EmbeddedWebView.h"

#include "AppBasic/AfterFirstPaint.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "UIKit/KitText.h"
#include "UIKit/LayoutHelpers.h"
#include "overlay/SheetHost.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QToolButton *barButton(const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(kitIcon(symbol));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    // Focus comes by Tab only, so a click on the button does not take the keyboard focus from the
    // page.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QWidget *stretchSpace(QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return w;
}

} // namespace

WebViewNavigationBar::WebViewNavigationBar(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    // Each optional control has a stretching space of its own that is hidden along with it. The
    // spaces left share the width equally: with just reload showing, one on each side keeps it
    // centred.
    m_spinnerSpace = stretchSpace(this);
    m_spinner = new ActivityIndicator(18, this);
    m_reload = barButton(QStringLiteral("arrow.counterclockwise"), this);
    m_backSpace = stretchSpace(this);
    m_back = barButton(QStringLiteral("chevron.left"), this);
    m_forwardSpace = stretchSpace(this);
    m_forward = barButton(QStringLiteral("chevron.right"), this);
    row->addWidget(m_spinnerSpace);
    row->addWidget(m_spinner);
    row->addWidget(stretchSpace(this));
    row->addWidget(m_reload);
    row->addWidget(m_backSpace);
    row->addWidget(m_back);
    row->addWidget(m_forwardSpace);
    row->addWidget(m_forward);
    row->addWidget(stretchSpace(this));
    connect(m_reload, &QToolButton::clicked, this, [this] { Q_EMIT actionRequested(WebViewAction::reload()); });
    connect(m_back, &QToolButton::clicked, this, [this] { Q_EMIT actionRequested(WebViewAction::goBack()); });
    connect(m_forward, &QToolButton::clicked, this, [this] { Q_EMIT actionRequested(WebViewAction::goForward()); });
    setState(WebViewState::empty());
}

void WebViewNavigationBar::setState(const WebViewState &state)
{
    m_spinnerSpace->setVisible(state.isLoading);
    m_spinner->setVisible(state.isLoading);
    m_backSpace->setVisible(state.canGoBack);
    m_back->setVisible(state.canGoBack);
    m_forwardSpace->setVisible(state.canGoForward);
    m_forward->setVisible(state.canGoForward);
}

void WebViewNavigationBar::paintEvent(QPaintEvent *)
{
    // The thin material: a translucent window fill.
    QPainter p(this);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.85f);
    p.fillRect(rect(), fill);
    // A faint line on the top edge sets the bar off from the page beneath it.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.08f);
    p.fillRect(QRect(0, 0, width(), 1), line);
}

class EmbeddedWebView::ProgressLine : public QWidget
{
public:
    explicit ProgressLine(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(1);
    }
    void setProgress(double value)
    {
        m_value = std::clamp(value, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor track = palette().color(QPalette::WindowText);
        track.setAlphaF(0.1f);
        p.fillRect(rect(), track);
        p.fillRect(QRectF(0, 0, width() * m_value, height()), Color::appThemeColor());
    }

private:
    double m_value = 0;
};

EmbeddedWebView::EmbeddedWebView(const QUrl &url, const WebSchemeHandlers &schemeHandlers, QWidget *parent)
    : QWidget(parent), m_url(url)
{
    m_web = new NativeWebView(WebViewConfig::defaults(), {}, false, schemeHandlers, this);
    m_line = new ProgressLine(this);
    m_bar = new WebViewNavigationBar(this);
    m_bar->hide();
    connect(m_bar, &WebViewNavigationBar::actionRequested, m_web, &NativeWebView::perform);
    // start() on a running timer begins its interval again, so the watchdog measures the time
    // since the last progress and not the length of the whole load. A slow page that keeps
    // advancing is left alone.
    connect(m_web, &NativeWebView::progressChanged, this, [this](double value) {
        m_line->setProgress(value);
        m_line->setVisible(value < 1.0);
        if (m_web->state().isLoading)
            m_watchdog.start();
    });
    connect(m_web, &NativeWebView::stateChanged, this, [this](const WebViewState &state) {
        updateBar(state);
        if (state.isLoading)
            m_watchdog.start();
        else
            m_watchdog.stop();
    });
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(loadTimeoutMs);
    // The state is asked again because the load may no longer be under way when the timer fires.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (m_web->state().isLoading)
            m_web->perform(WebViewAction::stop());
    });
}

// Answers relative to this view, so the result can be true before the view itself is on screen,
// where isVisible() would give false.
bool EmbeddedWebView::isProgressLineShown() const { return m_line->isVisibleTo(this); }

void EmbeddedWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_requested)
        return;
    m_requested = true;
    // The first load makes the page's engine side, several milliseconds, and a shown view would
    // draw its first picture in the same turn: the view loads hidden, in a turn of its own, and is
    // shown in another. Showing a child under the pointer asks the display server where the pointer
    // is, and the answer waits until the server has taken in the frames sent before.
    m_web->hide();
    // The job may run after the view is destroyed; the pointer is then null and nothing is loaded.
    auto load = [view = QPointer(this)] {
        if (!view)
            return;
        view->m_web->perform(WebViewAction::load(view->m_url));
        // Started here as well, so a load that never reports any progress is timed too.
        view->m_watchdog.start();
        inTurnOfItsOwn(view, [view] { view->m_web->show(); });
    };
    // Shown with its window: it loads once the window's first frame is out, behind the jobs that
    // frame lets go. The native window is watched: a window the view covers whole gets no paint
    // event of its own.
    QWindow *screenWindow = window()->windowHandle();
    // A window that is already exposed has no first frame to wait for, so the load takes the next
    // turn of its own.
    if (screenWindow && !screenWindow->isExposed())
        afterFirstPaint(screenWindow, load);
    else
        inTurnOfItsOwn(this, load);
}

void EmbeddedWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutOverlays();
}

// The page fills the whole view and the bar covers its bottom edge. With a height of 600 and a
// hint of 40, the bar starts at 560. Raising keeps both overlays above the page.
void EmbeddedWebView::layoutOverlays()
{
    m_web->setGeometry(rect());
    m_line->setGeometry(0, 0, width(), 1);
    const int barHeight = m_bar->sizeHint().height();
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_line->raise();
    m_bar->raise();
}

void EmbeddedWebView::updateBar(const WebViewState &state)
{
    // The bar takes its state before the layout runs, since showing or hiding controls can change
    // its size hint. Without history in either direction the whole bar is hidden, its spinner and
    // reload button included.
    m_bar->setState(state);
    m_bar->setVisible(state.canGoBack || state.canGoForward);
    layoutOverlays();
}

ExitEmbeddedWebView::ExitEmbeddedWebView(const QUrl &url, const WebSchemeHandlers &handers,
                                         std::function<void()> exitHandler, QWidget *parent)
    : QWidget(parent), m_exitHandler(std::move(exitHandler))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_embedded = new EmbeddedWebView(url, handers, this);
    column->addWidget(m_embedded, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(7, 7, 7, 7);
    row->addStretch(1);
    m_exit = new QPushButton(this);
    row->addWidget(m_exit);
    column->addLayout(row);
    // The handler is tested at the click; when one is set it replaces the dismissal, so closing
    // the sheet is then up to the handler.
    connect(m_exit, &QPushButton::clicked, this, [this] {
        if (m_exitHandler)
            m_exitHandler();
        else
            AppHUDGlobalKeys::shared().dismissSheet();
    });
    retranslateUi();
    onLanguageChanged(this, [this] { retranslateUi(); });
}

void ExitEmbeddedWebView::retranslateUi() { m_exit->setText(kitLocalized(QStringLiteral("退出"))); }

// The preferred size comes from the key window at each call, not from the page or the layout.
QSize ExitEmbeddedWebView::sizeHint() const { return keyWindowIdealSize().toSize(); }
