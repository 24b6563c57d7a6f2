#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

class ImageFetcher;
class QThread;

// One picture wanted at one size. Remote addresses must be http or https; a local file is
// accepted only when the user picked it (never a file address that came from elsewhere).
struct ImageRequest
{
    QUrl url;
    QSize pointSize;              // fit into this many points; empty = the picture's own size
    qreal devicePixelRatio = 1.0; // the decoded picture has pointSize × ratio pixels
    Qt::AspectRatioMode aspectMode = Qt::KeepAspectRatio; // ...ByExpanding to fill pointSize
    bool userPickedFile = false;
    // Deliver a picture of exactly pointSize × ratio pixels: fitted (letterboxed, transparent) or
    // filled (centre cropped) by aspectMode, the picture's corners rounded by cornerRadius points
    // (a fitted picture's own corners, inside its bars). Done on the decoding thread, so showing
    // it costs the GUI thread a single blit.
    bool canvas = false;
    qreal cornerRadius = 0;

    static ImageRequest remote(const QUrl &url, QSize pointSize = {}, qreal ratio = 1.0);
    static ImageRequest pickedFile(const QString &path, QSize pointSize = {}, qreal ratio = 1.0);
};

struct ImageResult
{
    enum class Status { Loaded, Failed, Cancelled, OwnerGone };
    Status status = Status::Failed;
    QImage image;     // set only when Loaded; its devicePixelRatio is the request's
    QString error;    // for Failed: a short description fit for the user
    bool fromMemoryCache = false;

    bool ok() const { return status == Status::Loaded; }
};

// Loads pictures for display: a memory cache capped in bytes over a disk cache of the raw
// replies; decoding runs on worker threads at the requested size. Every request gets exactly one
// completion, on the GUI thread: loaded, failed, cancelled, or OwnerGone (delivered while the
// owner is being destroyed: the completion must not touch the owner then). Completions never run
// inside load(); a cancel() delivers its completion before it returns.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    using Ticket = quint64;
    using Completion = std::function<void(const ImageResult &)>;

    // The app's loader: disk cache under the XDG cache folder ("images"), 96 MiB in memory.
    static ImageLoader &shared();

    ImageLoader(const QString &diskCacheDirectory, qint64 memoryCacheBytes, QObject *parent = nullptr);
    ~ImageLoader() override;

    // GUI thread only. The owner (optional) ends the request when destroyed.
    Ticket load(const ImageRequest &request, QObject *owner, Completion completion);
    void cancel(Ticket ticket);

    // The decoded picture for exactly this request if it is in memory, else a null image.
    QImage cachedImage(const ImageRequest &request) const;

    qint64 memoryCacheCost() const;
    qint64 memoryCacheLimit() const;
    void setMemoryCacheLimit(qint64 bytes);
    void clearMemoryCache();
    int pendingCount() const { return int(m_pending.size()); }

    // Whether the address may be loaded at all (http/https, or a user-picked local file).
    static bool isLoadableUrl(const QUrl &url, bool userPickedFile);

    // Largest reply body accepted.
    static constexpr qint64 maximumDownloadBytes = 64 * 1024 * 1024;

private:
    struct Pending;
    struct Fetch;
    static QString cacheKey(const ImageRequest &request);
    void finish(Ticket ticket, ImageResult result);
    void startFetch(Ticket ticket);
    void onFetched(quint64 fetchId, const QByteArray &bytes, const QString &error);
    void startDecode(Ticket ticket, const QByteArray &bytes);
    void onDecoded(const QString &key, const QImage &image);
    void detachFromFetch(Ticket ticket, quint64 fetchId);

    // Downloads and the disk cache live on their own thread, so neither the replies nor the
    // cache's file writes cost the GUI thread anything.
    QThread *m_networkThread = nullptr;
    ImageFetcher *m_fetcher = nullptr;
    QCache<QString, QImage> m_memory;
    QThreadPool m_decoders;
    QHash<Ticket, std::shared_ptr<Pending>> m_pending;
    QHash<QUrl, quint64> m_fetches;                  // one download per address
    QHash<quint64, QUrl> m_fetchUrls;
    QHash<quint64, QList<Ticket>> m_fetchWaiters;
    QHash<QString, QList<Ticket>> m_decodeWaiters;   // one decode per address and size
    Ticket m_nextTicket = 1;
    quint64 m_nextFetch = 1;
};
