/*
 * Translates a set of media bits into content types and then into MIME types. mimeTypes() walks
 * the list from typeIdentifiers() and joins the MIME types of each entry, keeping the first of any
 * repeats.
 */
#include "platform/MediaTypeOptions.h"

#include <QImageReader>

namespace {

const QString heicType = QStringLiteral("image/heic");
const QString heifType = QStringLiteral("image/heif");

QStringList mimeTypesOf(MediaTypeOptions::ContentType type)
{
    switch (type) {
    case MediaTypeOptions::ContentType::LivePhoto: // a Live Photo's still is a HEIC file here
    case MediaTypeOptions::ContentType::HEIC:
        return {heicType};
    case MediaTypeOptions::ContentType::HEIF:
        return {heifType};
    case MediaTypeOptions::ContentType::Image: {
        QStringList out;
        for (const QByteArray &type : QImageReader::supportedMimeTypes())
            out << QString::fromLatin1(type);
        // Added by hand because these two are decoded through libheif, not by Qt's reader.
        out << heicType << heifType;
        return out;
    }
    case MediaTypeOptions::ContentType::Audiovisual:
        return {QStringLiteral("video/*")};
    }
    return {};
}

} // namespace

QList<MediaTypeOptions::ContentType> MediaTypeOptions::typeIdentifiers() const
{
    QList<ContentType> out;
    // Tested first because images (3) contains the livePhotos bit (1). So 7 gives HEIC, HEIF,
    // Image, Audiovisual, while 1 gives LivePhoto, HEIC.
    if (contains(images()))
        out << ContentType::HEIC << ContentType::HEIF << ContentType::Image;
    else if (contains(livePhotos()))
        out << ContentType::LivePhoto << ContentType::HEIC;
    if (contains(videos()))
        out << ContentType::Audiovisual;
    return out;
}

QStringList MediaTypeOptions::mimeTypes() const
{
    QStringList out;
    for (ContentType type : typeIdentifiers()) {
        for (const QString &mime : mimeTypesOf(type)) {
            // LivePhoto and HEIC both map to image/heic, so a value of 1 yields it once.
            if (!out.contains(mime))
                out << mime;
        }
    }
    return out;
}
