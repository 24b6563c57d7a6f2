/*
 * Sends requests to the local service and turns each finished reply into a plain Answer, blocking
 * the caller in a nested event loop meanwhile. Requests get their headers in one place, and the
 * synchronous calls all end in finish, which also disposes of the reply. Beside the client stand
 * helpers that draw test pictures, read a process's memory use, exchange raw bytes over a socket
 * and keep many requests in flight at once.
 */
#include "ServiceClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QPainter>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

QNetworkRequest ServiceClient::request(const QString& pathOrUrl, const QByteArray& token) const
{
    // Addresses the service hands out, such as picture URLs, can be passed back as they are;
    // anything else is taken as a path on the service.
    QNetworkRequest request(pathOrUrl.startsWith(QLatin1String("http")) ? QUrl(pathOrUrl) : m_service->url(pathOrUrl));
    // A redirect has to reach the test as it was sent, with its 303 and Location, instead of being
    // followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Cookies go only where a test puts them, as the app's own client does.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("X-Request-Device", "ios");
    request.setRawHeader("X-Request-UTM-Source", "appstore");
    // Null and empty differ: QByteArray() sends no Authorization header, while an empty but
    // non-null token sends "Bearer " with nothing behind it.
    if (!token.isNull())
        request.setRawHeader("Authorization", "Bearer " + token);
    if (request.url().path().startsWith(QLatin1String("/__debug/")))
        request.setRawHeader(LocalServiceProcess::debugSecretHeader, m_service->debugSecret());
    return request;
}

Answer ServiceClient::get(const QString& pathAndQuery, const QByteArray& token)
{
    return send("GET", pathAndQuery, {}, token);
}

Answer ServiceClient::post(const QString& path, const QJsonObject& body, const QByteArray& token)
{
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

Answer ServiceClient::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                           const QByteArray& token, const QByteArray& contentType)
{
    QNetworkRequest request = this->request(pathAndQuery, token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return finish(m_manager.sendCustomRequest(request, method, body));
}

Answer ServiceClient::upload(const QString& uid, const QByteArray& bytes, const QByteArray& token)
{
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1.png\"").arg(uid));
    part.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    part.setBody(bytes);
    multiPart->append(part);
    const QString path = QStringLiteral("/uploadAvtar?uid=") + QString::fromLatin1(QUrl::toPercentEncoding(uid));
    QNetworkReply* reply = m_manager.post(request(path, token), multiPart);
    // The manager does not take ownership of the multipart body, which must outlive the sending.
    // As a child of the reply it is deleted with it.
    multiPart->setParent(reply);
    return finish(reply);
}

// Waits for the reply, copies what the tests need and schedules the reply's deletion, so the
// caller must not use the reply afterwards.
Answer ServiceClient::finish(QNetworkReply* reply, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A reply that is already finished will not emit finished again, and the loop would run until
    // the time-out.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // With the loop as context the timer cannot fire into a loop that is gone.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (!reply->isFinished())
            reply->abort();
    }
    Answer answer;
    answer.elapsedMs = timer.elapsed();
    answer.error = reply->error();
    // Without an HTTP reply the attribute is an invalid QVariant, which toInt turns into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.json = QJsonDocument::fromJson(answer.body).object();
    answer.location = reply->rawHeader("Location");
    answer.contentType = reply->rawHeader("Content-Type");
    const QByteArray cookies = reply->rawHeader("Set-Cookie");
    // Qt joins several Set-Cookie headers into one value with line breaks between them.
    if (!cookies.isEmpty())
        answer.setCookies = cookies.split('\n');
    reply->deleteLater();
    return answer;
}

// Fills the picture with one colour and draws a white ellipse of half its size in the middle, so
// corners and centre can be told apart.
QByteArray pictureBytes(int width, int height, const char* format, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Finds the line of one field and takes its number: "VmRSS:   1234 kB" gives 1234.
static qint64 statusKiB(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 residentKiB(qint64 pid)
{
    return statusKiB(pid, "VmRSS");
}

qint64 peakResidentKiB(qint64 pid)
{
    return statusKiB(pid, "VmHWM");
}

QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // Short waits let the loop notice a closed connection or the time limit within about 50 ms.
    // The last readAll picks up bytes that came in just before the close.
    while (timer.elapsed() < timeoutMs && !answer.contains("\r\n\r\n")
           && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(50);
        answer += socket.readAll();
    }
    return answer + socket.readAll();
}

int runConcurrently(int total, int clients, int inFlight,
                    const std::function<QNetworkReply*(QNetworkAccessManager&, int)>& send,
                    const std::function<void(int, QNetworkReply*)>& check, int stallMs)
{
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    for (int i = 0; i < clients; ++i)
        managers.push_back(std::make_unique<QNetworkAccessManager>());
    int next = 0;
    int done = 0;
    QEventLoop loop;
    QTimer stalled;
    stalled.setSingleShot(true);
    stalled.setInterval(stallMs);
    QObject::connect(&stalled, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Starts the next request, if one is left. Each finished reply launches its successor on the
    // same manager: with 10 requests, 2 clients and 3 in flight, 6 start at once and 4 follow as
    // replies come in.
    std::function<void(QNetworkAccessManager*)> launch = [&](QNetworkAccessManager* manager) {
        if (next >= total)
            return;
        const int index = next++;
        QNetworkReply* reply = send(*manager, index);
        // The loop is the context object and is destroyed before the managers, so replies left
        // open by a stall cannot call into locals that are gone.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, manager, index] {
            // Each reply restarts the countdown, so the limit applies to the silence between
            // replies and not to the whole run.
            stalled.start();
            check(index, reply);
            reply->deleteLater();
            if (++done == total)
                loop.quit();
            else
                launch(manager);
        });
    };
    for (auto& manager : managers) {
        for (int i = 0; i < inFlight; ++i)
            launch(manager.get());
    }
    stalled.start();
    // With a total of 0 nothing would end the loop before the stall timer.
    if (done < total)
        loop.exec();
    return done;
}
