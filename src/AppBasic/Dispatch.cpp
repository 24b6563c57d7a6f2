#include "AppBasic/Dispatch.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>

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

void keepThreadsStarted(QThreadPool &pool)
{
    pool.setExpiryTimeout(-1);
    // Each job holds its thread until every job has one, so the pool makes all its threads at once.
    // The wait is bounded: should the pool be busy for long, the rest are made when needed.
    const int count = pool.maxThreadCount();
    auto arrived = std::make_shared<std::atomic<int>>(0);
    auto allThere = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool.start([arrived, allThere, count] {
            if (arrived->fetch_add(1) + 1 == count)
                allThere->release(count);
            allThere->tryAcquire(1, 2000);
        });
}

namespace {
std::shared_mutex &libraryLoads()
{
    static std::shared_mutex loads;
    return loads;
}
} // namespace

void loadLibraryApart(const std::function<void()> &load)
{
    std::unique_lock loading(libraryLoads());
    load();
}

void runBesideRepaints(const std::function<void()> &work)
{
    QThreadPool *shared = QThreadPool::globalInstance();
    if (isMainThread() || shared->contains(QThread::currentThread())) {
        work();
        return;
    }
    static QMutex guard;
    static int running = 0; // jobs of the app's workers on the shared pool now
    static int ownThreads = 0; // the pool's size without them
    const auto resize = [shared](int change) {
        QMutexLocker locker(&guard);
        if (running == 0)
            ownThreads = shared->maxThreadCount();
        running += change;
        shared->setMaxThreadCount(ownThreads + running);
    };
    QSemaphore done;
    {
        std::shared_lock noLoad(libraryLoads());
        resize(+1);
        shared->start([&] {
            work();
            done.release();
        });
    }
    done.acquire();
    resize(-1);
}

QThreadPool &workPool()
{
    static QThreadPool &pool = lastingPool(QStringLiteral("work"));
    return pool;
}
