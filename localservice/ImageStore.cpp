/*
 * Keeps pictures as files on disk, with an index in memory of what was stored. Encoded bytes are
 * recognised, measured and decoded first, while ready images come in directly; both then go
 * through store, which writes the three variants and enters the picture in the index last. Reading
 * starts from that index, so files already in the directory when the store is created are not
 * served.
 */
#include "ImageStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace {

QByteArray sniffFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

QByteArray encode(const QImage& image, const QByteArray& format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the alpha channel is dropped before saving.
    if (format == "jpeg")
        image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 88);
    else
        image.save(&buffer, "PNG");
    return out;
}

} // namespace

ImageStore::ImageStore(const QString& directory, int maxImages, qint64 maxBytes)
    : m_directory(directory), m_maxImages(maxImages), m_maxBytes(maxBytes)
{
    QDir().mkpath(m_directory);
}

bool ImageStore::isValidId(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

const QStringList& ImageStore::variantNames()
{
    static const QStringList names{QStringLiteral("public"), QStringLiteral("medium"),
                                   QStringLiteral("thumbnail")};
    return names;
}

int ImageStore::longestEdge(const QString& variant)
{
    if (variant == QLatin1String("thumbnail"))
        return 200;
    if (variant == QLatin1String("medium"))
        return 640;
    return 2048;
}

QString ImageStore::pathOf(const QString& id, const QString& variant, const QByteArray& format) const
{
    return m_directory + '/' + id + '-' + variant + (format == "png" ? ".png" : ".jpg");
}

ImageStore::Added ImageStore::addEncoded(const QByteArray& bytes)
{
    const QByteArray format = sniffFormat(bytes);
    if (format.isEmpty())
        return {{}, QStringLiteral("the file is neither PNG nor JPEG")};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    // The size comes from the picture's header, so one that is too large is refused before its
    // pixels are decoded into memory.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSourceEdge || size.height() > maxSourceEdge)
        return {{}, QStringLiteral("the picture is unreadable or larger than %1 px").arg(maxSourceEdge)};
    const QImage image = reader.read();
    if (image.isNull())
        return {{}, QStringLiteral("the picture cannot be decoded: %1").arg(reader.errorString())};
    return store(image, format, bytes);
}

ImageStore::Added ImageStore::addImage(const QImage& image, const QByteArray& format)
{
    if (image.isNull())
        return {{}, QStringLiteral("no picture")};
    return store(image, format, {});
}

ImageStore::Added ImageStore::store(const QImage& image, const QByteArray& format,
                                    const QByteArray& originalBytes)
{
    // Both limits are checked against what is already stored; the new picture's own size is not
    // known yet.
    if (m_entries.size() >= m_maxImages || m_usedBytes >= m_maxBytes)
        return {{}, QStringLiteral("the image store is full"), true};
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Entry entry{format, 0};
    // A variant the picture already fits is the picture itself: as it was sent, or encoded once.
    QByteArray unscaled = originalBytes;
    // A 1000x800 upload keeps its own bytes as "public" and is encoded at 640x512 and 200x160 for
    // the others. A 150x100 one is written three times unchanged.
    for (const QString& variant : variantNames()) {
        const int edge = longestEdge(variant);
        QByteArray bytes;
        if (qMax(image.width(), image.height()) <= edge) {
            if (unscaled.isEmpty())
                unscaled = encode(image, format);
            bytes = unscaled;
        } else {
            bytes = encode(image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation), format);
        }
        // QSaveFile puts the data under the final name only on commit, so a failed write leaves no
        // partial file there.
        QSaveFile file(pathOf(id, variant, format));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.commit()) {
            // All three names are removed, written or not, so a failure leaves no variant behind;
            // the index and the byte count have not been touched yet.
            for (const QString& written : variantNames())
                QFile::remove(pathOf(id, written, format));
            return {{}, QStringLiteral("the picture could not be stored"), true};
        }
        entry.bytes += bytes.size();
    }
    m_usedBytes += entry.bytes;
    m_entries.insert(id, entry);
    return {id, {}};
}

std::optional<ImageStore::File> ImageStore::file(const QString& id, const QString& variant) const
{
    // The id must be in the index and the variant a known name before either becomes part of a
    // file path.
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd() || !variantNames().contains(variant))
        return std::nullopt;
    QFile f(pathOf(id, variant, it->format));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return File{f.readAll(), it->format == "png" ? QByteArray("image/png") : QByteArray("image/jpeg")};
}

QImage ImageStore::image(const QString& id) const
{
    const std::optional<File> f = file(id, QStringLiteral("public"));
    if (!f)
        return {};
    QBuffer buffer;
    buffer.setData(f->bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // "public" may hold the bytes as they were sent, with the orientation still only noted in
    // them, so it is applied again here as in addEncoded.
    reader.setAutoTransform(true);
    return reader.read();
}
