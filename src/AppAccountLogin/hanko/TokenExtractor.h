#pragma once

#include "AppAccountLogin/hanko/HankoError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Takes the session token from the headers of the reply that finishes a passcode login: the
// "X-Auth-Token" header when there is one (even empty), else the value of the "hanko" cookie.
// Made for one extraction over one reply's headers, which it only reads.
class TokenExtractor
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // xAuthEnabled is what the client always passes; the rule does not depend on it.
    TokenExtractor(const Headers &httpResponse, bool xAuthEnabled = true);

    // The token, or noJwt.
    HankoResult<QString> extract() const;

    // The cookie as the service writes it. Not anchored, so a longer name ending in "hanko" also
    // matches; the greedy group runs to the last "; Path=/; HttpOnly" of the line.
    static constexpr const char *cookiePattern = "hanko=(.*); Path=/; HttpOnly";

private:
    const Headers &m_httpResponse;
    bool m_xAuthEnabled;
};
