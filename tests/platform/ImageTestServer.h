/*
 * Serves generated pictures and deliberate failures to the loader tests, and counts the requests
 * that reach it. Each handler raises the counter before it answers, so a test can compare hits()
 * before and after to tell a download from a cache hit.
 */
#pragma once

// A loopback picture server on its own thread, so the GUI thread of a test only does client work.
// Routes: /img/<n> (64×64 PNG, cacheable), /big/<n> (800×600), /slow/<n> (answers
// after 1.5 s), /status/<code>, /notimage.

#include "ThreadedHttpServer.h"

#include <QBuffer>
#include <QImage>

#include <atomic>

class ImageTestServer
{
public:
    void stop() { m_server.stop(); }
    QUrl url(const QString &path) const { return m_server.url(path); }
    int hits() const { return m_hits.load(); }

    // The number picks the hue, so a test can tell which picture it got: 1 gives 37, and 10 gives
    // 370 % 360 = 10.
    static QByteArray png(int n, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    static QHttpServerResponse image(const QByteArray &bytes) { return ThreadedHttpServer::cacheable("image/png", bytes); }

    void route(QHttpServer &server)
    {
        server.route("/img/<arg>", [this](int n) {
            ++m_hits;
            return image(png(n, QSize(64, 64)));
        });
        server.route("/big/<arg>", [this](int n) {
            ++m_hits;
            return image(png(n, QSize(800, 600)));
        });
        server.route("/slow/<arg>", [this](int n) {
            ++m_hits;
            // The request is counted before the sleep, so hits() rises well before the answer
            // arrives.
            QThread::msleep(1500);
            return image(png(n, QSize(64, 64)));
        });
        server.route("/status/<arg>", [this](int code) {
            ++m_hits;
            return QHttpServerResponse("text/plain", QByteArray("no"), QHttpServerResponse::StatusCode(code));
        });
        server.route("/notimage", [this] {
            ++m_hits;
            // The type claims a PNG but the body is plain text, so the failure has to come from
            // decoding.
            return QHttpServerResponse("image/png", QByteArray("this is not a picture"));
        });
    }

    // Declared before m_server and so destroyed after it: the handlers use this counter from the
    // server's thread. It is atomic because tests read it from theirs.
    std::atomic<int> m_hits{0};
    ThreadedHttpServer m_server{[this](QHttpServer &server) { route(server); }};
};
