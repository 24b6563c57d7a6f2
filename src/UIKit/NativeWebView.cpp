/*
 * Shows web pages by passing work to a backend view made by the web engine, and rules on where
 * those pages may navigate. Actions and address queries go down to the backend; state, progress,
 * scrolling and navigation questions come back through the private host interface, and the reports
 * go out again as signals. The navigation rules sit in a free function that needs no widget. With
 * no engine the backend stays null, and calls meant for it do nothing or return empty results.
 */
#include "UIKit/NativeWebView.h"

#include "UIKit/WebEngineSetup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// Starts from the default decision and returns it untouched where no rule applies. The restricted
// check comes before the handler lookup and the frame test, so it binds sub-frames too, and a
// handler is not asked about a restricted host.
WebNavigationDecision decideWebNavigation(const QUrl &url, bool isMainFrame, const QStringList &restrictedPages,
                                          const WebSchemeHandlers &handlers)
{
    WebNavigationDecision decision;
    if (!url.isValid() || url.isEmpty())
        return decision;
    const QString host = url.host();
    if (!host.isEmpty()) {
        for (const QString &fragment : restrictedPages) {
            // Any string contains the empty one, so an empty fragment would cancel every URL that
            // has a host.
            if (!fragment.isEmpty() && host.contains(fragment)) {
                decision.accept = false;
                decision.restricted = true;
                return decision;
            }
        }
    }
    const QString scheme = url.scheme();
    if (scheme.isEmpty() || handlers.isEmpty())
        return decision;
    const auto handler = handlers.constFind(scheme);
    // A scheme may be registered with an empty function, and calling that would throw.
    if (handler == handlers.constEnd() || !*handler)
        return decision;
    if (!isMainFrame) {
        // A frame inside the page (possibly another site's) must not deliver callbacks.
        decision.accept = isWebScheme(scheme.toLower());
        return decision;
    }
    decision.handlerCalled = true;
    decision.accept = !(*handler)(url);
    return decision;
}

// The error for a missing engine goes into the state without a signal, since nothing can be
// connected yet: the owner reads state() after construction.
NativeWebView::NativeWebView(const WebViewConfig &config, const QStringList &restrictedPages, bool htmlInState,
                             const WebSchemeHandlers &schemeHandlers, QWidget *parent)
    : QWidget(parent), m_restrictedPages(restrictedPages), m_schemeHandlers(schemeHandlers)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    WebEngineBackend *engine = webEngine();
    if (!engine) {
        m_state.error = QCoreApplication::translate("NativeWebView", "Web pages cannot be shown: the web engine is missing.");
        return;
    }
    // The pages see the cookies the app holds before the first request goes out.
    copyAppCookiesToWebProfile();
    m_backend.reset(engine->createView(config, htmlInState, this, this));
    layout->addWidget(m_backend->widget());
}

NativeWebView::~NativeWebView() = default;

QUrl NativeWebView::url() const { return m_backend ? m_backend->url() : QUrl(); }
QWebEnginePage *NativeWebView::page() const { return m_backend ? m_backend->page() : nullptr; }
QWidget *NativeWebView::engineView() const { return m_backend ? m_backend->engineView() : nullptr; }

void NativeWebView::perform(const WebViewAction &action)
{
    if (m_backend)
        m_backend->perform(action);
}

// Once the handler has run, only locals and arguments are used; keep member access out of the
// lines after the call.
WebNavigationDecision NativeWebView::decideNavigation(const QUrl &url, bool isMainFrame)
{
    // Copies, since a handler may change or close the view.
    const QStringList restricted = m_restrictedPages;
    const WebSchemeHandlers handlers = m_schemeHandlers;
    const WebNavigationDecision decision = decideWebNavigation(url, isMainFrame, restricted, handlers);
    // The address may carry a token: only its scheme is logged.
    qCDebug(lcWebView).noquote() << "navigation" << url.scheme() << (isMainFrame ? "main frame" : "sub-frame")
                                 << (decision.accept ? "allowed" : "cancelled");
    return decision;
}

// Stored before the signal, so a slot that calls state() reads the new value.
void NativeWebView::webStateChanged(const WebViewState &state)
{
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

void NativeWebView::webProgressChanged(double progress)
{
    m_progress = progress;
    qCDebug(lcWebView).noquote() << QStringLiteral("网页进度:%1").arg(m_progress);
    Q_EMIT progressChanged(m_progress);
}

void NativeWebView::webScrolled(ScrollDirection direction, QPointF position) { Q_EMIT scrolled(direction, position); }
