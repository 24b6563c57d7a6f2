#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnMain(std::function<void()> block)
{
    if (!block)
        return;
    if (isMainThread()) {
        block();
        return;
    }
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void delay(double seconds, std::function<void()> block)
{
    auto *app = QCoreApplication::instance();
    if (!block || !app)
        return;
    const int ms = std::isfinite(seconds) && seconds > 0
        ? int(std::min(std::ceil(seconds * 1000.0), double(INT_MAX)))
        : 0;
    // Post first, so the timer is always armed on the GUI thread and the block never runs inside delay().
    QMetaObject::invokeMethod(app, [ms, block = std::move(block)]() mutable {
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), std::move(block));
    }, Qt::QueuedConnection);
}

QThreadPool &lastingPool(const QString &name, int maxThreads)
{
    auto *pool = new QThreadPool; // lives as long as the process
    pool->setObjectName(name);
    if (maxThreads > 0)
        pool->setMaxThreadCount(maxThreads);
    return *pool;
}

QThreadPool &workPool()
{
    static QThreadPool &pool = lastingPool(QStringLiteral("work"));
    return pool;
}
