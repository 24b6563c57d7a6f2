#pragma once

#include "json/Describe.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The records of a passkey (WebAuthn credential) registration with the authentication service.
// Requests are only encoded: optional members are left out when empty, never written as null.
// Replies are only decoded, strictly: every member not marked optional is required, of its exact
// type, and an enumeration takes only its raw values.

// Body of "/webauthn/registration/initialize".
struct HankoInitializeWebauthnRegistrationRequest
{
    struct User
    {
        QString id;
        std::optional<QString> name;
        std::optional<QString> displayName;
    };
    enum class UserVerificationRequirement { required, preferred, discouraged };
    // No "enterprise": the reply's attestation has it, the request does not ask for it.
    enum class ConveyancePreference { none, indirect, direct };
    // Written as an object in every case, {} when no member has a value.
    struct AuthenticatorSelection
    {
        std::optional<QString> authenticatorAttachment; // free text here, not an enumeration
        std::optional<bool> requireResidentKey;
        std::optional<UserVerificationRequirement> userVerification;
    };
    struct Options
    {
        AuthenticatorSelection authenticatorSelection;
        ConveyancePreference attestation = ConveyancePreference::none;
    };

    User user;
    Options options;
};

// Reply of "/webauthn/registration/initialize": the options to create the credential with.
struct HankoInitializeWebauthnRegistrationResponse
{
    struct PublicKey
    {
        struct Rp
        {
            QString name;
            QString id;
        };
        struct User
        {
            QString id;
            QString name;
            QString displayName;
        };
        struct PubKeyCredParam
        {
            QString type;
            qint64 alg = 0;
        };
        struct AuthenticatorSelection
        {
            enum class AuthenticatorAttachment { platform, crossPlatform };
            enum class ResidentKey { discouraged, preferred, required };

            std::optional<AuthenticatorAttachment> authenticatorAttachment; // absent or null: none
            bool requireResidentKey = false;
            ResidentKey residentKey = ResidentKey::discouraged;
            ResidentKey userVerification = ResidentKey::discouraged;
        };
        enum class Attestation { none, indirect, direct, enterprise };

        Rp rp;
        User user;
        QString challenge; // as received: not decoded from base64url, nor are the ids
        QList<PubKeyCredParam> pubKeyCredParams;
        qint64 timeout = 0;
        AuthenticatorSelection authenticatorSelection;
        Attestation attestation = Attestation::none;
    };

    PublicKey publicKey;
};

// What a platform authenticator hands over for a new passkey; only these three are read.
struct PasskeyCredential
{
    QByteArray credentialID;
    QByteArray rawClientDataJSON;
    QByteArray rawAttestationObject;
};

// Body of "/webauthn/registration/finalize"; made only from a platform credential.
class HankoFinalizeWebauthnRegistrationRequest
{
public:
    enum class Transports { usb, nfc, ble, internal };
    struct Response
    {
        QString clientDataJson; // spelled so on the wire
        QString attestationObject;
        Transports transports = Transports::internal; // one value, written as one string
    };

    // id and rawId the credential id, the client data and attestation object, all base64url;
    // type "public-key", transports "internal". Nothing without an attestation object, which
    // the service needs to register the key.
    static std::optional<HankoFinalizeWebauthnRegistrationRequest> fromCredential(const PasskeyCredential &credential);

    QString id;
    QString rawId;
    QString type;
    Response response;

private:
    HankoFinalizeWebauthnRegistrationRequest() = default;
};

// Reply of "/webauthn/registration/finalize".
struct HankoFinalizeWebauthnRegistrationResponse
{
    QString credentialId;
    QString userId;
};

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationRequest::User &r)
{
    v("id", r.id);
    v("name", r.name);
    v("displayName", r.displayName);
}

constexpr auto describe(HankoInitializeWebauthnRegistrationRequest::UserVerificationRequirement)
{
    using enum HankoInitializeWebauthnRegistrationRequest::UserVerificationRequirement;
    return superjson::rawValues<HankoInitializeWebauthnRegistrationRequest::UserVerificationRequirement>(
        {{required, "required"}, {preferred, "preferred"}, {discouraged, "discouraged"}});
}

