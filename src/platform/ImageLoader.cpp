/*
 * Turns image requests into decoded pictures and shares the work between requests that want the
 * same thing. load() files a ticket in m_pending, then answers from the memory cache, decodes a
 * local file or joins a download. onFetched hands the bytes to startDecode, a pool thread decodes
 * them, and onDecoded caches the picture and answers the waiting tickets. Each ending goes through
 * finish(), which removes the ticket before it calls the completion. The maps have no lock: they
 * belong to the loader's own thread, and the network and decoder threads reach them only through
 * queued calls.
 */
#include "platform/ImageLoader.h"

#include "AppBasic/AfterFirstPaint.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/WebAddress.h"
#include "language/Localized.h"
#include "platform/ImageCanvas.h"
#include "platform/ImageFetcher.h"
#include "platform/PictureReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcImageLoader, "tovix.imageloader")

struct ImageLoader::Pending
{
    ImageRequest request;
    QString key;
    Completion completion;
    QMetaObject::Connection ownerConnection;
    // The download this ticket waits for, 0 for none; finish() uses it to take the ticket off that
    // download's waiter list.
    quint64 fetch = 0;
    // True while the ticket is listed in m_decodeWaiters under `key`.
    bool decoding = false;
};

namespace {

// Rounds each side and keeps it at 1 or more: 33×20 points at ratio 1.5 give 50×30 pixels. An
// empty point size gives an invalid QSize, which cacheKey and startDecode test with isValid().
QSize targetPixels(const ImageRequest &request)
{
    if (request.pointSize.isEmpty())
        return {};
    const qreal ratio = request.devicePixelRatio > 0 ? request.devicePixelRatio : 1.0;
    return QSize(qMax(1, qRound(request.pointSize.width() * ratio)), qMax(1, qRound(request.pointSize.height() * ratio)));
}

// Runs on a worker thread.
QImage decode(const PictureReader::Result &read, qreal ratio)
{
    if (!read.ok()) {
        // The reader's reason is for the log; the user reads the interface text.
        qCInfo(lcImageLoader).noquote() << "ImageLoader: cannot decode:" << read.error;
        return {};
    }
    QImage image = read.image;
    // These two formats are the ones QPainter draws without a conversion, so the cost is paid here
    // rather than at each paint.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio > 0 ? ratio : 1.0);
    return image;
}

QImage onCanvas(const QImage &image, const QSize &target, Qt::AspectRatioMode mode, qreal radius, qreal ratio)
{
    // The radius is in points and the canvas in pixels: 8 points at ratio 2 round the corners by
    // 16 pixels.
    QImage canvas = imageOnCanvas(image, target, mode, radius * ratio);
    canvas.setDevicePixelRatio(ratio > 0 ? ratio : 1.0);
    return canvas;
}

} // namespace

ImageRequest ImageRequest::remote(const QUrl &url, QSize pointSize, qreal ratio)
{
    ImageRequest r;
    r.url = url;
    r.pointSize = pointSize;
    r.devicePixelRatio = ratio;
    return r;
}

ImageRequest ImageRequest::pickedFile(const QString &path, QSize pointSize, qreal ratio)
{
    // remote() leaves userPickedFile false, so a file address passed through it directly is
    // refused by load(); the flag set here is what admits it.
    ImageRequest r = remote(QUrl::fromLocalFile(path), pointSize, ratio);
    r.userPickedFile = true;
    return r;
}

namespace {

ImageLoader *sharedLoader = nullptr;

// Runs first thing in the application's destructor, before Qt unloads its TLS and image plugins:
// the download thread must not start a request into a half torn-down network stack.
void destroySharedLoader()
{
    delete std::exchange(sharedLoader, nullptr);
}

} // namespace

ImageLoader &ImageLoader::shared()
{
    if (!sharedLoader) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
        sharedLoader = new ImageLoader(dir, 96LL * 1024 * 1024);
        qAddPostRoutine(destroySharedLoader);
    }
    return *sharedLoader;
}

