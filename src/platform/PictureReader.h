#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

// Reads the user's pictures: every format Qt reads, and HEIC/HEIF through libheif (Qt has no reader
// for them here). Pictures come out upright: the EXIF orientation of a JPEG and the rotation and
// mirroring of a HEIF are applied. Safe on any thread.
class PictureReader
{
public:
    // Pixel memory one picture may take, in MiB: a 50-megapixel photo in 32-bit colour needs 191.
    static constexpr int allocationLimitMiB = 256;
    // Largest file read into memory for the HEIF decoder.
    static constexpr qint64 maximumFileBytes = 256LL * 1024 * 1024;

    struct Result
    {
        QImage image; // null when the picture could not be read
        QString error; // why not, in the reader's words

        bool ok() const { return !image.isNull(); }
    };

    // `fitInto` (optional) scales the picture down, never up, to fit that box with `mode`; JPEGs are
    // then decoded at the smaller size directly.
    static Result readFile(const QString &path, QSize fitInto = {}, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    static Result readData(const QByteArray &bytes, QSize fitInto = {},
                           Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

    // Whether these first bytes (12 are enough) start a HEIF file libheif can decode.
    static bool isHeif(QByteArrayView head);

    // Raises Qt's allocation limit to allocationLimitMiB; reading does it on first use.
    static void applyAllocationLimit();
};
