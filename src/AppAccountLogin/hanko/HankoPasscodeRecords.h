#pragma once

#include <QString>

// The replies of the user lookup and of the passcode login. Read strictly: every member is
// required, and of its exact JSON type; members beyond these are ignored.

// Reply of "/user".
struct HankoUserDetailsResponse
{
    QString id;
    bool verified = false;
    QString emailID;
    bool hasWebauthnCredential = false;
};

template <class V>
void describe(V &v, HankoUserDetailsResponse &r)
{
    v("id", r.id);
    v("verified", r.verified);
    v("email_id", r.emailID);
    v("has_webauthn_credential", r.hasWebauthnCredential);
}

// The passcode the service has issued: the initialise and finalise replies share these fields.
struct HankoPasscode
{
    QString id;
    qint64 ttl = 0;     // seconds
    QString createdAt;  // "created_at", the text as sent, never read as a date
};

template <class V>
void describe(V &v, HankoPasscode &r)
{
    v("id", r.id);
    v("ttl", r.ttl);
    v("created_at", r.createdAt);
}

// Reply of "/passcode/login/initialize".
struct HankoInitializePasscodeLoginResponse : HankoPasscode
{
};

// Reply of "/passcode/login/finalize".
struct HankoFinalizePasscodeLoginResponse : HankoPasscode
{
};

// What a finished passcode login gives: the reply and the session token from its headers.
struct HankoPasscodeLogin
{
    HankoFinalizePasscodeLoginResponse response;
    QString token;
};