constexpr auto describe(HankoInitializeWebauthnRegistrationRequest::ConveyancePreference)
{
    using enum HankoInitializeWebauthnRegistrationRequest::ConveyancePreference;
    return superjson::rawValues<HankoInitializeWebauthnRegistrationRequest::ConveyancePreference>(
        {{none, "none"}, {indirect, "indirect"}, {direct, "direct"}});
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationRequest::AuthenticatorSelection &r)
{
    v("authenticatorAttachment", r.authenticatorAttachment);
    v("requireResidentKey", r.requireResidentKey);
    v("userVerification", r.userVerification);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationRequest::Options &r)
{
    v("authenticatorSelection", r.authenticatorSelection);
    v("attestation", r.attestation);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationRequest &r)
{
    v("user", r.user);
    v("options", r.options);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse::PublicKey::Rp &r)
{
    v("name", r.name);
    v("id", r.id);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse::PublicKey::User &r)
{
    v("id", r.id);
    v("name", r.name);
    v("displayName", r.displayName);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse::PublicKey::PubKeyCredParam &r)
{
    v("type", r.type);
    v("alg", r.alg);
}

constexpr auto describe(HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection::AuthenticatorAttachment)
{
    using E = HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection::AuthenticatorAttachment;
    return superjson::rawValues<E>({{E::platform, "platform"}, {E::crossPlatform, "cross-platform"}});
}

constexpr auto describe(HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection::ResidentKey)
{
    using E = HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection::ResidentKey;
    return superjson::rawValues<E>({{E::discouraged, "discouraged"}, {E::preferred, "preferred"}, {E::required, "required"}});
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse::PublicKey::AuthenticatorSelection &r)
{
    v("authenticatorAttachment", r.authenticatorAttachment);
    v("requireResidentKey", r.requireResidentKey);
    v("residentKey", r.residentKey);
    v("userVerification", r.userVerification);
}

constexpr auto describe(HankoInitializeWebauthnRegistrationResponse::PublicKey::Attestation)
{
    using E = HankoInitializeWebauthnRegistrationResponse::PublicKey::Attestation;
    return superjson::rawValues<E>({{E::none, "none"}, {E::indirect, "indirect"}, {E::direct, "direct"}, {E::enterprise, "enterprise"}});
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse::PublicKey &r)
{
    v("rp", r.rp);
    v("user", r.user);
    v("challenge", r.challenge);
    v("pubKeyCredParams", r.pubKeyCredParams);
    v("timeout", r.timeout);
    v("authenticatorSelection", r.authenticatorSelection);
    v("attestation", r.attestation);
}

template <class V>
void describe(V &v, HankoInitializeWebauthnRegistrationResponse &r)
{
    v("publicKey", r.publicKey);
}

constexpr auto describe(HankoFinalizeWebauthnRegistrationRequest::Transports)
{
    using enum HankoFinalizeWebauthnRegistrationRequest::Transports;
    return superjson::rawValues<HankoFinalizeWebauthnRegistrationRequest::Transports>(
        {{usb, "usb"}, {nfc, "nfc"}, {ble, "ble"}, {internal, "internal"}});
}

template <class V>
void describe(V &v, HankoFinalizeWebauthnRegistrationRequest::Response &r)
{
    v("clientDataJson", r.clientDataJson);
    v("attestationObject", r.attestationObject);
    v("transports", r.transports);
}

template <class V>
void describe(V &v, HankoFinalizeWebauthnRegistrationRequest &r)
{
    v("id", r.id);
    v("rawId", r.rawId);
    v("type", r.type);
    v("response", r.response);
}

template <class V>
void describe(V &v, HankoFinalizeWebauthnRegistrationResponse &r)
{
    v("credential_id", r.credentialId);
    v("user_id", r.userId);
}
