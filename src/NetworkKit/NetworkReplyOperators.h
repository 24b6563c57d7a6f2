#pragma once

#include "NetworkKit/BaseError.h"
#include "NetworkKit/NetworkExchange.h"

#include <QString>

#include <memory>
#include <optional>

// How a finished request is judged.
enum class ReplyMode {
    Generic, // a 2xx body with an "error" text is a failure; a body that is not text is one too
    Upload,  // neither: the caller reads the envelope and its "error" itself
};

// The verdict on one finished request.
struct ServiceOutcome
{
    enum class Kind {
        Success,        // `bodyText` holds the reply body
        ServiceFailure, // `error` says why; shown as "❌ 出错啦！…"
        OtherFailure,   // `description` says why; shown as "⚠️ 发生错误！…"
    };
    Kind kind = Kind::Success;
    QString bodyText;
    std::shared_ptr<const superjson::Json> json; // Success: the body parsed (discarded when not JSON)
    BaseError error;
    QString description;
};

// A 2xx reply whose JSON body has an "error" text gives that text; "error" null or a number does not.
std::optional<BaseError> checkReplyError(const NetworkExchange &exchange);

// Any failure as the BaseError shown to the user: the plugins' own error; else, for a JSON error
// body, "404 Not Found" for a 404, else its "error", else its "message", else "😭 出现错误";
// for any other status-failure body, the body text; else the failure's description.
BaseError mapFailureToBaseError(const NetworkResult &result);

// The body as UTF-8 text, or nothing when it is not valid UTF-8.
std::optional<QString> bodyText(const QByteArray &body);

// The whole judgement of a provider result, logging what the network core logs on the way.
ServiceOutcome judgeResult(const NetworkResult &result, ReplyMode mode);

// Log text of a reply: its status and body length, never its headers.
QString replyDescription(const NetworkExchange &exchange);
