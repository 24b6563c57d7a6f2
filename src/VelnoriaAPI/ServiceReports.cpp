/*
 * Logs failed calls, shows them as toasts and posts application-wide signals for an expired token
 * or a duplicate event. The handle functions have to run before the report functions, because they
 * dismiss every toast on screen. handleRequestError shows nothing itself and returns the error to
 * report, while handleUploadError shows a toast at once.
 */
#include "VelnoriaAPI/ServiceReports.h"

#include "AppBasic/AppNotifications.h"
#include "AppBasic/KitToast.h"
#include "VelnoriaAPI/VelnoriaLog.h"

namespace ServiceReports {

namespace {

bool isExpired(const QString &message)
{
    return message.contains(QLatin1String("JWT is expired"));
}

void checkConflict(const QString &message)
{
    // Both fragments must be present, so a conflict about anything else posts no signal.
    if (message.contains(QLatin1String("Conflict detected")) && message.contains(QLatin1String("EXTRA.EventName"))) {
        qCInfo(lcVelnoriaAPI).noquote() << "检测到重复添加 EXTRA";
        Q_EMIT AppNotifications::shared().EXTRA_conflict();
    }
}

void report(const QString &text, const QString &toastPrefix)
{
    qCInfo(lcVelnoriaAPI).noquote() << "[VelnoriaAPI]❌ 错误：" + text;
    showToast(toastPrefix + text);
}

} // namespace

void showToast(const QString &title)
{
    showKitToast(title);
}

BaseError handleRequestError(BaseError error)
{
    dismissAllKitToasts();
    if (isExpired(error.message)) {
        Q_EMIT AppNotifications::shared().JWTExpired();
        // Only the message changes; the other parts of the error go back to the caller as they
        // came.
        error.message = expiredText;
    } else {
        checkConflict(error.message);
    }
    return error;
}

void reportOperationBaseError(const BaseError &error)
{
    report(error.message, QStringLiteral("❌ 出错啦！"));
}

void reportOperationError(const QString &description)
{
    report(description, QStringLiteral("⚠️ 发生错误！"));
}

void handleUploadError(const BaseError &error)
{
    dismissAllKitToasts();
    if (isExpired(error.message)) {
        showToast(expiredText);
        Q_EMIT AppNotifications::shared().JWTExpired();
        // An expired token ends the handling here: no conflict check and no "Error" toast with the
        // raw message.
        return;
    }
    checkConflict(error.message);
    showToast(QStringLiteral("❌ Error！") + error.message);
}

void reportBaseError(const BaseError &error)
{
    report(error.message, QString());
}

void reportError(const QString &description)
{
    report(description, QString());
}

} // namespace ServiceReports
