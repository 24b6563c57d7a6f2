#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The image loader's downloads: lives on the loader's network thread with its own network
// manager and disk cache. Every fetch ends with exactly one `finished`, unless aborted.
class ImageFetcher : public QObject
{
    Q_OBJECT
public:
    explicit ImageFetcher(QString diskCacheDirectory);
    ~ImageFetcher() override;

public Q_SLOTS:
    void fetch(quint64 id, const QUrl &url);
    void abort(quint64 id);

Q_SIGNALS:
    void finished(quint64 id, const QByteArray &bytes, const QString &error);

private:
    void setUp();
    void onFinished(quint64 id, QNetworkReply *reply);

    QString m_diskCacheDirectory;
    QNetworkAccessManager *m_network = nullptr;
    QHash<quint64, QNetworkReply *> m_replies;
};
