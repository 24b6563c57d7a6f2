/*
 * Decodes pictures from a file or from memory into upright images, optionally scaled down to a
 * box. The first bytes decide the route: HEIF goes through libheif, loaded at run time on first
 * need, and everything else through QImageReader. Both routes check the pixel count against one
 * memory limit where the size is known before decoding, and both finish in fitted(). Failures come
 * back as a null image with an error text.
 */
#include "platform/PictureReader.h"

#include "AppBasic/Dispatch.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLibrary>

#include <libheif/heif.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr qint64 bytesPerPixel = 4;
constexpr qint64 allocationLimitBytes = qint64(PictureReader::allocationLimitMiB) * 1024 * 1024;

bool fitsAllocationLimit(qint64 width, qint64 height)
{
    // 256 MiB at 4 bytes a pixel allows 67,108,864 pixels, so 8192 × 8192 just passes. The 64-bit
    // parameters keep the product of two int sides from overflowing.
    return width > 0 && height > 0 && width * height * bytesPerPixel <= allocationLimitBytes;
}

QString tooLargeText(qint64 width, qint64 height)
{
    return QStringLiteral("The picture is too large (%1 × %2 pixels).").arg(width).arg(height);
}

// Scales down only; a box that is not valid keeps the picture as it is.
QImage fitted(QImage image, QSize box, Qt::AspectRatioMode mode)
{
    if (!box.isValid() || image.isNull())
        return image;
    // 4000 × 3000 into a 1000 × 1000 box gives 1000 × 750 when the aspect ratio is kept.
    const QSize target = image.size().scaled(box, mode);
    if (target.width() >= image.width() || target.height() >= image.height())
        return image;
    // The target already has the right proportions, so the ratio is ignored here. A very thin
    // picture can round to nothing: 10000 × 10 into 100 × 100 gives 100 × 0, raised to 100 × 1.
    return image.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

PictureReader::Result readWithQt(QImageReader &reader, QSize box, Qt::AspectRatioMode mode)
{
    PictureReader::applyAllocationLimit();
    reader.setAutoTransform(true);
    // Read from the header without decoding. Formats that do not tell their size give an invalid
    // one; the check below is then skipped and Qt's own allocation limit applies in read().
    const QSize natural = reader.size();
    if (natural.isValid() && !fitsAllocationLimit(natural.width(), natural.height()))
        return {{}, tooLargeText(natural.width(), natural.height())};
    if (box.isValid() && natural.isValid()) {
        QSize wanted = box;
        // The reader scales before it turns the picture upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            wanted.transpose();
        // For a photo stored as 4000 × 3000 and turned by 90 degrees, a 600 × 800 box becomes 800
        // × 600 here; the decoded 800 × 600 picture is then turned to 600 × 800.
        const QSize scaled = natural.scaled(wanted, mode);
        if (scaled.width() < natural.width() && scaled.height() < natural.height())
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {{}, reader.errorString()};
    // Covers pictures whose size was unknown beforehand; one already decoded at the target size
    // passes through unchanged.
    return {fitted(std::move(image), box, mode), {}};
}

// libheif with its codecs costs every start milliseconds of loading and set-up, and only a HEIF
// picture needs it: it is loaded when the first one is read.
struct Heif
{
    // decltype takes the signatures from libheif's header without linking to the functions, so
    // calls through these pointers are still type-checked.
    decltype(&heif_init) init = nullptr;
    decltype(&heif_check_filetype) checkFiletype = nullptr;
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) setMaximumImageSizeLimit = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemoryWithoutCopy = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryImageHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_image_handle_get_width) handleWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleHeight = nullptr;
    decltype(&heif_image_handle_has_alpha_channel) handleHasAlpha = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    // True only when every pointer above was resolved; heif() hands out nothing less.
    bool loaded = false;
};

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &out)
{
    // The pointer type is deduced from the field passed in, so name and field must belong
    // together: the compiler cannot notice a mismatch.
    out = reinterpret_cast<Function>(library.resolve(name));
    return out != nullptr;
}

// Loaded once, on any thread; nullptr when libheif is not installed.
const Heif *heif()
{
    // The static's initialiser runs once and concurrent callers wait for it. A failure is
    // remembered too: later calls return nullptr without another attempt.
    static const Heif library = [] {
        Heif h;
        // Asks for major version 1 of the library. Destroying this QLibrary does not unload it, so
        // the resolved pointers stay valid after the lambda returns.
        QLibrary lib(QStringLiteral("heif"), 1);
        bool loaded = false;
        loadLibraryApart([&] { loaded = lib.load(); }); // with its codecs: tens of milliseconds
        if (!loaded)
            return h;
        h.loaded = resolve(lib, "heif_init", h.init) && resolve(lib, "heif_check_filetype", h.checkFiletype)
            && resolve(lib, "heif_context_alloc", h.contextAlloc) && resolve(lib, "heif_context_free", h.contextFree)
            && resolve(lib, "heif_context_set_maximum_image_size_limit", h.setMaximumImageSizeLimit)
            && resolve(lib, "heif_context_read_from_memory_without_copy", h.readFromMemoryWithoutCopy)
            && resolve(lib, "heif_context_get_primary_image_handle", h.primaryImageHandle)
            && resolve(lib, "heif_image_handle_release", h.handleRelease)
            && resolve(lib, "heif_image_handle_get_width", h.handleWidth)
            && resolve(lib, "heif_image_handle_get_height", h.handleHeight)
            && resolve(lib, "heif_image_handle_has_alpha_channel", h.handleHasAlpha)
            && resolve(lib, "heif_decode_image", h.decodeImage) && resolve(lib, "heif_image_release", h.imageRelease)
            && resolve(lib, "heif_image_get_plane_readonly", h.planeReadonly)
            && resolve(lib, "heif_image_get_width", h.imageWidth) && resolve(lib, "heif_image_get_height", h.imageHeight);
        // Runs after all functions are found and before any caller can see the table; null asks
        // for libheif's default set-up.
        if (h.loaded)
            h.init(nullptr);
        return h;
    }();
    return library.loaded ? &library : nullptr;
}