ImageLoader::ImageLoader(const QString &diskCacheDirectory, qint64 memoryCacheBytes, QObject *parent)
    : QObject(parent), m_networkThread(new QThread(this)), m_fetcher(new ImageFetcher(diskCacheDirectory))
{
    m_networkThread->setObjectName(QStringLiteral("image downloads"));
    // The fetcher was made without a parent because Qt refuses to move an object that has one to
    // another thread. The destructor therefore has to delete it.
    m_fetcher->moveToThread(m_networkThread);
    connect(m_fetcher, &ImageFetcher::finished, this, &ImageLoader::onFetched, Qt::QueuedConnection);
    m_networkThread->start();
    // A negative size counts as 0, and a limit of 0 keeps no picture.
    m_memory.setMaxCost(qsizetype(qMax<qint64>(0, memoryCacheBytes)));
    // Half the cores, within 2 to 6: 2 cores give 2 threads, 8 give 4, 16 give 6.
    m_decoders.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 6));
    // Pictures picked from disk can be the first of their kind, whose decoder loads a library: a
    // decoder thread started beside that would wait for the load on the GUI thread.
    afterFirstPaint(qApp, [self = QPointer(this)] {
        if (self)
            keepThreadsStarted(self->m_decoders);
    });
}

ImageLoader::~ImageLoader()
{
    // A copy of the keys, since finish() erases from m_pending during the loop.
    const auto tickets = m_pending.keys();
    for (Ticket t : tickets)
        finish(t, ImageResult{ImageResult::Status::Cancelled, {}, {}, false});
    ImageFetcher *fetcher = m_fetcher;
    // The fetcher must be deleted on the thread it lives on, and before quit(): the blocking call
    // needs that thread's event loop still running, or it would wait forever.
    QMetaObject::invokeMethod(fetcher, [fetcher] { delete fetcher; }, Qt::BlockingQueuedConnection);
    m_networkThread->quit();
    m_networkThread->wait();
    // Running jobs hold a pointer to this loader and post their results to it, so they must end
    // before the members go.
    m_decoders.waitForDone();
}

bool ImageLoader::isLoadableUrl(const QUrl &url, bool userPickedFile)
{
    if (isWebAddress(url))
        return true;
    return userPickedFile && url.isValid() && url.isLocalFile();
}

namespace {
// A whole number without the cost of formatting a double; the same text as QString::number.
QString numberText(qreal value)
{
    // The bound keeps huge values and infinity away from the integer cast.
    if (value == std::trunc(value) && std::abs(value) < 1e9)
        return QString::number(qint64(value));
    return QString::number(value);
}
} // namespace

QString ImageLoader::cacheKey(const ImageRequest &request)
{
    // Built for every cell of a grid as its address is set: plain appends, no formatting.
    const QSize px = targetPixels(request);
    QString key = request.url.toString(QUrl::FullyEncoded);
    key.reserve(key.size() + 32);
    key += QLatin1Char('|') + QString::number(px.width()) + QLatin1Char('x') + QString::number(px.height())
        + QLatin1Char('@') + numberText(request.devicePixelRatio)
        + QLatin1Char(request.aspectMode == Qt::KeepAspectRatio ? 'f' : (request.aspectMode == Qt::IgnoreAspectRatio ? 's' : 'e'));
    // The radius counts only when a canvas is made. startDecode uses the same condition, so a
    // canvas request without a size shares the plain picture's entry.
    if (request.canvas && px.isValid())
        key += QStringLiteral("|c") + numberText(request.cornerRadius);
    return key;
}

