/*
 * Puts the login and profile pages into the shared sheet. The public functions all come down to
 * showPage(), which checks the address and hands the sheet's owner a function that builds the page
 * when called. That page is normally made by makeAccountWebPage(), which ties the web view to the
 * URL handler.
 */
#include "AppAccountLogin/LoginSheets.h"

#include "AppAccountLogin/AccountLog.h"
#include "AppAccountLogin/URLHandler.h"
#include "UIKit/EmbeddedWebView.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "signin/Config.h"

#include <QPointer>

#include <memory>

namespace {

AccountPageFactory &pageFactory()
{
    static AccountPageFactory factory;
    return factory;
}

void showPage(bool show, const QString &address, AppHUDGlobalKeys &keys)
{
    // A text such as "login/page" parses as a valid relative URL, hence the separate test for a
    // scheme below.
    const QUrl url(address, QUrl::StrictMode);
    if (!show) {
        keys.setShowSheetModel(std::make_shared<ShowSheetModel>(false));
        return;
    }
    if (!url.isValid() || url.scheme().isEmpty()) {
        qCWarning(lcAccount) << "The page address is not usable; no sheet is shown";
        return;
    }
    // The function may be called after `keys` is gone, so it holds a guarded pointer and
    // dismissing then does nothing.
    const auto content = std::make_shared<ShowSheetModelContent>([url, sheets = QPointer(&keys)]() -> QWidget * {
        const auto dismiss = [sheets] {
            if (sheets)
                sheets->dismissSheet();
        };
        const QStringList schemes = AppEnviroment::AvaliableSchemes();
        // Looked up when the page is built, not when the sheet is asked for; an empty factory
        // means the real page.
        if (const AccountPageFactory &factory = pageFactory())
            return factory(url, schemes, dismiss);
        return makeAccountWebPage(url, schemes, dismiss);
    });
    keys.setShowSheetModel(std::make_shared<ShowSheetModel>(true, content));
}

} // namespace

QString loginPageURL()
{
    return Config::loginURL();
}

QString profilePageURL()
{
    return Config::profileURL();
}

void showLogin(bool show)
{
    showLogin(show, AppHUDGlobalKeys::shared());
}

void showLogin(bool show, AppHUDGlobalKeys &keys)
{
    showPage(show, loginPageURL(), keys);
}

void showProfile(bool show)
{
    showProfile(show, AppHUDGlobalKeys::shared());
}

void showProfile(bool show, AppHUDGlobalKeys &keys)
{
    showPage(show, profilePageURL(), keys);
}

QWidget *makeAccountWebPage(const QUrl &url, const QStringList &schemes, std::function<void()> exit,
                            QWidget *parent)
{
    // The handlers are made before the view, and ask it for its page when a link comes.
    auto view = std::make_shared<QPointer<ExitEmbeddedWebView>>();
    // Asks for the current address at each call, so it follows the page as it navigates. Before
    // the view is set, or once it is deleted, the answer is an empty URL.
    const WebSchemeHandlers handlers = URLHandler::shared().schemeHandlers(schemes, [view]() -> QUrl {
        if (!*view)
            return {};
        return (*view)->embeddedView()->webView()->url();
    });
    auto *page = new ExitEmbeddedWebView(url, handlers, std::move(exit), parent);
    *view = page;
    return page;
}

void setAccountPageFactoryForTesting(AccountPageFactory factory)
{
    pageFactory() = std::move(factory);
}
