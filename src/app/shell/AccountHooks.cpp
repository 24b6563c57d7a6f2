/*
 * Keeps replaceable actions for sign-in, incoming URLs and the banner, each with a fallback that
 * runs while none is installed. Setters store a callable or list, and the matching method consults
 * it on each call. The fallback login pages are web views whose accepted schemes lead back to
 * handleURL(), so sign-in links and other URLs share one handler.
 */
#include "app/shell/AccountHooks.h"

#include "UIKit/EmbeddedWebView.h"
#include "app/shell/ShellLog.h"
#include "app/shell/UserBannerPlaceholder.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include <QApplication>

namespace {

// Every accepted scheme goes to the window's URL handler.
WebSchemeHandlers schemeHandlers(const QStringList &schemes)
{
    WebSchemeHandlers handlers;
    for (const QString &scheme : schemes)
        handlers.insert(scheme, [schemes](const QUrl &url) {
            // The hooks are looked up when a link arrives, so a handler installed after the page
            // was made still gets it. Full encoding keeps the percent escapes in the text passed
            // on.
            return AccountHooks::shared().handleURL(url.toString(QUrl::FullyEncoded), schemes);
        });
    return handlers;
}

QUrl loginPageURL()
{
    // Strict mode makes a malformed address an invalid URL instead of silently correcting it.
    return QUrl(Config::loginURL(), QUrl::StrictMode);
}

} // namespace

AccountHooks &AccountHooks::shared()
{
    static AccountHooks *hooks = new AccountHooks; // lives until the process ends
    return *hooks;
}

AccountHooks::AccountHooks(QObject *parent) : QObject(parent) { }

void AccountHooks::setLoginPageBuilder(LoginPageBuilder builder)
{
    m_loginPage = std::move(builder);
}

QWidget *AccountHooks::createLoginPage(QWidget *parent) const
{
    if (m_loginPage)
        return m_loginPage(parent);
    // The sheet cannot be put away, so its exit button leaves the application.
    return new ExitEmbeddedWebView(loginPageURL(), schemeHandlers(acceptedSchemes()), [] { QApplication::quit(); },
                                   parent);
}

void AccountHooks::setShowLogin(ShowLogin action)
{
    m_showLogin = std::move(action);
}

void AccountHooks::showLogin(bool show) const
{
    // An installed action takes over both showing and hiding; the sheet code below is then not
    // reached.
    if (m_showLogin) {
        m_showLogin(show);
        return;
    }
    if (!show) {
        AppHUDGlobalKeys::shared().resetSheet();
        return;
    }
    // Schemes and page builder are copied into the closure, so later calls to the setters do not
    // alter a sheet already requested.
    const QStringList schemes = acceptedSchemes();
    AppHUDGlobalKeys::shared().presentSheet([schemes, page = m_loginPage]() -> QWidget * {
        // No exit action is passed here, unlike in createLoginPage(), where it quits the
        // application.
        return page ? page(nullptr) : new ExitEmbeddedWebView(loginPageURL(), schemeHandlers(schemes));
    });
}

void AccountHooks::setURLHandler(URLHandler handler)
{
    m_urlHandler = std::move(handler);
}

bool AccountHooks::handleURL(const QString &text, const QStringList &schemes) const
{
    // The installed handler gets the full text and its answer is returned unchanged. Without one
    // the URL is only logged and the result is false.
    if (m_urlHandler)
        return m_urlHandler(text, schemes);
    // The query and the path can carry a token: never more than these two.
    const QUrl url(text, QUrl::StrictMode);
    qCInfo(lcShell).noquote() << "URL received:" << url.scheme() << url.host();
    return false;
}

void AccountHooks::setAcceptedSchemes(QStringList schemes)
{
    m_acceptedSchemes = std::move(schemes);
}

QStringList AccountHooks::acceptedSchemes() const
{
    // An empty list means not set, so passing one to setAcceptedSchemes() brings back the
    // environment's schemes plus https.
    if (!m_acceptedSchemes.isEmpty())
        return m_acceptedSchemes;
    return AppEnviroment::AvaliableSchemes() << QStringLiteral("https");
}

void AccountHooks::setBannerBuilder(BannerBuilder builder)
{
    m_banner = std::move(builder);
}

QWidget *AccountHooks::createBanner(QWidget *parent) const
{
    return m_banner ? m_banner(parent) : new UserBannerPlaceholder(parent);
}
