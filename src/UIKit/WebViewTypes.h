#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

// What a web view loads: the address and, when needed, the method, extra headers and a body.
struct WebRequest
{
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    friend bool operator==(const WebRequest &, const WebRequest &) = default;
};

// A command for a web view. Two actions are equal when they are the same case with the same
// request, HTML text or script (whatever the completions).
struct WebViewAction
{
    enum class Kind { load, loadHTML, evaluateJS, idle, reload, goBack, goForward, stop };
    // The script's result, or the engine's error text. The engine cannot tell a script that threw
    // from one that returned nothing: both arrive as an invalid result without error.
    using ScriptCompletion = std::function<void(const QVariant &result, const std::optional<QString> &error)>;

    Kind kind = Kind::idle;
    WebRequest request;
    QString text; // the HTML of loadHTML, the script of evaluateJS
    ScriptCompletion completion;

    static WebViewAction load(const WebRequest &request);
    static WebViewAction load(const QUrl &url);
    static WebViewAction loadHTML(const QString &html);
    static WebViewAction evaluateJS(const QString &script, ScriptCompletion completion);
    static WebViewAction idle() { return of(Kind::idle); }
    static WebViewAction reload() { return of(Kind::reload); }
    static WebViewAction goBack() { return of(Kind::goBack); }
    static WebViewAction goForward() { return of(Kind::goForward); }
    static WebViewAction stop() { return of(Kind::stop); }
    static WebViewAction of(Kind kind)
    {
        WebViewAction a;
        a.kind = kind;
        return a;
    }

    friend bool operator==(const WebViewAction &a, const WebViewAction &b);
};

// What a web view knows of its page. Errors compare by their texts.
struct WebViewState
{
    bool isLoading = false;
    std::optional<QString> pageURL;
    std::optional<QString> pageTitle;
    std::optional<QString> pageHTML;
    std::optional<QString> error; // the description of the last failed navigation
    bool canGoBack = false;
    bool canGoForward = false;

    static const WebViewState &empty();
    friend bool operator==(const WebViewState &, const WebViewState &) = default;
};

// How a web view is set up. Scripts, media without a gesture, scroll bars, the background and the
// user agent are applied; the swipe gesture has no desktop counterpart.
struct WebViewConfig
{
    enum class MediaTypes { none = 0, audio = 1, video = 2, all = 3 };

    bool javaScriptEnabled = true;
    bool allowsBackForwardNavigationGestures = true;
    bool allowsInlineMediaPlayback = true;
    MediaTypes mediaTypesRequiringUserActionForPlayback = MediaTypes::none;
    bool isScrollEnabled = true;
    bool isOpaque = true;
    QColor backgroundColor = Qt::transparent;
    std::optional<QString> customUserAgent;

    static const WebViewConfig &defaults();
};

enum class ScrollDirection { up = 0, down = 1 };
std::optional<ScrollDirection> scrollDirectionFromRaw(int raw);
