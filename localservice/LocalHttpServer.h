#pragma once

#include "HttpTypes.h"
#include "ServiceApi.h"
#include "ServiceOptions.h"
#include "ServiceState.h"
#include "WebPages.h"

#include <QAbstractHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The HTTP front: takes each request off QtHttpServer, applies the fault switches, routes it
// to the service calls, the web pages or the image store, and writes the replies of one
// connection in the order its requests came, however long each was held.
class LocalHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    LocalHttpServer(ServiceState* state, ServiceApi* api, WebPages* pages, const ServiceOptions* options,
                    FaultSwitches* faults, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    HttpReply route(const HttpExchange& exchange);
    HttpReply imageFile(const HttpExchange& exchange);
    HttpReply debugFaults(const HttpExchange& exchange);
    QJsonObject faultsJson() const;
    // Evenly spread share: true on round(rate * n) of n calls.
    static bool takeShare(double rate, double* accumulator);
    void record(const HttpExchange& exchange, int status);

    ServiceState* m_state;
    ServiceApi* m_api;
    WebPages* m_pages;
    const ServiceOptions* m_options;
    FaultSwitches* m_faults;
    double m_errorAccumulator = 0;
    double m_dropAccumulator = 0;
    QList<QJsonObject> m_recent; // the last requests, for tests to look at
    quint64 m_requestCount = 0;

    static constexpr int maxRecorded = 100;
};
