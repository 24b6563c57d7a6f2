#pragma once

#include "NetworkKit/BaseError.h"
#include "json/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// What one request brought back, before any judgement.
struct NetworkExchange
{
    std::optional<int> statusCode; // absent: no HTTP reply at all
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    std::optional<quint64> cookieGeneration; // NetworkCookies::generation() when the request went out

    // An HTTP reply arrived whole (a status, and no failure below the HTTP layer).
    bool hasHTTPReply() const;
    bool isSuccessStatus() const { return statusCode && *statusCode >= 200 && *statusCode <= 299; }

    // The body as JSON, parsed once and shared by every step that reads it: a discarded value
    // when the body is not JSON (or not UTF-8, or nested too deep).
    const superjson::Json &json() const;
    std::shared_ptr<const superjson::Json> sharedJSON() const;

    static NetworkExchange fromReply(QNetworkReply &reply);

private:
    mutable std::shared_ptr<const superjson::Json> m_json;
};

// The result the request provider hands back after its plugins: a reply or a failure.
struct NetworkResult
{
    enum class Kind {
        Reply,            // 2xx
        TransportFailure, // no usable reply, or one the plugins turned into an error
        StatusFailure,    // a status outside 200...299; `exchange` holds its reply
    };
    Kind kind = Kind::Reply;
    NetworkExchange exchange;
    std::optional<BaseError> underlying; // set on transport failures made by the plugins
    QString description;                 // the failure's own description

    bool isFailure() const { return kind != Kind::Reply; }
};
