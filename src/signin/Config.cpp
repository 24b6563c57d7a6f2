#include "signin/Config.h"

#include <QMutex>

namespace {

struct Slots {
    QMutex mutex;
    QString cookieHost, loginURL, profileURL;
};

Slots &slotStore()
{
    static Slots *s = new Slots;
    return *s;
}

QString get(QString Slots::*slot)
{
    QMutexLocker lock(&slotStore().mutex);
    return slotStore().*slot;
}

void put(QString Slots::*slot, const QString &value)
{
    QMutexLocker lock(&slotStore().mutex);
    slotStore().*slot = value;
}

} // namespace

QString Config::cookieHost() { return get(&Slots::cookieHost); }
void Config::setCookieHost(const QString &value) { put(&Slots::cookieHost, value); }
QString Config::loginURL() { return get(&Slots::loginURL); }
void Config::setLoginURL(const QString &value) { put(&Slots::loginURL, value); }
QString Config::profileURL() { return get(&Slots::profileURL); }
void Config::setProfileURL(const QString &value) { put(&Slots::profileURL, value); }
