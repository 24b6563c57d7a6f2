#include "platform/PictureFaceCheck.h"

#include "AppBasic/Dispatch.h"
#include "platform/FaceDetectionManager.h"
#include "platform/ImageSaver.h"
#include "platform/PictureReader.h"

#include <QBuffer>
#include <QImageWriter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Two pictures make a submission; both are checked at once, on threads of their own.
QThreadPool &checkPool()
{
    static QThreadPool &pool = lastingPool(QStringLiteral("face check"), 2);
    return pool;
}

// The check yields to the GUI thread when both want a core.
void yieldToTheGuiThread()
{
#ifdef Q_OS_LINUX
    constexpr int niceness = 10;
    (void)setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), niceness); // this thread only
#endif
}

QByteArray jpegData(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(PictureFaceCheck::jpegQuality);
    // JPEG has no transparency: what shows through is white, as on screen.
    if (!writer.write(image.hasAlphaChannel() ? ImageSaver::flattenedOnWhite(image) : image))
        return {};
    return bytes;
}

} // namespace

CheckedPicture PictureFaceCheck::run(const QString &path, const FaceDetectionManager &detector)
{
    CheckedPicture out;
    // Decoding and encoding go beside the repaints; the detection stays on this lower-priority thread.
    const PictureReader::Result read = besideRepaints([&] { return PictureReader::readFile(path); });
    if (!read.ok()) {
        out.loadError = read.error.isEmpty() ? QStringLiteral("unreadable") : read.error;
        return out;
    }
    out.size = read.image.size();
    out.hasFace = detector.detectFaces(read.image);
    if (out.hasFace)
        out.jpeg = besideRepaints([&] { return jpegData(read.image); });
    return out;
}

void PictureFaceCheck::prepareThreads() { keepThreadsStarted(checkPool()); }

QFuture<CheckedPicture> PictureFaceCheck::start(QString path)
{
    return start(std::move(path), FaceDetectionManager::shared());
}

QFuture<CheckedPicture> PictureFaceCheck::start(QString path, const FaceDetectionManager &detector)
{
    const FaceDetectionManager *d = &detector;
    return QtConcurrent::run(&checkPool(), [path = std::move(path), d] {
        yieldToTheGuiThread();
        return run(path, *d);
    });
}
