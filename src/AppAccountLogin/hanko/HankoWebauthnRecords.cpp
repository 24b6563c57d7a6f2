/*
 * Turns a platform credential's raw bytes into the body that finishes a registration, encoding
 * them as text because JSON has no byte type.
 */
#include "AppAccountLogin/hanko/HankoWebauthnRecords.h"

#include "AppAccountLogin/hanko/Base64URL.h"

std::optional<HankoFinalizeWebauthnRegistrationRequest>
HankoFinalizeWebauthnRegistrationRequest::fromCredential(const PasskeyCredential &credential)
{
    if (credential.rawAttestationObject.isEmpty())
        return std::nullopt;
    HankoFinalizeWebauthnRegistrationRequest request;
    request.id = base64URLEncoded(credential.credentialID);
    // Copies the text encoded just above, so id must be set first.
    request.rawId = request.id;
    request.type = QStringLiteral("public-key");
    request.response.clientDataJson = base64URLEncoded(credential.rawClientDataJSON);
    request.response.attestationObject = base64URLEncoded(credential.rawAttestationObject);
    request.response.transports = Transports::internal;
    return request;
}
