/*
 * Gives the face-swap endpoints their headers and named parameters. Each parameters() call builds
 * a fresh object from the endpoint's current fields, and the keys must match the names the service
 * expects.
 */
#include "VelnoriaAPI/SwapFace.h"

#include "VelnoriaAPI/ServiceHeaders.h"

std::optional<NetworkHeaders> FaceSwapBaseAPI::headers() const
{
    return serviceHeaders();
}

QJsonObject NetworkAPIAddTask::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("target"), target);
    insertField(f, QStringLiteral("source"), source);
    return f;
}

QJsonObject NetworkAPITasks::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("offset"), offset);
    insertField(f, QStringLiteral("limit"), limit);
    return f;
}

QJsonObject NetworkAPITaskInfo::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("taskID"), taskID);
    return f;
}
