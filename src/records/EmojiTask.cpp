/*
 * Maps an emoji task to and from JSON through one describe() that the decoders and the encoder
 * share. Replies are read leniently, and a decode that still fails is logged and gives a default
 * task with a fresh ID. Stored tasks take the strict path and may give none.
 */
#include "records/EmojiTask.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/ServiceAddressTransform.h"

#include <QUuid>

template <class V>
void describe(V &v, EmojiTask &r)
{
    v("ID", r.ID);
    v("UserID", r.UserID);
    v("RawPrompt", r.RawPrompt);
    v("ENPrompt", r.ENPrompt);
    v("TaskStatus", r.TaskStatus, superjson::StrictValue{});
    v("OutputURL", r.OutputURL, ServiceAddressTransform{});
    v("OutputNoBkgURL", r.OutputNoBkgURL, ServiceAddressTransform{});
    v("EmojiError", r.EmojiError);
    v("CreatedTime", r.CreatedTime, ISO8601NormalDateTransform{});
}

QString EmojiTask::newID()
{
    // QUuid writes lower-case hex, so the text is raised to upper case; without braces it is 36
    // characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

EmojiTask EmojiTask::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<EmojiTask>(json);
}

std::optional<EmojiTask> EmojiTask::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<EmojiTask>(json);
}

superjson::Json EmojiTask::toStored() const
{
    return recordcoding::toStored(*this);
}

bool operator==(const EmojiTask &a, const EmojiTask &b)
{
    return a.ID == b.ID && a.OutputURL == b.OutputURL && a.OutputNoBkgURL == b.OutputNoBkgURL
        && a.TaskStatus == b.TaskStatus && a.EmojiError == b.EmojiError;
}

size_t qHash(const EmojiTask &task, size_t seed)
{
    // Two states of one task share a hash, and operator== then tells them apart.
    return qHashMulti(seed, task.ID);
}
