/*
 * Asks where a picture should go, picks the encoding from the file's suffix and writes the file.
 * save() is the interactive way: dialog or hook, then encoding on a worker and a completion on the
 * GUI thread. writeImage() does the same work without a dialog and blocks its caller. Both use
 * formatFor to settle path and format, and then encodeAndWrite, which touches no shared state and
 * so can run on any thread.
 */
#include "platform/ImageSaver.h"

#include "AppBasic/Dispatch.h"
#include "AppBasic/Guarded.h"
#include "language/Localized.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A function-local static is built on first use, so the hook can be set at any point of the
// program's start.
Guarded<SaveDialogHook> &hookStorage()
{
    static Guarded<SaveDialogHook> hook;
    return hook;
}

QString runFileDialog(const SaveDialogRequest &request)
{
    QFileDialog dialog(request.parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    dialog.setNameFilters(ImageSaver::nameFilters());
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog.selectFile(request.proposedName);
    // The second test protects constFirst(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QStringList ImageSaver::nameFilters()
{
    // The patterns stay out of the tables, so a translation cannot break them.
    return {localized(QStringLiteral("save_filter_png")) + QStringLiteral(" (*.png)"),
            localized(QStringLiteral("save_filter_jpeg")) + QStringLiteral(" (*.jpg *.jpeg)")};
}

void ImageSaver::setSaveDialogHook(SaveDialogHook hook)
{
    hookStorage().set(std::move(hook));
}

// Removes forbidden characters first, then leading dots and spaces, then cuts to length. The order
// matters, as removing a separator can bring a dot to the front: "../a:b" becomes "..ab" and then
// "ab".
QString ImageSaver::sanitizedFileName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            continue;
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line
            || cat == QChar::Separator_Paragraph)
            continue;
        out.append(c);
    }
    // Dots and spaces are skipped in any mixture, so ". .x" gives "x".
    qsizetype start = 0;
    while (start < out.size() && (out.at(start) == QLatin1Char('.') || out.at(start).isSpace()))
        ++start;
    out = out.mid(start).trimmed();
    if (out.size() > 120)
        out.truncate(120);
    // The limit counts UTF-16 units, so a cut can fall inside a surrogate pair; the half left at
    // the end is not a valid character and goes too.
    if (out.size() > 0 && out.at(out.size() - 1).isHighSurrogate())
        out.chop(1);
    // The cut may have left a space at the end.
    out = out.trimmed();
    return out.isEmpty() ? defaultFileName() : out;
}

QImage ImageSaver::flattenedOnWhite(const QImage &image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    // Must match the source's ratio. A 200×100 image at ratio 2 draws as 100×50 points and would
    // cover only a quarter of a canvas left at ratio 1.
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    // Ends painting before the image is returned, while nothing else refers to it.
    p.end();
    return flat;
}

namespace {

// The format the path's suffix asks for, ".png" added to a path without one; empty when that type
// cannot be written (`suffix` then tells which it was).
QByteArray formatFor(QString &path, QString *suffix)
{
    *suffix = QFileInfo(path).suffix().toLower();
    // Changes the caller's path, so the caller must write to the path as it stands after this
    // call.
    if (suffix->isEmpty()) {
        path += QStringLiteral(".png");
        *suffix = QStringLiteral("png");
    }
    if (*suffix == QLatin1String("png"))
        return "png";
    // Both spellings map to the one format name that encodeAndWrite compares with; "Photo.JPG"
    // gets here as "jpg".
    if (*suffix == QLatin1String("jpg") || *suffix == QLatin1String("jpeg"))
        return "jpeg";
    return {};
}

// Encodes and writes atomically, on any thread; the reason when it could not (Qt's own text).
std::optional<QString> encodeAndWrite(const QImage &image, const QString &path, const QByteArray &format)
{
    // JPEG has no alpha channel, so transparent pixels need a background first.
    const QImage encoded = format == "jpeg" && image.hasAlphaChannel() ? ImageSaver::flattenedOnWhite(image) : image;
    // Encoded in memory first, so a picture that cannot be encoded never reaches the file system.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(100);
    if (!writer.write(encoded))
        return writer.errorString();
    // QSaveFile writes to a temporary file and replaces the target only in commit(). After a
    // failed open, a short write or a failed commit, an existing file keeps its old contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

bool ImageSaver::writeImage(const QImage &image, QString path, QString *error, QString *writtenPath)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(localized(QStringLiteral("save_error_no_picture")));
    QString suffix;
    const QByteArray format = formatFor(path, &suffix);
    if (format.isEmpty())
        return fail(localized(QStringLiteral("save_error_file_type")).arg(suffix));
    if (const std::optional<QString> why = encodeAndWrite(image, path, format))
        return fail(*why);
    // Reported only on success; it differs from the path passed in when ".png" was added.
    if (writtenPath)
        *writtenPath = path;
    return true;
}

void ImageSaver::save(const std::optional<QString> &name, const QImage &image, const std::optional<QByteArray> &data,
                      Completion completion, QWidget *parent)
{
    if (image.isNull()) {
        // When there is data but no image, the call returns without a completion.
        if (!data && completion)
            completion(false, 0);
        return;
    }
    SaveDialogRequest request;
    request.title = localized(QStringLiteral("save_image_title"));
    request.proposedName = name ? sanitizedFileName(*name) : defaultFileName();
    request.suffixes = allowedSuffixes();
    request.parent = parent;

    // A local copy, so a hook may replace itself while it runs.
    const SaveDialogHook hook = hookStorage().get();
    QString path = hook ? hook(request) : runFileDialog(request);
    if (path.isEmpty()) {
        if (completion)
            completion(false, 2);
        return;
    }
    // Ends every attempt made after a path was chosen, with stage 3 for success and failure alike.
    const auto written = [completion](const std::optional<QString> &why) {
        if (why)
            qWarning().noquote() << "Error writing image to disk: " + *why;
        if (completion)
            completion(!why, 3);
    };
    QString suffix;
    const QByteArray format = formatFor(path, &suffix);
    // An unsupported suffix is reported at once, inside this call; only the worker's outcome
    // arrives later.
    if (format.isEmpty())
        return written(localized(QStringLiteral("save_error_file_type")).arg(suffix));
    // Encoding a large picture takes longer than a frame: a worker does it, and the completion
    // comes back here (not at all once `parent` has gone).
    QObject *context = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    QtConcurrent::run(&workPool(), [image, path, format] {
        return besideRepaints([&] { return encodeAndWrite(image, path, format); });
    }).then(context, written);
}
