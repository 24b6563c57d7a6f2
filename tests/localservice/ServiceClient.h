#pragma once

#include "LocalServiceProcess.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <functional>

// One finished exchange with the local service.
struct Answer {
    int status = 0; // 0: no HTTP reply at all
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QJsonObject json; // the body when it is a JSON object
    QList<QByteArray> setCookies;
    QByteArray location;
    QByteArray contentType;
    qint64 elapsedMs = 0;

    QJsonValue data() const { return json.value(QStringLiteral("data")); }
    QString errorText() const { return json.value(QStringLiteral("error")).toString(); }
    QImage image() const { return QImage::fromData(body); }
};

// A small synchronous client over QNetworkAccessManager, with the headers the app sends.
class ServiceClient {
public:
    explicit ServiceClient(const LocalServiceProcess* service) : m_service(service) {}

    QNetworkAccessManager& manager() { return m_manager; }
    QNetworkRequest request(const QString& pathOrUrl, const QByteArray& token = LocalServiceProcess::devToken) const;

    Answer get(const QString& pathAndQuery, const QByteArray& token = LocalServiceProcess::devToken);
    Answer post(const QString& path, const QJsonObject& body, const QByteArray& token = LocalServiceProcess::devToken);
    Answer send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                const QByteArray& token = LocalServiceProcess::devToken,
                const QByteArray& contentType = "application/json");
    // POST /uploadAvtar?uid=… with one multipart part "file", as the app builds it.
    Answer upload(const QString& uid, const QByteArray& bytes, const QByteArray& token = LocalServiceProcess::devToken);

    static Answer finish(QNetworkReply* reply, int timeoutMs = 10000);

private:
    const LocalServiceProcess* m_service;
    QNetworkAccessManager m_manager;
};

// Encoded test pictures, drawn here.
QByteArray pictureBytes(int width, int height, const char* format, QColor colour = QColor(200, 80, 60));

// Resident memory of a process in KiB, now and at its peak, from /proc/<pid>/status; -1 when
// unreadable.
qint64 residentKiB(qint64 pid);
qint64 peakResidentKiB(qint64 pid);

// One raw HTTP exchange over a fresh connection, for requests QNetworkAccessManager will not
// send: what came back until the end of the reply's headers, the close or the time-out.
QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMs = 3000);

// Runs `total` requests over `clients` managers, at most `inFlight` at a time on each: `send`
// starts request i, `check` sees its finished reply. Returns how many finished before `stallMs`
// went by without a reply: a hang ends the run, a slow machine only makes it longer.
int runConcurrently(int total, int clients, int inFlight,
                    const std::function<QNetworkReply*(QNetworkAccessManager&, int)>& send,
                    const std::function<void(int, QNetworkReply*)>& check, int stallMs = 20000);
