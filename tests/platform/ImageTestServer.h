#pragma once

// A loopback picture server on its own thread, so the GUI thread of a test only does client work.
// Routes: /img/<n> (64×64 PNG, cacheable), /big/<n> (800×600), /slow/<n> (answers
// after 1.5 s), /status/<code>, /notimage.

#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

class ImageTestServer
{
public:
    ImageTestServer()
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        m_ready.acquire();
    }
    ~ImageTestServer() { stop(); }

    void stop()
    {
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
        m_thread.reset();
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    int hits() const { return m_hits.load(); }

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
    static QHttpServerResponse image(const QByteArray &bytes)
    {
        QHttpServerResponse response("image/png", bytes);
        response.addHeader("Cache-Control", "max-age=3600");
        return response;
    }

    void run()
    {
        QHttpServer server;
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
            QThread::msleep(1500);
            return image(png(n, QSize(64, 64)));
        });
        server.route("/status/<arg>", [this](int code) {
            ++m_hits;
            return QHttpServerResponse("text/plain", QByteArray("no"), QHttpServerResponse::StatusCode(code));
        });
        server.route("/notimage", [this] {
            ++m_hits;
            return QHttpServerResponse("image/png", QByteArray("this is not a picture"));
        });
        m_port = server.listen(QHostAddress::LocalHost, 0);
        QEventLoop loop;
        m_loop = &loop;
        m_ready.release();
        loop.exec();
    }

    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    QEventLoop *m_loop = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_hits{0};
};
