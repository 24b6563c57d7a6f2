#include "UIKit/NativeWebView.h"

#include "UIKit/WebEngineSetup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

Q_DECLARE_LOGGING_CATEGORY(lcWebView)

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A per-page user agent: the profile's one is shared by every page of the app.
class UserAgentInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    UserAgentInterceptor(QByteArray agent, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_agent(std::move(agent))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override { info.setHttpHeader("User-Agent", m_agent); }

private:
    QByteArray m_agent;
};

} // namespace

WebNavigationDecision decideWebNavigation(const QUrl &url, bool isMainFrame, const QStringList &restrictedPages,
                                          const WebSchemeHandlers &handlers)
{
    WebNavigationDecision decision;
    if (!url.isValid() || url.isEmpty())
        return decision;
    const QString host = url.host();
    if (!host.isEmpty()) {
        for (const QString &fragment : restrictedPages) {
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

class NativeWebView::Page : public QWebEnginePage
{
public:
    Page(NativeWebView *owner, QWebEngineProfile *profile) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Copies, since a handler may change or close the view.
        const QStringList restricted = m_owner->m_restrictedPages;
        const WebSchemeHandlers handlers = m_owner->m_schemeHandlers;
        QPointer<NativeWebView> owner(m_owner);
        const WebNavigationDecision decision = decideWebNavigation(url, isMainFrame, restricted, handlers);
        // The address may carry a token: only its scheme is logged.
        qCDebug(lcWebView).noquote() << "navigation" << url.scheme() << (isMainFrame ? "main frame" : "sub-frame")
                                     << (decision.accept ? "allowed" : "cancelled");
        if (decision.restricted && owner)
            owner->setLoading(false, std::nullopt, std::nullopt, std::nullopt);
        return decision.accept;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override
    {
        // Page scripts may print anything, tokens included: nothing of it goes to the log.
    }

private:
    NativeWebView *m_owner;
};

NativeWebView::NativeWebView(const WebViewConfig &config, const QStringList &restrictedPages, bool htmlInState,
                             const WebSchemeHandlers &schemeHandlers, QWidget *parent)
    : QWidget(parent),
      m_config(config),
      m_restrictedPages(restrictedPages),
      m_htmlInState(htmlInState),
      m_schemeHandlers(schemeHandlers)
{
    // The pages see the cookies the app holds before the first request goes out.
    QWebEngineProfile *profile = appWebProfile();
    copyAppCookiesToWebProfile();

    m_view = new QWebEngineView(this);
    m_page = new Page(this, profile);
    m_view->setPage(m_page);

    QWebEngineSettings *settings = m_page->settings();
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, m_config.javaScriptEnabled);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                           m_config.mediaTypesRequiringUserActionForPlayback != WebViewConfig::MediaTypes::none);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, m_config.isScrollEnabled);
    if (!m_config.isOpaque)
        m_page->setBackgroundColor(m_config.backgroundColor);
    if (m_config.customUserAgent)
        m_page->setUrlRequestInterceptor(new UserAgentInterceptor(m_config.customUserAgent->toUtf8(), m_page));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            setLoading(true, m_page->history()->canGoBack(), m_page->history()->canGoForward(), std::nullopt);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            setLoading(false, m_page->history()->canGoBack(), m_page->history()->canGoForward(), std::nullopt);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // Also failures before anything was shown: the spinner must not run for ever.
            setLoading(false, m_page->history()->canGoBack(), m_page->history()->canGoForward(),
                       info.errorString().isEmpty() ? tr("The page could not be loaded.") : info.errorString());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            setLoading(false, m_page->history()->canGoBack(), m_page->history()->canGoForward(), std::nullopt);
            break;
        }
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this] { setLoading(false, std::nullopt, std::nullopt, std::nullopt); });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int percent) {
        m_progress = std::clamp(percent, 0, 100) / 100.0;
        qCDebug(lcWebView).noquote() << QStringLiteral("网页进度:%1").arg(m_progress);
        Q_EMIT progressChanged(m_progress);
    });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        m_state.pageTitle = title;
        publish();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        m_state.pageURL = url.toString();
        refreshHistory();
    });
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF &position) {
        const ScrollDirection direction = position.y() < m_lastScrollY ? ScrollDirection::up : ScrollDirection::down;
        m_lastScrollY = position.y();
        Q_EMIT scrolled(direction, position);
    });
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        // Never a second window: load it here. The request does not say which frame asked, so
        // only plain web addresses are taken, and they then pass the navigation rules as usual.
        const QUrl url = request.requestedUrl();
        if (isWebScheme(url.scheme().toLower()))
            m_page->load(url);
    });
}

NativeWebView::~NativeWebView()
{
    // The page goes before the view that shows it.
    m_view->setPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

QWebEnginePage *NativeWebView::page() const { return m_page; }

void NativeWebView::perform(const WebViewAction &action)
{
    switch (action.kind) {
    case WebViewAction::Kind::idle:
        return;
    case WebViewAction::Kind::load:
        m_page->load(action.request);
        return;
    case WebViewAction::Kind::loadHTML:
        m_page->setHtml(action.text);
        return;
    case WebViewAction::Kind::evaluateJS: {
        const auto completion = action.completion;
        m_page->runJavaScript(action.text, [completion](const QVariant &result) {
            if (completion)
                completion(result, std::nullopt);
        });
        return;
    }
    case WebViewAction::Kind::reload:
        m_page->triggerAction(QWebEnginePage::Reload);
        return;
    // The history directly: the page's Back and Forward actions are enabled a moment late.
    case WebViewAction::Kind::goBack:
        m_page->history()->back();
        return;
    case WebViewAction::Kind::goForward:
        m_page->history()->forward();
        return;
    }
}

void NativeWebView::setLoading(bool isLoading, std::optional<bool> canGoBack, std::optional<bool> canGoForward,
                               std::optional<QString> error)
{
    m_state.isLoading = isLoading;
    if (canGoBack)
        m_state.canGoBack = *canGoBack;
    if (canGoForward)
        m_state.canGoForward = *canGoForward;
    if (error)
        m_state.error = error; // kept until a later failure replaces it
    if (!m_page->title().isEmpty())
        m_state.pageTitle = m_page->title();
    if (!m_page->url().isEmpty())
        m_state.pageURL = m_page->url().toString();
    publish();
    if (m_htmlInState) {
        QPointer<NativeWebView> self(this);
        m_page->toHtml([self](const QString &html) {
            if (!self)
                return;
            self->m_state.pageHTML = html;
            self->publish();
        });
    }
}

void NativeWebView::refreshHistory()
{
    m_state.canGoBack = m_page->history()->canGoBack();
    m_state.canGoForward = m_page->history()->canGoForward();
    publish();
}

void NativeWebView::publish()
{
    if (m_state == m_published)
        return;
    m_published = m_state;
    Q_EMIT stateChanged(m_state);
}
