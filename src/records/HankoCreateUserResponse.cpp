/*
 * Reads the authentication service's user record from parsed JSON, raw text or storage, and
 * compares records by their effective e-mail and user identifiers.
 */
#include "records/HankoCreateUserResponse.h"

#include "records/RecordCoding.h"
#include "records/RecordHashing.h"

HankoCreateUserResponse HankoCreateUserResponse::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<HankoCreateUserResponse>(json);
}

std::optional<HankoCreateUserResponse> HankoCreateUserResponse::fromReplyText(QByteArrayView text)
{
    superjson::Json json;
    // The view carries an explicit length, so the text needs no terminating zero.
    if (!superjson::parseJSON(std::string_view(text.data(), std::size_t(text.size())), json))
        return std::nullopt;
    // Text that parses but does not fit still gives a record, at worst an empty one.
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
    // A record with only id "u1" equals one with only userID "u1".
    return a.emailOrEmailID() == b.emailOrEmailID() && a.userIDOrID() == b.userIDOrID();
}

size_t qHash(const HankoCreateUserResponse &record, size_t seed)
{
    return hashOptional(hashOptional(seed, record.emailOrEmailID()), record.userIDOrID());
}