PictureReader::Result readHeif(const QByteArray &bytes, QSize box, Qt::AspectRatioMode mode)
{
    const Heif *h = heif();
    if (!h)
        return {{}, QStringLiteral("HEIF pictures cannot be read: libheif is not installed.")};
    // Context, handle and image are each owned by a unique_ptr with libheif's release function, so
    // every early return frees them, in reverse order of creation.
    std::unique_ptr<heif_context, decltype(h->contextFree)> context(h->contextAlloc(), h->contextFree);
    // Pictures past this edge are refused before any pixel is decoded.
    h->setMaximumImageSizeLimit(context.get(), int(std::sqrt(double(allocationLimitBytes / bytesPerPixel))));
    // The context keeps pointing into `bytes`, which must stay alive and unchanged until decoding
    // is done; the caller's reference ensures that here.
    heif_error error = h->readFromMemoryWithoutCopy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr);
    if (error.code != heif_error_Ok)
        return {{}, QString::fromUtf8(error.message)};

    heif_image_handle *rawHandle = nullptr;
    error = h->primaryImageHandle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok)
        return {{}, QString::fromUtf8(error.message)};
    std::unique_ptr<heif_image_handle, decltype(h->handleRelease)> handle(rawHandle, h->handleRelease);
    const int width = h->handleWidth(handle.get());
    const int height = h->handleHeight(handle.get());
    // The exact check on width times height, made while only the header has been read.
    if (!fitsAllocationLimit(width, height))
        return {{}, tooLargeText(width, height)};

    // Decoding applies the file's rotation and mirroring.
    const bool alpha = h->handleHasAlpha(handle.get()) != 0;
    heif_image *rawImage = nullptr;
    error = h->decodeImage(handle.get(), &rawImage, heif_colorspace_RGB,
                           alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (error.code != heif_error_Ok)
        return {{}, QString::fromUtf8(error.message)};
    std::unique_ptr<heif_image, decltype(h->imageRelease)> image(rawImage, h->imageRelease);

    int stride = 0;
    // Rows may be padded, so the stride reported here, not width times channels, tells the view
    // below where each row begins.
    const uint8_t *pixels = h->planeReadonly(image.get(), heif_channel_interleaved, &stride);
    const int decodedWidth = h->imageWidth(image.get(), heif_channel_interleaved);
    const int decodedHeight = h->imageHeight(image.get(), heif_channel_interleaved);
    if (!pixels || decodedWidth <= 0 || decodedHeight <= 0)
        return {{}, QStringLiteral("The picture holds no pixels.")};
    // A view of libheif's buffer, copied (converted) before the buffer goes.
    const QImage view(pixels, decodedWidth, decodedHeight, stride,
                      alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Both target formats differ from the view's, so the conversion allocates its own pixels. With
    // an equal format QImage would return the view itself, whose memory goes when this function
    // returns.
    QImage copy = view.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return {fitted(std::move(copy), box, mode), {}};
}

} // namespace

void PictureReader::applyAllocationLimit()
{
    static std::once_flag applied;
    // Runs once per process, and a larger limit set beforehand is kept.
    std::call_once(applied, [] {
        if (QImageReader::allocationLimit() < allocationLimitMiB)
            QImageReader::setAllocationLimit(allocationLimitMiB);
    });
}

// A box starts with four bytes of size and four of type, followed here by a four-byte brand: hence
// the minimum of 12.
bool PictureReader::isHeif(QByteArrayView head)
{
    // Every HEIF file opens with its "ftyp" box: anything else is told without loading libheif.
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp"))
        return false;
    // Without libheif the answer is false, and both read functions then turn to Qt's reader.
    const Heif *h = heif();
    return h && h->checkFiletype(reinterpret_cast<const uint8_t *>(head.data()), int(head.size()))
        == heif_filetype_yes_supported;
}

PictureReader::Result PictureReader::readData(const QByteArray &bytes, QSize fitInto, Qt::AspectRatioMode mode)
{
    // first() must not be asked for more bytes than there are, hence the minimum; empty input
    // gives an empty head and goes on to Qt's reader.
    if (isHeif(QByteArrayView(bytes).first(qMin<qsizetype>(bytes.size(), 64))))
        return readHeif(bytes, fitInto, mode);
    // QBuffer wants a non-const array. It is declared before the buffer and the reader so that it
    // outlives both.
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readWithQt(reader, fitInto, mode);
}

PictureReader::Result PictureReader::readFile(const QString &path, QSize fitInto, Qt::AspectRatioMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    // Peeking leaves the position at the start, so readAll() and QImageReader below still see the
    // whole file.
    const QByteArray head = file.peek(64);
    if (isHeif(head)) {
        // Checked before readAll(), because this route holds the entire file in memory; Qt's
        // reader works from the open file instead.
        if (file.size() > maximumFileBytes)
            return {{}, QStringLiteral("The file is too large.")};
        return readHeif(file.readAll(), fitInto, mode);
    }
    QImageReader reader(&file);
    return readWithQt(reader, fitInto, mode);
}
