/*
 * Converts template pictures between JSON and the record through one describe(), whose transforms
 * handle the address and the date while the other members are coded directly.
 */
#include "records/JIN_Model.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"
#include "records/ServiceAddressTransform.h"

template <class V>
void describe(V &v, JIN_Model &r)
{
    v("ID", r.ID);
    v("category_id", r.category_id);
    v("category_name", r.category_name);
    v("image_url", r.image_url, ServiceAddressTransform{});
    v("CreatedAt", r.CreatedAt, ISO8601NormalDateTransform{});
}

JIN_Model JIN_Model::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<JIN_Model>(json);
}

std::optional<JIN_Model> JIN_Model::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<JIN_Model>(json);
}

superjson::Json JIN_Model::toStored() const
{
    return recordcoding::toStored(*this);
}

size_t qHash(const JIN_Model &record, size_t seed)
{
    // This must stay in step with operator==: adding a field here alone would let equal records
    // hash differently and break lookups.
    return hashOptional(seed, record.ID);
}
