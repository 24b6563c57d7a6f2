#pragma once

#include "json/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Every failure of a service call, with the message shown to the user.
struct BaseError
{
    BaseError() = default;
    explicit BaseError(QString text, std::optional<QString> label = std::nullopt)
        : name(std::move(label)), message(std::move(text)) {}

    std::optional<QString> name;
    QString message;
};

// The service's error body: {"name", "message", "code"}.
struct NetworkErrorModel
{
    std::optional<QString> name;
    std::optional<QString> message;
    std::optional<qint64> code; // only a JSON integer counts

    // Nothing when the text is not a JSON object; wrong-typed members stay absent.
    static std::optional<NetworkErrorModel> fromText(const QByteArray &text);
    static std::optional<NetworkErrorModel> fromJSON(const superjson::Json &json);
};
