#pragma once

class AccountHooks;

// Plugs the account module into the window, before the window is built (main() calls it): the
// login page of the sheet that covers the window while nobody is signed in (the service's page,
// whose links of every accepted scheme, "https" too, go to the URL handler), the login sheet for
// showLogin, the URL handler for the URLs the desktop hands the app, and the account banner.
void installAccountLogin(AccountHooks &hooks);
void installAccountLogin();
