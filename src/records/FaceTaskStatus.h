#pragma once

#include "json/Describe.h"

#include <QHash>
#include <QString>

#include <optional>

// State of a face-swap task as the service reports it; raw texts matched exactly.
enum class FaceTaskStatus { processing, success, fail };

constexpr auto describe(FaceTaskStatus)
{
    using enum FaceTaskStatus;
    return superjson::rawValues<FaceTaskStatus>({{processing, "processing"}, {success, "success"}, {fail, "fail"}});
}

QString rawValue(FaceTaskStatus status);
std::optional<FaceTaskStatus> faceTaskStatusFromRaw(const QString &raw);

// The localisation key of the state ("处理中", "完成", "失败"); views show localized() of it.
QString displayTextKey(FaceTaskStatus status);
// The symbol shown beside the text ("hourglass", "checkmark.circle.fill", "xmark.circle.fill").
QString symbolName(FaceTaskStatus status);

inline size_t qHash(FaceTaskStatus status, size_t seed = 0)
{
    return ::qHash(rawValue(status), seed);
}
