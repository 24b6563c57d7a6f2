/*
 * Turns a finished NetworkResult into the outcome a caller sees. judgeResult() is the entry:
 * failures go through mapFailureToBaseError(), while successes are decoded according to the mode.
 * The body's JSON is parsed once inside the exchange, so the error check, the failure mapping and
 * the outcome all look at the same value.
 */
#include "NetworkKit/NetworkReplyOperators.h"

#include "NetworkKit/NetworkLog.h"

#include <QStringDecoder>

#include "json/JSONValue.h"

namespace {

QString jsonText(const superjson::Json &j)
{
    return QString::fromStdString(superjson::jsonString(j).value_or(std::string()));
}

} // namespace

std::optional<QString> bodyText(const QByteArray &body)
{
    // Stateless makes a character cut off at the end of the body an error at once, instead of
    // being held back for a next chunk. hasError() is meaningful only after the decoding below.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<BaseError> checkReplyError(const NetworkExchange &exchange)
{
    const superjson::Json &j = exchange.json();
    // Also covers a body that is not JSON, whose discarded value is no object; such a reply
    // carries no error of this kind.
    if (!j.is_object())
        return std::nullopt;
    const auto it = j.find("error");
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    return BaseError(QString::fromStdString(it->get<std::string>()));
}

// Sources are tried from most to least specific: the error a plugin already made, then the body of
// a status failure, then the result's plain description.
BaseError mapFailureToBaseError(const NetworkResult &result)
{
    if (result.underlying) {
        qCDebug(lcNetworkKit).noquote() << "❌报错:" + result.underlying->message;
        return *result.underlying;
    }
    if (result.kind == NetworkResult::Kind::StatusFailure) {
        const NetworkExchange &reply = result.exchange;
        const superjson::Json &j = reply.json();
        if (j.is_object()) {
            std::optional<QString> message;
            std::optional<QString> name;
            // An integer code becomes the error's name, not part of its message; a code given as
            // text is ignored.
            if (auto it = j.find("code"); it != j.end() && it->is_number_integer())
                name = QString::number(it->get<qint64>());
            if (auto it = j.find("message"); it != j.end() && it->is_string())
                message = QString::fromStdString(it->get<std::string>());
            // Runs after "message" so that "error" wins: a 400 with
            // {"code":7,"message":"bad","error":"denied"} gives the message "denied" and the name
            // "7".
            if (auto it = j.find("error"); it != j.end() && it->is_string())
                message = QString::fromStdString(it->get<std::string>());
            qCDebug(lcNetworkKit).noquote() << "❌报错:" + message.value_or(QString()) + ", data:" + jsonText(j);
            // Replaces the text only after the log line, so the log keeps the service's own words
            // while the caller gets the fixed one. The name taken from "code" stays.
            if (reply.statusCode == 404)
                message = QStringLiteral("404 Not Found");
            return BaseError(message.value_or(QStringLiteral("😭 出现错误")), name);
        }
        // A body that cannot be shown as text says only its status.
        const QString text = bodyText(reply.body).value_or(QStringLiteral("HTTP %1").arg(reply.statusCode.value_or(0)));
        qCDebug(lcNetworkKit).noquote() << "statusCode Error:" + text;
        return BaseError(text);
    }
    // Reached by a transport failure that has no underlying error.
    return BaseError(result.description);
}

QString replyDescription(const NetworkExchange &exchange)
{
    return QStringLiteral("Status Code: %1, Data Length: %2")
        .arg(exchange.statusCode.value_or(0))
        .arg(exchange.body.size());
}

// Generic mode turns a text "error" field, or a body that is not UTF-8, into a failure. The other
// path tests neither and leaves the decoded body to the caller to judge.
ServiceOutcome judgeResult(const NetworkResult &result, ReplyMode mode)
{
    ServiceOutcome outcome;
    if (result.isFailure()) {
        outcome.kind = ServiceOutcome::Kind::ServiceFailure;
        outcome.error = mapFailureToBaseError(result);
        return outcome;
    }
    const NetworkExchange &reply = result.exchange;
    qCDebug(lcNetworkKit).noquote() << replyDescription(reply);
    if (mode == ReplyMode::Generic) {
        // Tested although the status was 2xx, since a reply may report its failure only in the
        // body.
        if (auto error = checkReplyError(reply)) {
            outcome.kind = ServiceOutcome::Kind::ServiceFailure;
            outcome.error = *error;
            return outcome;
        }
        const std::optional<QString> text = bodyText(reply.body);
        if (!text) {
            outcome.kind = ServiceOutcome::Kind::OtherFailure;
            outcome.description = QStringLiteral("Failed to map data to a String.");
            return outcome;
        }
        outcome.bodyText = *text;
        // Shares ownership of the parsed value, so it outlives `result`. Text that is not JSON is
        // no failure here: the outcome then holds the discarded value next to the text.
        outcome.json = reply.sharedJSON();
        return outcome;
    }
    // An upload reply that is not text decodes as the empty envelope (it does not parse either).
    outcome.bodyText = bodyText(reply.body).value_or(QString());
    outcome.json = reply.sharedJSON();
    return outcome;
}
