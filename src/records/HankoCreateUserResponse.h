#pragma once

#include "json/JSONValue.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One passkey credential of the authentication service's user.
struct WebauthnCredentials {
    QString id;

    friend bool operator==(const WebauthnCredentials &, const WebauthnCredentials &) = default;
};

// The authentication service's record of a user, as the sign-in callback hands it over (decoded
// leniently) and as the signed-in user stores it. Every field is optional.
struct HankoCreateUserResponse {
    std::optional<QString> userID;     // "user_id"
    std::optional<QString> emailID;    // "email_id"
    std::optional<QString> email;      // "email"
    std::optional<QString> id;         // "id", stands in for userID
    std::optional<QString> createdAt;  // "created_at", the text as sent
    std::optional<QString> updatedAt;  // "updated_at", the text as sent
    std::optional<bool> verified;      // "verified"
    std::optional<WebauthnCredentials> webauthnCredentials; // "webauthn_credentials"

    std::optional<QString> emailOrEmailID() const { return email ? email : emailID; }
    std::optional<QString> userIDOrID() const { return userID ? userID : id; }

    // Lenient: missing keys, nulls and mismatched kinds never fail the record.
    static HankoCreateUserResponse fromReply(const superjson::Json &json);
    // The JSON text of the sign-in callback's "user" item; none when the text is not JSON at all.
    static std::optional<HankoCreateUserResponse> fromReplyText(QByteArrayView text);
    // Strict: a value of the wrong kind fails the whole record.
    static std::optional<HankoCreateUserResponse> fromStored(const superjson::Json &json);
    // Present fields only, in field order; the empty record is {}.
    superjson::Json toStored() const;
};

// In the header: the authentication service's own client reads the record too (strictly).
template <class V>
void describe(V &v, WebauthnCredentials &r)
{
    v("id", r.id);
}

template <class V>
void describe(V &v, HankoCreateUserResponse &r)
{
    v("user_id", r.userID);
    v("email_id", r.emailID);
    v("email", r.email);
    v("id", r.id);
    v("created_at", r.createdAt);
    v("updated_at", r.updatedAt);
    v("verified", r.verified);
    v("webauthn_credentials", r.webauthnCredentials);
}

// Equal when emailOrEmailID() and userIDOrID() are; no other field takes part.
bool operator==(const HankoCreateUserResponse &a, const HankoCreateUserResponse &b);
size_t qHash(const HankoCreateUserResponse &record, size_t seed = 0);

Q_DECLARE_METATYPE(HankoCreateUserResponse)
