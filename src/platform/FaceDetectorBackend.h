#pragma once

#include <QImage>
#include <QString>

#include <optional>

// OpenCV and the libraries it brings cost every start milliseconds of loading, so the detector
// lives in a plugin that FaceDetectionManager loads with its first detection. The plugin links no
// code of the app: the two meet only through this interface.
class FaceDetectorBackend
{
public:
    virtual ~FaceDetectorBackend() = default;
    // Faces found in a picture looked at with its longer side at most `edge`; not reentrant.
    virtual int countFaces(const QImage &image, int edge, std::optional<QString> &error) = 0;
};

constexpr int kFaceDetectorInterfaceVersion = 1;
constexpr const char *kFaceDetectorEntryName = "tovixFaceDetector";
// A detector with the cascade at `cascadePath`, or nullptr with `error` set.
using FaceDetectorEntry = FaceDetectorBackend *(*)(int interfaceVersion, const QString &cascadePath, QString &error);
