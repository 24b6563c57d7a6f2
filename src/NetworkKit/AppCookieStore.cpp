/*
 * Keeps cookies in one mutex-guarded list and announces changes by signal. Signals are emitted
 * after the lock is released, because the mutex is not recursive and a directly connected slot
 * that calls back into the store would deadlock. Expired cookies are filtered out on reading but
 * stay in the list.
 */
#include "NetworkKit/AppCookieStore.h"

#include <QDateTime>

AppCookieStore &AppCookieStore::shared()
{
    static AppCookieStore *instance = new AppCookieStore; // lives as long as the process
    return *instance;
}

void AppCookieStore::insertCookie(const QNetworkCookie &cookie)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(cookie); });
        m_cookies.append(cookie);
    }
    Q_EMIT cookieInserted(cookie);
}

bool AppCookieStore::deleteCookie(const QNetworkCookie &cookie)
{
    qsizetype removed = 0;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(cookie); });
    }
    // Silent when nothing matched. The signal carries the caller's cookie, whose value may differ
    // from the stored one.
    if (removed)
        Q_EMIT cookieRemoved(cookie);
    return removed > 0;
}

int AppCookieStore::deleteCookies(const QByteArray &name)
{
    // Copied before removal, so each can be announced after unlocking.
    QList<QNetworkCookie> gone;
    {
        QMutexLocker lock(&m_mutex);
        for (const QNetworkCookie &c : std::as_const(m_cookies)) {
            if (c.name() == name)
                gone.append(c);
        }
        m_cookies.removeIf([&](const QNetworkCookie &c) { return c.name() == name; });
    }
    for (const QNetworkCookie &c : std::as_const(gone))
        Q_EMIT cookieRemoved(c);
    return int(gone.size());
}

void AppCookieStore::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_cookies.clear();
    }
    Q_EMIT cleared();
}

QList<QNetworkCookie> AppCookieStore::cookies() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMutexLocker lock(&m_mutex);
    QList<QNetworkCookie> live;
    for (const QNetworkCookie &c : m_cookies) {
        // Session cookies have no expiration date to compare.
        if (c.isSessionCookie() || c.expirationDate() > now)
            live.append(c);
    }
    return live;
}
