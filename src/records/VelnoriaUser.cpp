/*
 * Lists the fields of a user record with their JSON keys in one template, leaves decoding and
 * encoding to recordcoding, and bases equality and hashing on the same seven fields.
 */
#include "records/VelnoriaUser.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"

template <class V>
void describe(V &v, VelnoriaUser &r)
{
    v("UserID", r.UserID);
    v("Email", r.Email);
    v("Avatar", r.Avatar);
    v("SUBS_COUNT", r.SUBS_COUNT);
    // A date passes a third argument that fixes its text form; only `created` carries
    // milliseconds.
    v("end_date", r.end_date, ISO8601NormalDateTransform{});
    v("UserName", r.UserName);
    v("Invitations", r.Invitations);
    v("Tokens", r.Tokens);
    v("inviteReward", r.inviteReward);
    v("payReward", r.payReward);
    v("code", r.code);
    v("created", r.created, ISO8601SSSDateTransform{});
    v("updated", r.updated, ISO8601NormalDateTransform{});
}

VelnoriaUser VelnoriaUser::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<VelnoriaUser>(json);
}

std::optional<VelnoriaUser> VelnoriaUser::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<VelnoriaUser>(json);
}

superjson::Json VelnoriaUser::toStored() const
{
    return recordcoding::toStored(*this);
}

QString VelnoriaUser::description() const
{
    return QString::fromUtf8(superjson::toJSONText(recordcoding::toReplyForm(*this), true));
}

namespace {

// The tuple holds references, so nothing is copied, but it must not outlive `u`. Two absent fields
// are equal, while an absent count differs from a present 0.
auto comparedFields(const VelnoriaUser &u)
{
    return std::tie(u.Avatar, u.SUBS_COUNT, u.UserName, u.Invitations, u.Tokens, u.inviteReward, u.payReward);
}

} // namespace

bool operator==(const VelnoriaUser &a, const VelnoriaUser &b)
{
    return comparedFields(a) == comparedFields(b);
}

// Must cover the same fields as comparedFields(), or equal users could hash differently and be
// missed in a QHash.
size_t qHash(const VelnoriaUser &user, size_t seed)
{
    for (const auto *text : {&user.Avatar, &user.UserName})
        seed = hashOptional(seed, *text);
    for (const auto *count : {&user.SUBS_COUNT, &user.Invitations, &user.Tokens, &user.inviteReward, &user.payReward})
        seed = hashOptional(seed, *count);
    return seed;
}
