#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSize>
#include <QString>

#include <optional>

class FaceDetectionManager;

// A picture picked from disk, read, looked at for a face and encoded for upload.
struct CheckedPicture
{
    QString loadError;  // set when the picture could not be read; nothing else is then
    QSize size;         // of the upright picture
    bool hasFace = false;
    QByteArray jpeg;    // the whole picture as JPEG when it shows a face; empty otherwise or when encoding failed

    bool loaded() const { return loadError.isEmpty(); }
};

// Reading, detection and encoding of one picture, as one job on a worker thread: the GUI thread
// only hears the outcome.
class PictureFaceCheck
{
public:
    static constexpr int jpegQuality = 70;

    // The job, started on the face check's own worker threads.
    static QFuture<CheckedPicture> start(QString path);
    static QFuture<CheckedPicture> start(QString path, const FaceDetectionManager &detector);

    // Makes the job's threads now, for good: a picked pair's checks then start no thread on the
    // GUI thread while its decoder may be loading a library.
    static void prepareThreads();

    // What the job does, on the calling thread.
    static CheckedPicture run(const QString &path, const FaceDetectionManager &detector);
};
