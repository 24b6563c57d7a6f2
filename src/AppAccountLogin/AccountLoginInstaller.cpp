/*
 * Fills the window's account hooks with this module's functions: accepted schemes, login page,
 * login sheet, URL handling and banner. The installed lambdas capture nothing and look up the
 * shared URL handler when they run, so they depend on no object created here. Work for the account
 * panel is put off until after the first paint.
 */
#include "AppAccountLogin/AccountLoginInstaller.h"

#include "AppAccountLogin/AccountPanel.h"
#include "AppAccountLogin/UserBanner.h"
#include "AppAccountLogin/LoginSheets.h"
#include "AppAccountLogin/URLHandler.h"
#include "AppBasic/AfterFirstPaint.h"
#include "app/shell/AccountHooks.h"
#include "app/shell/AppLogo.h"

#include <QApplication>
#include <QDialog>

void installAccountLogin(AccountHooks &hooks)
{
    URLHandler &handler = URLHandler::shared();
    // The schemes are read once, at installation, whereas the login page asks the handler again
    // each time it is built.
    hooks.setAcceptedSchemes(handler.acceptedSchemes());
    hooks.setLoginPageBuilder([](QWidget *parent) {
        // The sheet cannot be put away, so its exit button leaves the application.
        return makeAccountWebPage(QUrl(loginPageURL(), QUrl::StrictMode), URLHandler::shared().acceptedSchemes(),
                                  [] { QApplication::quit(); }, parent);
    });
    hooks.setShowLogin([](bool show) { showLogin(show); });
    hooks.setURLHandler([](const QString &text, const QStringList &schemes) {
        return URLHandler::shared().handleURL(text, schemes, URLHandler::Source::desktop);
    });
    // Once the first frame is out, whichever window it was.
    afterFirstPaint(qApp, [] { AccountPanel::prepareAhead(); });
    hooks.setBannerBuilder([](QWidget *parent) { return new UserBanner(appMainLogo(), QStringLiteral("剩余额度"), parent); });
}

void installAccountLogin()
{
    installAccountLogin(AccountHooks::shared());
}
