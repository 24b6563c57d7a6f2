#pragma once

#include "signin/MainUser.h"
#include "records/VelnoriaUser.h"

#include <QCoroTask>

#include <optional>

// The sign-in flows that need the service: refreshing the stored user and the service-wide
// settings, the login pages' sign-in cookie "hanko", and signing out. GUI thread.
class MainUserSession
{
public:
    MainUserSession() = delete;

    // Sets "hanko" from the token; then, when a signed-in user is stored, fetches "/user" and merges
    // it into that user, then fetches "/extraSettings" and stores it; both only while the stored user
    // is still the one the refresh started with. A failed call is skipped after its toast.
    static QCoro::Task<> refresh();

    // Puts the fetched record into the stored user and saves it, when the stored user still has
    // `expectedUserID`; a record without a UserID changes nothing.
    static void mergeServiceUser(const std::optional<VelnoriaUser> &user, const std::optional<QString> &expectedUserID);

    // "hanko" = the token, for Config::cookieHost(), path "/", one calendar month; no token: nothing.
    static void setHankoCookie();

    // Forgets the bearer token, "hanko" and every captured cookie, then saves no user (which
    // announces the sign-out). Nothing that needs the token is asked of the service afterwards.
    static void signOut();
};
