#pragma once

#include "NetworkKit/NetworkCookies.h"
#include "NetworkKit/NetworkExchange.h"

#include <QNetworkRequest>

class NetworkAPI;

// A step of the request pipeline: adjusts a request before it goes out, observes its start and
// end, and may turn its result into another before the caller sees it.
class NetworkPlugin
{
public:
    virtual ~NetworkPlugin() = default;
    virtual void prepare(QNetworkRequest &request, const NetworkAPI &api) const;
    virtual void willSend(const QNetworkRequest &request, const NetworkAPI &api) const;
    virtual void didReceive(const NetworkResult &result, const NetworkAPI &api) const;
    virtual void process(NetworkResult &result, const NetworkAPI &api) const;
};

// Counts the requests in flight (+1 when one starts, −1 when its result arrives).
class NetworkActivityPlugin : public NetworkPlugin
{
public:
    void willSend(const QNetworkRequest &request, const NetworkAPI &api) const override;
    void didReceive(const NetworkResult &result, const NetworkAPI &api) const override;
};
int networkActivityCount();
void networkActivityChanged(bool began);

// Time-outs, cookie capture, and the failures a caller sees: transport errors with friendly
// texts, other statuses as status failures, a 2xx with a non-zero "code" as an error.
class NetworkCustomPlugin : public NetworkPlugin
{
public:
    void prepare(QNetworkRequest &request, const NetworkAPI &api) const override;
    void process(NetworkResult &result, const NetworkAPI &api) const override;

    // The cookies of a reply's Set-Cookie lines: only each line's name=value, never its attributes.
    static CookieDictionary cookiesFromHeaders(const QList<QPair<QByteArray, QByteArray>> &headers);
    static void storeCookies(const NetworkExchange &reply);

    // The text shown for a transport failure of this kind.
    static QString transportMessage(QNetworkReply::NetworkError error, const QString &description);

    // Inactivity time-outs; 60 s and 180 s unless a test shortens them.
    static int requestTimeoutMs();
    static int uploadTimeoutMs();
    static void setTimeoutsMs(int request, int upload);
};

// Endpoints whose answers must never come from a cache.
class CachePolicyGettable
{
public:
    virtual ~CachePolicyGettable() = default;
    virtual QNetworkRequest::CacheLoadControl cachePolicy() const = 0;
};

class CachePolicyPlugin : public NetworkPlugin
{
public:
    void prepare(QNetworkRequest &request, const NetworkAPI &api) const override;
};
