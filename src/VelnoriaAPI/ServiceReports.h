#pragma once

#include "NetworkKit/BaseError.h"

#include <QString>

// How the service client tells the user about a failed call. Every function runs on the GUI thread.
namespace ServiceReports {

inline const QString expiredText = QStringLiteral("⚠️ 登录已过期，请重新登陆");

// A generic request's error branch: dismisses every overlay; an expired token posts "JWTExpired"
// and becomes the expired text; a duplicate EXTRA event posts "EXTRA_conflict".
BaseError handleRequestError(BaseError error);
// Its one toast: "❌ 出错啦！" + message, or "⚠️ 发生错误！" + description for any other failure.
void reportOperationBaseError(const BaseError &error);
void reportOperationError(const QString &description);

// An upload's error branch and report: two toasts, "❌ Error！" + message (or the expired text),
// then the message alone.
void handleUploadError(const BaseError &error);
void reportBaseError(const BaseError &error);
void reportError(const QString &description);

// A plain toast of the client: no subtitle, no image, no spinner, 2.5 s.
void showToast(const QString &title);

} // namespace ServiceReports
