#pragma once

// A QHttpServer on a free loopback port and a thread of its own, so the GUI thread of a test or
// a benchmark only does client work. The owner's routes are set on that thread before it
// listens; what they use belongs to the owner, which declares this object after it so that the
// thread has ended before that goes.
// Link the CMake target tovix_threaded_http_server to get this header.

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

class ThreadedHttpServer
{
public:
    using Routes = std::function<void(QHttpServer &)>;

    // Returns once the server listens.
    explicit ThreadedHttpServer(Routes routes) : m_routes(std::move(routes))
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        m_ready.acquire();
    }
    ~ThreadedHttpServer() { stop(); }
    ThreadedHttpServer(const ThreadedHttpServer &) = delete;
    ThreadedHttpServer &operator=(const ThreadedHttpServer &) = delete;

    // Closes the port and ends the thread; nothing answers after it.
    void stop()
    {
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
        m_thread.reset();
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url(const QString &path) const { return QUrl(origin() + path); }

    // An answer a client may keep for an hour.
    static QHttpServerResponse cacheable(const QByteArray &mimeType, const QByteArray &bytes)
    {
        QHttpServerResponse response(mimeType, bytes);
        response.addHeader("Cache-Control", "max-age=3600");
        return response;
    }

private:
    void run()
    {
        QHttpServer server;
        m_routes(server);
        m_port = server.listen(QHostAddress::LocalHost, 0);
        QEventLoop loop;
        m_loop = &loop;
        m_ready.release();
        loop.exec();
    }

    Routes m_routes;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    QEventLoop *m_loop = nullptr;
    quint16 m_port = 0;
};
