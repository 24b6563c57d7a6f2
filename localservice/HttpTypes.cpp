/*
 * Builds the replies the service sends and looks up headers in a request. JSON, HTML and redirect
 * replies all end in HttpReply::content, which sets the status, body, Content-Type and a no-store
 * Cache-Control; what a kind needs beyond that is appended with withHeader. The success and
 * failure envelopes go through HttpReply::json first.
 */
#include "HttpTypes.h"

#include <QJsonDocument>

QByteArray HttpExchange::header(const QByteArray& name) const
{
    // An absent header and one with an empty value give the same empty result, so a caller cannot
    // tell them apart here.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpReply HttpReply::success(const QJsonValue& data)
{
    return json(200, QJsonObject{{"success", true}, {"data", data}});
}

HttpReply HttpReply::failure(int status, const QString& message)
{
    return json(status, QJsonObject{{"success", false},
                                    {"data", QJsonValue::Null},
                                    {"error", message},
                                    {"code", status},
                                    {"message", message}});
}

HttpReply HttpReply::softFailure(const QString& message)
{
    // The status stays 200, so a client sees the failure only in "success" and "error".
    return json(200, QJsonObject{{"success", false}, {"data", QJsonValue::Null}, {"error", message}});
}

HttpReply HttpReply::json(int status, const QJsonObject& object)
{
    return content(status, QJsonDocument(object).toJson(QJsonDocument::Compact),
                   "application/json; charset=utf-8");
}

HttpReply HttpReply::html(int status, const QString& page)
{
    HttpReply reply = content(status, page.toUtf8(), "text/html; charset=utf-8");
    // Our pages carry no scripts at all, and load nothing from anywhere else.
    reply.withHeader("Content-Security-Policy",
                     "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'");
    return reply;
}

HttpReply HttpReply::content(int status, const QByteArray& body, const QByteArray& contentType)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return reply;
}

HttpReply HttpReply::redirect(int status, const QByteArray& location)
{
    HttpReply reply = content(status, {}, "text/plain; charset=utf-8");
    reply.withHeader("Location", location);
    return reply;
}

HttpReply& HttpReply::withHeader(const QByteArray& name, const QByteArray& value)
{
    // Appends without looking for the name, so a second value does not replace the first: to
    // change the Cache-Control that content() sets, remove it first, as LocalHttpServer::imageFile
    // does.
    headers.append(qMakePair(name, value));
    return *this;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 507: return "Insufficient Storage";
    // A status without a case still gets a text, so the result is not empty: 418 gives "Status".
    default: return "Status";
    }
}
