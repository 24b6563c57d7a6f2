/*
 * Downloads images over the network and reports each outcome through finished(), with either the
 * bytes or a localized error text. fetch() creates the network manager on first use and files the
 * running reply under the caller's id; onFinished() or abort() takes it out again. An aborted
 * fetch reports nothing.
 */
#include "platform/ImageFetcher.h"

#include "platform/ImageLoader.h"

#include "language/Localized.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_DECLARE_LOGGING_CATEGORY(lcImageLoader)

namespace {
constexpr qint64 diskCacheBytes = 256LL * 1024 * 1024;
}

ImageFetcher::ImageFetcher(QString diskCacheDirectory) : m_diskCacheDirectory(std::move(diskCacheDirectory)) {}

ImageFetcher::~ImageFetcher()
{
    // Disconnecting comes first because abort() emits finished() at once, and onFinished() would
    // then change m_replies during this loop.
    for (QNetworkReply *reply : std::as_const(m_replies)) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
}

void ImageFetcher::setUp()
{
    if (m_network)
        return;
    // Made on first use so that it belongs to the network thread.
    m_network = new QNetworkAccessManager(this);
    // An empty directory name means no disk cache.
    if (!m_diskCacheDirectory.isEmpty()) {
        QDir().mkpath(m_diskCacheDirectory);
        auto *disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(m_diskCacheDirectory);
        disk->setMaximumCacheSize(diskCacheBytes);
        m_network->setCache(disk);
    }
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void ImageFetcher::fetch(quint64 id, const QUrl &url)
{
    setUp();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(60000);
    QNetworkReply *reply = m_network->get(request);
    // An id must stay unique while its reply runs, since a second insert would replace the entry
    // abort() looks up.
    m_replies.insert(id, reply);
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { onFinished(id, reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // The total is -1 when the server doesn't announce a length, so the bytes received are
        // checked as well.
        if (received > ImageLoader::maximumDownloadBytes || total > ImageLoader::maximumDownloadBytes)
            reply->abort();
    });
}

void ImageFetcher::abort(quint64 id)
{
    if (QNetworkReply *reply = m_replies.take(id)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageFetcher::onFinished(quint64 id, QNetworkReply *reply)
{
    // Once the entry is gone, a late abort() for this id does nothing. The reply is still emitting
    // its signal here, hence deleteLater().
    m_replies.remove(id);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt's own error texts repeat the address, which may carry signed parameters.
    QString error;
    switch (reply->error()) {
    // The address is checked again because redirects may have led away from the requested one.
    case QNetworkReply::NoError:
        if (status >= 400)
            error = localized(QStringLiteral("image_error_server_status")).arg(status);
        else if (!ImageLoader::isLoadableUrl(reply->url(), false))
            error = localized(QStringLiteral("image_error_address"));
        break;
    // A download stopped by the size limit ends here; abort() disconnects before it cancels.
    case QNetworkReply::OperationCanceledError:
        error = localized(QStringLiteral("image_error_too_long"));
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        error = localized(QStringLiteral("image_error_unreachable"));
        break;
    default:
        // Qt reports HTTP failures as errors of their own, so a 404 lands here with its status.
        // Without a response the status is 0 and the general text is used.
        error = status >= 400 ? localized(QStringLiteral("image_error_server_status")).arg(status)
                              : localized(QStringLiteral("image_error_download"));
        break;
    }
    if (!error.isEmpty()) {
        // Only the host goes to the log.
        qCInfo(lcImageLoader).noquote() << "ImageLoader: failed" << reply->request().url().host() << error;
        Q_EMIT finished(id, {}, error);
        return;
    }
    Q_EMIT finished(id, reply->readAll(), {});
}
