#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class FaceDetectorBackend;

// Finds frontal faces in a picture with OpenCV's cascade classifier (the alt2 frontal-face cascade
// of Debian's opencv-data), in a plugin (see FaceDetectorBackend.h). The plugin and the cascade
// are loaded once, on first use; detections from several
// threads take turns on it. Safe on any thread, and meant for a worker thread: a detection takes
// tens of milliseconds.
class FaceDetectionManager
{
public:
    static FaceDetectionManager &shared();
    static QString defaultCascadePath();

    explicit FaceDetectionManager(QString cascadePath = defaultCascadePath());
    ~FaceDetectionManager();
    FaceDetectionManager(const FaceDetectionManager &) = delete;
    FaceDetectionManager &operator=(const FaceDetectionManager &) = delete;

    // Pictures are looked at with their longer side at most this long; smaller ones as they are.
    static constexpr int detectionEdge = 1024;

    struct Detection
    {
        int faces = 0;
        std::optional<QString> error; // the detector could not run
    };
    // The number of faces found; a null image gives none, without an error.
    Detection countFaces(const QImage &image) const;

    // True when the picture shows at least one face. Logs "检测到 <n> 张人脸" or "未检测到人脸",
    // or "人脸检测错误: <error>" (then false); a null image gives false and no line.
    bool detectFaces(const QImage &image) const;

private:
    bool load() const;

    QString m_cascadePath;
    mutable std::once_flag m_loaded;
    mutable std::unique_ptr<FaceDetectorBackend> m_detector;
    mutable QString m_loadError;
    mutable QMutex m_detecting; // detectMultiScale is not documented to be reentrant
};