ImageLoader::Ticket ImageLoader::load(const ImageRequest &request, QObject *owner, Completion completion)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ImageLoader::load", "call on the GUI thread");
    const Ticket ticket = m_nextTicket++;
    auto pending = std::make_shared<Pending>();
    pending->request = request;
    pending->key = cacheKey(request);
    pending->completion = std::move(completion);
    // Filed before any outcome is known, so that cancel() and the owner's destruction also work
    // while a queued answer is on its way.
    m_pending.insert(ticket, pending);
    if (owner) {
        pending->ownerConnection = connect(owner, &QObject::destroyed, this, [this, ticket] {
            finish(ticket, ImageResult{ImageResult::Status::OwnerGone, {}, {}, false});
        });
    }

    // Every outcome is delivered from the event loop, never inside this call.
    if (!isLoadableUrl(request.url, request.userPickedFile)) {
        QMetaObject::invokeMethod(this, [this, ticket] {
            finish(ticket, ImageResult{ImageResult::Status::Failed, {}, localized(QStringLiteral("image_error_address")), false});
        }, Qt::QueuedConnection);
        return ticket;
    }
    if (const QImage *hit = m_memory.object(pending->key)) {
        // A copy, which shares the pixels: the cache may drop its own object before the queued
        // call runs.
        QImage image = *hit;
        QMetaObject::invokeMethod(this, [this, ticket, image] {
            finish(ticket, ImageResult{ImageResult::Status::Loaded, image, {}, true});
        }, Qt::QueuedConnection);
        return ticket;
    }
    if (request.url.isLocalFile())
        startDecode(ticket, {});
    else
        startFetch(ticket);
    return ticket;
}

void ImageLoader::cancel(Ticket ticket)
{
    finish(ticket, ImageResult{ImageResult::Status::Cancelled, {}, {}, false});
}

void ImageLoader::finish(Ticket ticket, ImageResult result)
{
    // An unknown ticket is ignored. This lets a queued answer arrive after a cancel, or cancel()
    // be called twice, without a second completion.
    const auto it = m_pending.find(ticket);
    if (it == m_pending.end())
        return;
    std::shared_ptr<Pending> pending = *it;
    // Erased before the completion runs, so a completion that calls cancel() or load() finds
    // consistent maps; the local shared_ptr keeps the record alive.
    m_pending.erase(it);
    disconnect(pending->ownerConnection);
    if (pending->fetch)
        detachFromFetch(ticket, pending->fetch);
    // Only the ticket leaves the list. The decode runs on, and onDecoded still caches its picture
    // for later requests.
    if (pending->decoding) {
        auto w = m_decodeWaiters.find(pending->key);
        if (w != m_decodeWaiters.end())
            w->removeAll(ticket);
    }
    if (pending->completion)
        pending->completion(result);
}

void ImageLoader::detachFromFetch(Ticket ticket, quint64 fetchId)
{
    auto it = m_fetchWaiters.find(fetchId);
    if (it == m_fetchWaiters.end())
        return;
    it->removeAll(ticket);
    if (!it->isEmpty())
        return;
    // Nobody wants this download any more.
    m_fetchWaiters.erase(it);
    // Forgetting the address makes the next request for it start a new download under a new id,
    // not join the aborted one. The abort is queued behind the fetch call, so it cannot overtake
    // it.
    m_fetches.remove(m_fetchUrls.take(fetchId));
    QMetaObject::invokeMethod(m_fetcher, [fetcher = m_fetcher, fetchId] { fetcher->abort(fetchId); }, Qt::QueuedConnection);
}

void ImageLoader::startFetch(Ticket ticket)
{
    const auto pending = m_pending.value(ticket);
    const QUrl url = pending->request.url;
    // value() gives 0 for an address with no download under way, which is why ids start at 1.
    quint64 fetchId = m_fetches.value(url);
    if (!fetchId) {
        fetchId = m_nextFetch++;
        m_fetches.insert(url, fetchId);
        m_fetchUrls.insert(fetchId, url);
        QMetaObject::invokeMethod(m_fetcher, [fetcher = m_fetcher, fetchId, url] { fetcher->fetch(fetchId, url); },
                                  Qt::QueuedConnection);
    }
    pending->fetch = fetchId;
    m_fetchWaiters[fetchId].append(ticket);
}

void ImageLoader::onFetched(quint64 fetchId, const QByteArray &bytes, const QString &error)
{
    // If the download was abandoned meanwhile, this address is empty and the waiter list too, so a
    // late signal does nothing. The maps are cleared before any completion runs, so one that loads
    // the same address again starts afresh.
    const auto url = m_fetchUrls.take(fetchId);
    if (m_fetches.value(url) == fetchId)
        m_fetches.remove(url);
    const QList<Ticket> waiters = m_fetchWaiters.take(fetchId);
    for (Ticket t : waiters) {
        if (auto p = m_pending.value(t))
            p->fetch = 0;
    }
    if (!error.isEmpty()) {
        for (Ticket t : waiters)
            finish(t, ImageResult{ImageResult::Status::Failed, {}, error, false});
        return;
    }
    for (Ticket t : waiters) {
        if (m_pending.contains(t))
            startDecode(t, bytes);
    }
}

