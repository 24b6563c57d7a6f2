#pragma once

#include "LocalServiceProcess.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <functional>
#include <optional>

// Talks to the local service's debug endpoints on a connection of its own, so nothing it does
// goes through (or shows in) the client under test.
class ServiceProbe
{
public:
    explicit ServiceProbe(const LocalServiceProcess &service)
        : m_origin(service.originText()), m_secret(service.debugSecret())
    {
    }

    // The requests the service recorded (oldest first), and how many it has seen in all.
    QJsonArray requests() { return get(QStringLiteral("/__debug/requests")).value("requests").toArray(); }
    int total() { return get(kNoneRecorded).value("total").toInt(); }
    // Each recorded request carries its "seq"; next() is the one the next request will get, and
    // requestsFrom(seq) the recorded ones from there on.
    qint64 next() { return get(kNoneRecorded).value("next").toInteger(); }
    QJsonArray requestsFrom(qint64 seq)
    {
        return get(QStringLiteral("/__debug/requests?since=%1").arg(seq)).value("requests").toArray();
    }
    // The recorded requests to one path, oldest first: the service picks them, so a long record
    // is not sent and parsed whole.
    QList<QJsonObject> requests(const QString &path)
    {
        const QByteArray encoded = QUrl::toPercentEncoding(path, "/");
        QList<QJsonObject> out;
        for (const QJsonValue &v :
             get(QStringLiteral("/__debug/requests?path=") + QString::fromLatin1(encoded)).value("requests").toArray())
            out << v.toObject();
        return out;
    }
    QJsonObject last(const QString &path)
    {
        const QList<QJsonObject> all = requests(path);
        return all.isEmpty() ? QJsonObject() : all.last();
    }

    // Flips the fault switches (latencyMs, errorRate, dropRate, faultPaths, expireTokens, ...).
    bool setFaults(const QJsonObject &faults)
    {
        QNetworkRequest request = debugRequest(QStringLiteral("/__debug/faults"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = own([&] { return m_manager.post(request, QJsonDocument(faults).toJson(QJsonDocument::Compact)); });
        wait(reply);
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        return ok;
    }
    // Hands the probe's own work (making a request, reading its answer) to `runner`, not the waits
    // for the service between: a test that meters its GUI thread leaves that work out of the gaps.
    void setOwnWorkRunner(std::function<void(const std::function<void()> &)> runner) { m_ownWork = std::move(runner); }

    bool clearFaults()
    {
        return setFaults({{"latencyMs", 0}, {"errorRate", 0}, {"dropRate", 0}, {"faultPaths", QJsonArray()},
                          {"expireTokens", false}, {"expiredStatus", 401}, {"uploadBytesPerSecond", 0}});
    }

private:
    // The counters alone: entries from a sequence number no request reaches.
    static inline const QString kNoneRecorded = QStringLiteral("/__debug/requests?since=9000000000000000000");

    QJsonObject get(const QString &path)
    {
        QNetworkReply *reply = own([&] { return m_manager.get(debugRequest(path)); });
        wait(reply);
        return own([&] {
            const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return envelope.value("data").toObject();
        });
    }
    template<class Work> auto own(Work &&work) -> decltype(work())
    {
        if (!m_ownWork)
            return work();
        std::optional<decltype(work())> result;
        m_ownWork([&] { result.emplace(work()); });
        return std::move(*result);
    }
    QNetworkRequest debugRequest(const QString &path) const
    {
        QNetworkRequest request(QUrl(m_origin + path));
        request.setRawHeader(LocalServiceProcess::debugSecretHeader, m_secret);
        return request;
    }
    static void wait(QNetworkReply *reply)
    {
        if (reply->isFinished())
            return;
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QString m_origin;
    QByteArray m_secret;
    QNetworkAccessManager m_manager;
    std::function<void(const std::function<void()> &)> m_ownWork;
};

inline QStringList stringList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}
