/*
 * Builds the tagged commands a web view carries out, compares them, and hands out one shared empty
 * state and one shared default configuration. A factory fills just the fields its kind needs and
 * leaves the rest at their defaults.
 */
#include "UIKit/WebViewTypes.h"

WebViewAction WebViewAction::load(const WebRequest &request)
{
    WebViewAction a;
    a.kind = Kind::load;
    a.request = request;
    return a;
}

WebViewAction WebViewAction::load(const QUrl &url)
{
    WebRequest request;
    request.url = url;
    return load(request);
}

WebViewAction WebViewAction::loadHTML(const QString &html)
{
    WebViewAction a;
    a.kind = Kind::loadHTML;
    a.text = html;
    return a;
}

WebViewAction WebViewAction::evaluateJS(const QString &script, ScriptCompletion completion)
{
    WebViewAction a;
    a.kind = Kind::evaluateJS;
    a.text = script;
    a.completion = std::move(completion);
    return a;
}

// Written out because std::function has no equality that a defaulted comparison could use.
bool operator==(const WebViewAction &a, const WebViewAction &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case WebViewAction::Kind::load:
        return a.request == b.request;
    case WebViewAction::Kind::loadHTML:
    case WebViewAction::Kind::evaluateJS:
        return a.text == b.text;
    default:
        return true;
    }
}

const WebViewState &WebViewState::empty()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const WebViewState state;
    return state;
}

const WebViewConfig &WebViewConfig::defaults()
{
    static const WebViewConfig config;
    return config;
}

std::optional<ScrollDirection> scrollDirectionFromRaw(int raw)
{
    switch (raw) {
    case 0:
        return ScrollDirection::up;
    case 1:
        return ScrollDirection::down;
    // A raw 2 or -1 gives no value.
    default:
        return std::nullopt;
    }
}
