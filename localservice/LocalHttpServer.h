#pragma once

#include "HttpTransport.h"
#include "HttpTypes.h"
#include "ServiceApi.h"
#include "ServiceOptions.h"
#include "ServiceState.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

// The service's front: applies the fault switches, routes each request to the handlers that were
// added (the service calls, the web pages, ...), then to the image store and the debug routes,
// and tells the transport how long to hold each reply.
class LocalHttpServer {
public:
    // Answers the requests that are its own; nothing for the others.
    using Routes = std::function<std::optional<HttpReply>(const HttpExchange&)>;

    // debugSecret: what a request to "/__debug/…" carries in its "X-Debug-Secret" header.
    LocalHttpServer(ServiceState* state, ServiceApi* api, const ServiceOptions* options, FaultSwitches* faults,
                    QByteArray debugSecret);

    // Handlers are asked in the order they were added; the service calls come first.
    void addRoutes(Routes routes) { m_routes.push_back(std::move(routes)); }

    HttpTransport::Answer answer(const HttpExchange& exchange);
    QByteArray debugSecret() const { return m_debugSecret; }
    qint64 bodyLimit(const QString& path) const;

private:
    HttpReply route(const HttpExchange& exchange);
    std::optional<HttpReply> refuseDebugAccess(const HttpExchange& exchange) const;
    HttpReply imageFile(const HttpExchange& exchange);
    HttpReply debugFaults(const HttpExchange& exchange);
    QJsonObject faultsJson() const;
    // Evenly spread share: true on round(rate * n) of n calls.
    static bool takeShare(double rate, double* accumulator);
    // With a fault seed: the n-th request to a path draws from (seed, path, n, which) alone, so
    // the pattern is the same in every run whatever order concurrent requests arrive in.
    bool seededShare(double rate, const QString& path, quint64 nth, int which) const;
    void record(const HttpExchange& exchange, int status);

    ServiceState* m_state;
    ServiceApi* m_api;
    const ServiceOptions* m_options;
    FaultSwitches* m_faults;
    QByteArray m_debugSecret;
    std::vector<Routes> m_routes;
    double m_errorAccumulator = 0;
    double m_dropAccumulator = 0;
    QHash<QString, quint64> m_pathCounts; // faultable requests per path, for the seeded pattern
    QList<QJsonObject> m_recent; // the last requests, for tests to look at, each with its "seq"
    quint64 m_requestCount = 0;
    qint64 m_recordedCount = 0;

    static constexpr int maxRecorded = 2000;
};
