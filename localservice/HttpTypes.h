#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Bounds every connection is held to.
struct TransportLimits {
    int maxConnections = 1024;
    int headerTimeoutMs = 10000; // from opening, or from the last reply, to the end of the headers
    int bodyTimeoutMs = 60000;   // from the end of the headers to the end of the body
    int idleTimeoutMs = 15000;   // no byte either way; whole seconds
    size_t headerBytes = 32 * 1024; // request line and headers of one request
};

// One request as the handlers see it.
struct HttpExchange {
    QByteArray method; // "GET", "POST", ...
    QString path;      // percent-decoded
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;

    // First header of that name, compared without regard to case.
    QByteArray header(const QByteArray& name) const;
};

struct HttpReply {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int extraDelayMs = 0; // held this much longer than the common latency
    bool drop = false;    // close the connection without an answer

    // The service envelope {"success","data","error"}.
    static HttpReply success(const QJsonValue& data);
    // An error body the client turns into its error: "error", "message" and "code".
    static HttpReply failure(int status, const QString& message);
    // A 2xx reply whose envelope carries an "error" text (the service's soft failures).
    static HttpReply softFailure(const QString& message);
    static HttpReply json(int status, const QJsonObject& object);
    static HttpReply html(int status, const QString& page);
    static HttpReply content(int status, const QByteArray& body, const QByteArray& contentType);
    static HttpReply redirect(int status, const QByteArray& location);

    HttpReply& withHeader(const QByteArray& name, const QByteArray& value);
};

// The status line's text for a status.
QByteArray reasonPhrase(int status);
