#pragma once

#include <QString>

// Addresses of the login web service, written once at launch (see writeLaunchValues()).
class Config
{
public:
    Config() = delete;

    // Bare host name of the login web service: the domain of the "hanko" cookie.
    static QString cookieHost();
    static void setCookieHost(const QString &value);
    // The login page: the login service's origin, no path.
    static QString loginURL();
    static void setLoginURL(const QString &value);
    // loginURL() followed by "/profile".
    static QString profileURL();
    static void setProfileURL(const QString &value);
};
