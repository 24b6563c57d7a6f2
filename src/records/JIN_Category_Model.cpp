/*
 * Converts template categories between JSON and the record through one describe(), leniently for
 * replies and strictly for storage.
 */
#include "records/JIN_Category_Model.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"

template <class V>
void describe(V &v, JIN_Category_Model &r)
{
    v("ID", r.ID);
    v("CatName", r.CatName);
    v("CreatedAt", r.CreatedAt, ISO8601NormalDateTransform{});
}

JIN_Category_Model JIN_Category_Model::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<JIN_Category_Model>(json);
}

std::optional<JIN_Category_Model> JIN_Category_Model::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<JIN_Category_Model>(json);
}

superjson::Json JIN_Category_Model::toStored() const
{
    return recordcoding::toStored(*this);
}

size_t qHash(const JIN_Category_Model &record, size_t seed)
{
    // An absent ID hashes as a bare "not present" marker. Two records without an ID are equal and
    // hash alike, so a set keeps just one of them.
    return hashOptional(seed, record.ID);
}
