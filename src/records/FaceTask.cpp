/*
 * Maps a face-swap task to and from JSON through one describe(), and defines its identity for
 * comparing and hashing. A reply that cannot be decoded at all is logged and becomes a default
 * task, while a stored one becomes none.
 */
#include "records/FaceTask.h"

#include "records/DateTransforms.h"
#include "records/RecordCoding.h"
#include "records/RecordHashing.h"
#include "records/ServiceAddressTransform.h"

#include <QUuid>

// Replies: an unknown status is no status.
template <class V>
void describe(V &v, FaceTask &r)
{
    v("ID", r.ID);
    v("UserID", r.UserID);
    v("Source", r.Source, ServiceAddressTransform{});
    v("TargetURL", r.TargetURL, ServiceAddressTransform{});
    v("TaskStatus", r.TaskStatus, superjson::StrictValue{});
    v("OutputURL", r.OutputURL, ServiceAddressTransform{});
    v("CreatedTime", r.CreatedTime, ISO8601NormalDateTransform{});
    v("Duration", r.Duration);
}

QString FaceTask::newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

FaceTask FaceTask::fromReply(const superjson::Json &json)
{
    return recordcoding::fromReply<FaceTask>(json);
}

std::optional<FaceTask> FaceTask::fromStored(const superjson::Json &json)
{
    return recordcoding::fromStored<FaceTask>(json);
}

superjson::Json FaceTask::toStored() const
{
    return recordcoding::toStored(*this);
}

bool operator==(const FaceTask &a, const FaceTask &b)
{
    // Optionals compare by presence first, so a task without a Duration differs from one with
    // Duration 0.
    return a.ID == b.ID && a.OutputURL == b.OutputURL && a.TaskStatus == b.TaskStatus && a.Duration == b.Duration;
}

size_t qHash(const FaceTask &task, size_t seed)
{
    // Each result seeds the next call, covering the same four fields as operator==. A task whose
    // status has changed therefore no longer finds its earlier entry in a hash container.
    seed = qHashMulti(seed, task.ID);
    seed = hashOptional(seed, task.OutputURL);
    seed = hashOptional(seed, task.TaskStatus);
    return hashOptional(seed, task.Duration);
}
