/*
 * Converts the user's own pictures between JSON and the record through one describe(), which names
 * a transform for the address and the date and marks the kind as a strict value.
 */
#include "records/UserAvatarFace.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"
#include "records/ServiceAddressTransform.h"

template <class V>
void describe(V &v, UserAvatarFace &r)
{
    v("ID", r.ID);
    v("UserID", r.UserID);
    v("AType", r.AType, superjson::StrictValue{});
    v("ImageURL", r.ImageURL, ServiceAddressTransform{});
    v("CreatedAt", r.CreatedAt, ISO8601NormalDateTransform{});
}

UserAvatarFace UserAvatarFace::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<UserAvatarFace>(json);
}

std::optional<UserAvatarFace> UserAvatarFace::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<UserAvatarFace>(json);
}

superjson::Json UserAvatarFace::toStored() const
{
    return recordcoding::toStored(*this);
}

size_t qHash(const UserAvatarFace &record, size_t seed)
{
    // Only ID counts, as in operator==, so a picture whose address or kind changed still finds its
    // entry in a hash container.
    return hashOptional(seed, record.ID);
}
