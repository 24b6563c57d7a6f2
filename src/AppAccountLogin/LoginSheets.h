#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class AppHUDGlobalKeys;
class QWidget;

// The login and profile pages of the service in the window's one shared sheet. Their links of the
// app's schemes go to the URL handler; their "https" links load as usual. The exit button
// dismisses the sheet. GUI thread.

// The configured addresses, unchanged.
QString loginPageURL();
QString profilePageURL();

// Presents the page's sheet (replacing any sheet up), or, with false, hides the shared sheet
// whatever it shows. An address that is no URL presents nothing.
void showLogin(bool show);
void showLogin(bool show, AppHUDGlobalKeys &keys);
void showProfile(bool show);
void showProfile(bool show, AppHUDGlobalKeys &keys);

// A page of the login site with an exit button: its links of `schemes` go to the URL handler,
// only from its main frame and only while it shows a page of the login host.
QWidget *makeAccountWebPage(const QUrl &url, const QStringList &schemes, std::function<void()> exit,
                            QWidget *parent = nullptr);

// Tests put a page of their own in the sheets (the address and schemes it was built with).
using AccountPageFactory = std::function<QWidget *(const QUrl &url, const QStringList &schemes,
                                                   std::function<void()> exit)>;
void setAccountPageFactoryForTesting(AccountPageFactory factory);
