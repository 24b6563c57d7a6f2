#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Pictures on disk, each kept as three variants named by the last segment of its address:
// "public" (the picture itself, at most 2048 px), "medium" (640 px) and "thumbnail" (200 px).
class ImageStore {
public:
    ImageStore(const QString& directory, int maxImages, qint64 maxBytes);

    struct Added {
        QString id;     // empty on failure
        QString error;
        bool full = false; // refused for want of room, not for the picture itself
        explicit operator bool() const { return !id.isEmpty(); }
    };
    // Stores PNG or JPEG bytes, recognised by their content (never by a name or a type header).
    Added addEncoded(const QByteArray& bytes);
    // Stores a picture made here, encoded as "png" (keeps transparency) or "jpeg".
    Added addImage(const QImage& image, const QByteArray& format);

    struct File {
        QByteArray bytes;
        QByteArray mimeType;
    };
    std::optional<File> file(const QString& id, const QString& variant) const;
    QImage image(const QString& id) const; // the decoded "public" variant
    bool contains(const QString& id) const { return m_entries.contains(id); }
    int count() const { return int(m_entries.size()); }

    static bool isValidId(const QString& id);
    static const QStringList& variantNames();
    static int longestEdge(const QString& variant);

    static constexpr int maxSourceEdge = 8192;

private:
    struct Entry {
        QByteArray format; // "png" or "jpeg"
        qint64 bytes = 0;
    };
    QString pathOf(const QString& id, const QString& variant, const QByteArray& format) const;
    Added store(const QImage& image, const QByteArray& format, const QByteArray& originalBytes);

    QString m_directory;
    int m_maxImages;
    qint64 m_maxBytes;
    qint64 m_usedBytes = 0;
    QHash<QString, Entry> m_entries;
};
