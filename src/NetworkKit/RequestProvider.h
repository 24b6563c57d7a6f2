#pragma once

#include "NetworkKit/NetworkExchange.h"
#include "NetworkKit/NetworkPlugins.h"

#include <QByteArrayList>
#include <QNetworkRequest>
#include <QObject>

#include <memory>
#include <vector>

class NetworkAPI;
class QNetworkAccessManager;
class QNetworkReply;

// The one place that turns endpoints into requests: one process-lifetime QNetworkAccessManager
// on the GUI thread, no cookie jar of its own (the Cookie header comes only from NetworkCookies),
// no cache, same-origin redirects only, the plugins in their fixed order, and no call sent twice
// when a connection closes under it (a GET at most once more, see CallBody).
class RequestProvider : public QObject
{
    Q_OBJECT
public:
    static RequestProvider &shared();

    // The request for an endpoint, as it would be sent (URL, headers, attributes, plugins applied).
    struct Prepared
    {
        QNetworkRequest request;
        QByteArray verb;
        QByteArray body;     // as sent, for a call with a JSON or raw body
        QByteArrayList form; // as sent, for a multipart upload: the form in pieces (see CallBody)
        QByteArray boundary; // set for multipart uploads
    };
    Prepared prepare(const NetworkAPI &api) const;

    // Sends the endpoint; the reply belongs to the caller, who deletes it (deleteLater) when done.
    QNetworkReply *send(const NetworkAPI &api);
    // Reads the finished reply and runs the plugins' result steps over it.
    NetworkResult finish(QNetworkReply &reply, const NetworkAPI &api) const;
    // Reads the finished reply of another service's endpoint, whose replies follow rules of their
    // own: the plugins observe it, but capture no cookies and pass no verdict.
    NetworkExchange finishForeign(QNetworkReply &reply, const NetworkAPI &api) const;

    QNetworkAccessManager &manager();
    static QByteArray userAgent();

private:
    RequestProvider();
    ~RequestProvider() override;
    NetworkResult received(QNetworkReply &reply, const NetworkAPI &api) const;

    QNetworkAccessManager *m_manager = nullptr;
    std::vector<std::unique_ptr<NetworkPlugin>> m_plugins;
};
