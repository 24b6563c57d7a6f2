#pragma once

#include <QList>
#include <QMutex>
#include <QNetworkCookie>
#include <QObject>

// The app's own cookie store (the sign-in cookie "hanko" lives here). Kept in memory only:
// web cookies are never written to disk; "hanko" is set again from the keychain at each refresh.
// The web views mirror it into their profile's cookie store through the signals.
// Safe to use from any thread; signals are emitted on the calling thread.
class AppCookieStore : public QObject
{
    Q_OBJECT
public:
    static AppCookieStore &shared();

    // Adds the cookie, replacing one with the same name, domain and path.
    void insertCookie(const QNetworkCookie &cookie);
    bool deleteCookie(const QNetworkCookie &cookie);
    // Removes every cookie with this name (any domain and path); returns how many went.
    int deleteCookies(const QByteArray &name);
    void clear();

    // The cookies that have not expired.
    QList<QNetworkCookie> cookies() const;

Q_SIGNALS:
    void cookieInserted(const QNetworkCookie &cookie);
    void cookieRemoved(const QNetworkCookie &cookie);
    void cleared();

private:
    AppCookieStore() = default;

    mutable QMutex m_mutex;
    QList<QNetworkCookie> m_cookies;
};
