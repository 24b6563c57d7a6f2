#include "NetworkKit/NetworkExchange.h"

bool NetworkExchange::hasHTTPReply() const
{
    if (!statusCode)
        return false;
    // Codes below 200 are the network and proxy layers (refused, closed, time-out): the reply,
    // if any, did not arrive whole. From 200 on Qt only mirrors the HTTP status.
    return error == QNetworkReply::NoError || int(error) >= 200;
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
