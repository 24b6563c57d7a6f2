#include "records/HankoCreateUserResponse.h"

#include "records/RecordCoding.h"
#include "records/RecordHashing.h"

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

HankoCreateUserResponse HankoCreateUserResponse::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<HankoCreateUserResponse>(json);
}

std::optional<HankoCreateUserResponse> HankoCreateUserResponse::fromReplyText(QByteArrayView text)
{
    superjson::Json json;
    if (!superjson::parseJSON(std::string_view(text.data(), std::size_t(text.size())), json))
        return std::nullopt;
    return fromReply(json);
}

std::optional<HankoCreateUserResponse> HankoCreateUserResponse::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<HankoCreateUserResponse>(json);
}

superjson::Json HankoCreateUserResponse::toStored() const
{
    return recordcoding::toStored(*this);
}

bool operator==(const HankoCreateUserResponse &a, const HankoCreateUserResponse &b)
{
    return a.emailOrEmailID() == b.emailOrEmailID() && a.userIDOrID() == b.userIDOrID();
}

size_t qHash(const HankoCreateUserResponse &record, size_t seed)
{
    return hashOptional(hashOptional(seed, record.emailOrEmailID()), record.userIDOrID());
}
