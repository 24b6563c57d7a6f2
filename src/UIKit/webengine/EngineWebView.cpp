/*
 * Runs one web page inside a widget and mirrors its condition to a host. Commands come in through
 * perform() and go straight to the page; the page's signals, connected in the constructor, update
 * m_state. publish() then passes the state on when it differs from what the host last got.
 * Navigations take another path: the page asks the host synchronously and obeys the answer. Script
 * results and page HTML arrive later through callbacks, so these hold copies or guarded pointers.
 */
#include "UIKit/webengine/EngineWebView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A per-page user agent: the profile's one is shared by every page of the app.
class UserAgentInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    // The parent owns the interceptor; the constructor below passes the page, so the two go
    // together.
    UserAgentInterceptor(QByteArray agent, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), m_agent(std::move(agent))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override { info.setHttpHeader("User-Agent", m_agent); }

private:
    QByteArray m_agent;
};

// The engine's request type knows just GET and POST. "post" in any letter case selects POST, and
// any other method stays at the default GET.
QWebEngineHttpRequest engineRequest(const WebRequest &request)
{
    QWebEngineHttpRequest out(request.url);
    if (request.method.compare("POST", Qt::CaseInsensitive) == 0)
        out.setMethod(QWebEngineHttpRequest::Post);
    for (const auto &[name, value] : request.headers)
        out.setHeader(name, value);
    out.setPostData(request.body);
    return out;
}

} // namespace

class EngineWebView::Page : public QWebEnginePage
{
public:
    Page(EngineWebView *owner, QWebEngineProfile *profile) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    // Runs before the navigation starts, and the returned value lets it go on or drops it. After
    // the host's answer only the local decision and the guarded pointer are used, because the page
    // is gone too if the view was closed.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        QPointer<EngineWebView> owner(m_owner); // a handler may close the view
        const WebNavigationDecision decision = m_owner->m_host->decideNavigation(url, isMainFrame);
        // No load will follow to end the loading state, so it is ended here. The three empty
        // values leave the history flags and the last error as they were.
        if (decision.restricted && owner)
            owner->setLoading(false, std::nullopt, std::nullopt, std::nullopt);
        return decision.accept;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override
    {
        // Page scripts may print anything, tokens included: nothing of it goes to the log.
    }

private:
    EngineWebView *m_owner;
};

// The page must exist before its settings, interceptor and signals can be reached. m_state and
// m_published start out equal, so the host hears nothing until a signal really changes something.
EngineWebView::EngineWebView(QWebEngineProfile *profile, const WebViewConfig &config, bool htmlInState,
                             WebViewHost *host, QWidget *parent)
    : QWidget(parent), m_host(host), m_htmlInState(htmlInState)
{
    m_view = new QWebEngineView(this);
    m_page = new Page(this, profile);
    m_view->setPage(m_page);

    QWebEngineSettings *settings = m_page->settings();
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, config.javaScriptEnabled);
    // The engine has a single switch for all media, so audio, video and all each turn it on and
    // just none leaves playback free.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                           config.mediaTypesRequiringUserActionForPlayback != WebViewConfig::MediaTypes::none);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, config.isScrollEnabled);
    // An opaque view keeps the engine's own background; the configured colour, transparent by
    // default, counts only for a view that is not opaque.
    if (!config.isOpaque)
        m_page->setBackgroundColor(config.backgroundColor);
    if (config.customUserAgent)
        m_page->setUrlRequestInterceptor(new UserAgentInterceptor(config.customUserAgent->toUtf8(), m_page));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The history flags are read afresh at every status and passed along, so one publish carries
    // both them and the loading flag. A stopped load counts as finished, not as an error.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        const bool back = m_page->history()->canGoBack();
        const bool forward = m_page->history()->canGoForward();
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            setLoading(true, back, forward, std::nullopt);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            setLoading(false, back, forward, std::nullopt);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // Also failures before anything was shown: the spinner must not run for ever.
            setLoading(false, back, forward,
                       info.errorString().isEmpty() ? QCoreApplication::translate("NativeWebView", "The page could not be loaded.") : info.errorString());
            break;
        }
    });
    // A dead render process may send no final loading status, so loading is ended here. The
    // history flags keep their last values.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this] { setLoading(false, std::nullopt, std::nullopt, std::nullopt); });
    // The host gets a fraction: 45 becomes 0.45, and the clamp keeps the result within 0 to 1.
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { m_host->webProgressChanged(std::clamp(percent, 0, 100) / 100.0); });
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        m_state.pageTitle = title;
        publish();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        // Not published here: refreshHistory() does it, so the new address and the matching
        // history flags reach the host together.
        m_state.pageURL = url.toString();
        refreshHistory();
    });
    connect(m_page, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF &position) {
        // Going from 120 to 80 is up. An unchanged y, as in a purely sideways scroll, counts as
        // down. The comparison needs the old value, so m_lastScrollY is replaced afterwards.
        const ScrollDirection direction = position.y() < m_lastScrollY ? ScrollDirection::up : ScrollDirection::down;
        m_lastScrollY = position.y();
        m_host->webScrolled(direction, position);
    });
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        // Never a second window: load it here. The request does not say which frame asked, so
        // only plain web addresses are taken, and they then pass the navigation rules as usual.
        const QUrl url = request.requestedUrl();
        if (isWebScheme(url.scheme().toLower()))
            m_page->load(url);
    });
}

// Done in the body, while the members are still alive: QWidget would delete its children only
// after them, and the page calls back into this object.
EngineWebView::~EngineWebView()
{
    // The page goes before the view that shows it.
    m_view->setPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

QUrl EngineWebView::url() const { return m_page->url(); }
QWebEnginePage *EngineWebView::page() const { return m_page; }
QWidget *EngineWebView::engineView() const { return m_view; }

void EngineWebView::perform(const WebViewAction &action)
{
    switch (action.kind) {
    case WebViewAction::Kind::idle:
        return;
    case WebViewAction::Kind::load:
        m_page->load(engineRequest(action.request));
        return;
    case WebViewAction::Kind::loadHTML:
        m_page->setHtml(action.text);
        return;
    case WebViewAction::Kind::evaluateJS: {
        // Copied because the result arrives after perform() has returned, when the caller's action
        // may no longer exist.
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
    case WebViewAction::Kind::stop:
        m_page->triggerAction(QWebEnginePage::Stop);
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

// Changes the loading flag and whatever else is given; an empty optional means "leave as it is",
// not "clear". The title and address are also taken from the page, but an empty one does not wipe
// out the last known text.
void EngineWebView::setLoading(bool isLoading, std::optional<bool> canGoBack, std::optional<bool> canGoForward,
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
    // The HTML comes asynchronously, so the host may be told twice: first of the loading change,
    // then of the text if it differs. The view can be destroyed in between, hence the guarded
    // pointer.
    if (m_htmlInState) {
        QPointer<EngineWebView> self(this);
        m_page->toHtml([self](const QString &html) {
            if (!self)
                return;
            self->m_state.pageHTML = html;
            self->publish();
        });
    }
}

void EngineWebView::refreshHistory()
{
    m_state.canGoBack = m_page->history()->canGoBack();
    m_state.canGoForward = m_page->history()->canGoForward();
    publish();
}

// Signals often repeat what is known, so an equal state is dropped. m_published is set before the
// host is called: if the host causes another publish() with nothing changed, that call returns at
// once instead of recursing.
void EngineWebView::publish()
{
    if (m_state == m_published)
        return;
    m_published = m_state;
    m_host->webStateChanged(m_state);
}