// The ticket must still be in m_pending; the record is used without a check. `bytes` is empty for
// a local file, which the worker reads itself.
void ImageLoader::startDecode(Ticket ticket, const QByteArray &bytes)
{
    const auto pending = m_pending.value(ticket);
    // Checked again because another request may have finished the same picture while this one was
    // downloading.
    if (const QImage *hit = m_memory.object(pending->key)) {
        QImage image = *hit;
        QMetaObject::invokeMethod(this, [this, ticket, image] {
            finish(ticket, ImageResult{ImageResult::Status::Loaded, image, {}, true});
        }, Qt::QueuedConnection);
        return;
    }
    pending->decoding = true;
    QList<Ticket> &waiters = m_decodeWaiters[pending->key];
    waiters.append(ticket);
    if (waiters.size() > 1)
        return; // the same picture at the same size is already being decoded

    // The job gets its own copies of these values, so the worker never touches m_pending or the
    // record.
    const QString key = pending->key;
    const QString path = pending->request.url.isLocalFile() ? pending->request.url.toLocalFile() : QString();
    const QSize target = targetPixels(pending->request);
    const Qt::AspectRatioMode mode = pending->request.aspectMode;
    const qreal ratio = pending->request.devicePixelRatio;
    const bool canvas = pending->request.canvas && target.isValid();
    const qreal radius = pending->request.cornerRadius;
    QPointer<ImageLoader> self(this);
    (void)QtConcurrent::run(&m_decoders, [self, key, path, bytes, target, mode, ratio, canvas, radius] {
        const QImage image = besideRepaints([&] {
            QImage decoded = path.isEmpty() ? decode(PictureReader::readData(bytes, target, mode), ratio)
                                            : decode(PictureReader::readFile(path, target, mode), ratio);
            if (canvas && !decoded.isNull())
                decoded = onCanvas(decoded, target, mode, radius, ratio);
            return decoded;
        });
        // The destructor waits for the pool, so the loader outlives this call.
        QMetaObject::invokeMethod(self.data(), [self, key, image] {
            if (self)
                self->onDecoded(key, image);
        }, Qt::QueuedConnection);
    });
}

void ImageLoader::onDecoded(const QString &key, const QImage &image)
{
    const QList<Ticket> waiters = m_decodeWaiters.take(key);
    // A failure is not cached, so a later load tries again. The cost is the size of the pixels: a
    // 200×200 picture at 4 bytes per pixel costs 160,000, and about 629 of them fit in 96 MiB.
    // QCache drops a picture larger than its whole limit at once, so the waiters below are given
    // `image`, not the cached object.
    if (!image.isNull())
        m_memory.insert(key, new QImage(image), qsizetype(image.sizeInBytes()));
    for (Ticket t : waiters) {
        if (auto p = m_pending.value(t))
            p->decoding = false;
        if (image.isNull())
            finish(t, ImageResult{ImageResult::Status::Failed, {}, localized(QStringLiteral("image_error_unreadable")),
                                  false});
        else
            finish(t, ImageResult{ImageResult::Status::Loaded, image, {}, false});
    }
}

QImage ImageLoader::cachedImage(const ImageRequest &request) const
{
    if (const QImage *hit = m_memory.object(cacheKey(request)))
        return *hit;
    return {};
}

qint64 ImageLoader::memoryCacheCost() const { return m_memory.totalCost(); }
qint64 ImageLoader::memoryCacheLimit() const { return m_memory.maxCost(); }
// Lowering the limit evicts the least recently used pictures at once; those already handed out
// stay valid, as each QImage shares ownership of its pixels.
void ImageLoader::setMemoryCacheLimit(qint64 bytes) { m_memory.setMaxCost(qsizetype(qMax<qint64>(0, bytes))); }
void ImageLoader::clearMemoryCache() { m_memory.clear(); }
