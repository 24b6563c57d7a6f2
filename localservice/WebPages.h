#pragma once

#include "HttpTypes.h"
#include "ServiceOptions.h"
#include "ServiceState.h"

#include <optional>

// The login site's pages: sign-in (finishing on drovane://login?token=…&user=…), the profile,
// invitation links ("/?code="), the help page and the policy pages. Plain HTML, no scripts.
class WebPages {
public:
    WebPages(ServiceState* state, const ServiceOptions* options);

    // The page for that path; nothing when the path is not one of the site's pages.
    std::optional<HttpReply> handle(const HttpExchange& exchange);

    // The app-side callback that signs the user in.
    static QByteArray loginCallback(const QString& token, const AuthUser& user, const QString& inviterId);
    // Fields of an application/x-www-form-urlencoded body ("+" is a space there).
    static QHash<QString, QString> parseForm(const QByteArray& body);

private:
    HttpReply loginPage(const HttpExchange& exchange, const QString& message = {}, int status = 200);
    HttpReply loginSubmit(const HttpExchange& exchange);
    HttpReply profilePage(const HttpExchange& exchange);
    HttpReply logoutSubmit();
    HttpReply helpPage();
    HttpReply policyPage(bool privacy);
    HttpReply codePicture();
    // The signed-in user of a page request: the "hanko" cookie, else a bearer token.
    const AuthUser* visitor(const HttpExchange& exchange);

    ServiceState* m_state;
    const ServiceOptions* m_options;
    QByteArray m_codePicture;
};
