#include "NetworkKit/NetworkExchange.h"

bool NetworkExchange::hasHTTPReply() const
{
    if (!statusCode)
        return false;
    // Codes below 200 are the network and proxy layers (refused, closed, time-out): the reply,
    // if any, did not arrive whole. From 200 on Qt only mirrors the HTTP status.
    return error == QNetworkReply::NoError || int(error) >= 200;
}

std::shared_ptr<const superjson::Json> NetworkExchange::sharedJSON() const
{
    if (!m_json) {
        auto parsed = std::make_shared<superjson::Json>();
        if (!superjson::parseJSON(std::string_view(body.constData(), std::size_t(body.size())), *parsed))
            *parsed = superjson::Json(superjson::Json::value_t::discarded);
        m_json = std::move(parsed);
    }
    return m_json;
}

const superjson::Json &NetworkExchange::json() const
{
    return *sharedJSON();
}

NetworkExchange NetworkExchange::fromReply(QNetworkReply &reply)
{
    NetworkExchange e;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        e.statusCode = status.toInt();
    e.headers = reply.rawHeaderPairs();
    if (reply.isOpen())
        e.body = reply.readAll();
    e.error = reply.error();
    e.errorString = reply.errorString();
    return e;
}
