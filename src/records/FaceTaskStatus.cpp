/*
 * Converts face-swap states to and from the service's raw texts through the enum's describe()
 * table, and picks a title key and a symbol for each state in two separate switches.
 */
#include "records/FaceTaskStatus.h"

QString rawValue(FaceTaskStatus status)
{
    return QString::fromUtf8(superjson::enumRawJson(status).get_ref<const std::string &>());
}

std::optional<FaceTaskStatus> faceTaskStatusFromRaw(const QString &raw)
{
    return superjson::enumFromRaw<FaceTaskStatus>(raw);
}

QString displayTextKey(FaceTaskStatus status)
{
    // The fail case leaves the switch for the return below, which also gives the function a result
    // on every path.
    switch (status) {
    case FaceTaskStatus::processing:
        return QStringLiteral("处理中");
    case FaceTaskStatus::success:
        return QStringLiteral("完成");
    case FaceTaskStatus::fail:
        break;
    }
    return QStringLiteral("失败");
}

QString symbolName(FaceTaskStatus status)
{
    switch (status) {
    case FaceTaskStatus::processing:
        return QStringLiteral("hourglass");
    case FaceTaskStatus::success:
        return QStringLiteral("checkmark.circle.fill");
    case FaceTaskStatus::fail:
        break;
    }
    return QStringLiteral("xmark.circle.fill");
}
