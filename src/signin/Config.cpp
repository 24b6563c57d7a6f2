/*
 * Keeps the login service's three addresses in one guarded structure, empty until set, which the
 * static accessors read and write by pointer to member.
 */
#include "signin/Config.h"

#include "AppBasic/Guarded.h"

namespace {

struct Slots {
    QString cookieHost, loginURL, profileURL;
};

Guarded<Slots> &slotStore()
{
    // Never deleted, so the slots stay usable while other static objects are destroyed at exit.
    static auto *s = new Guarded<Slots>;
    return *s;
}

QString get(QString Slots::*slot)
{
    return slotStore().with([slot](const Slots &s) { return s.*slot; });
}

// Slots are set one at a time; a reader between two setters can see a new loginURL with the old
// profileURL.
void put(QString Slots::*slot, const QString &value)
{
    slotStore().with([&](Slots &s) { s.*slot = value; });
}

} // namespace

QString Config::cookieHost() { return get(&Slots::cookieHost); }
void Config::setCookieHost(const QString &value) { put(&Slots::cookieHost, value); }
QString Config::loginURL() { return get(&Slots::loginURL); }
void Config::setLoginURL(const QString &value) { put(&Slots::loginURL, value); }
QString Config::profileURL() { return get(&Slots::profileURL); }
void Config::setProfileURL(const QString &value) { put(&Slots::profileURL, value); }
