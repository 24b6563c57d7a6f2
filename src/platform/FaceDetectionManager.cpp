/*
 * Answers whether a picture shows a face, using a detector that comes from a plugin. detectFaces()
 * turns the result of countFaces() into a yes or no and a log line; countFaces() first has load()
 * fetch the detector. The detector and any load error are kept in the object and shared by its
 * callers.
 */
#include "platform/FaceDetectionManager.h"

#include "AppBasic/PluginLoader.h"
#include "platform/FaceDetectorBackend.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaceCheck, "tovix.facecheck")

FaceDetectionManager &FaceDetectionManager::shared()
{
    static FaceDetectionManager *instance = new FaceDetectionManager; // lives as long as the process
    return *instance;
}

QString FaceDetectionManager::defaultCascadePath()
{
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml");
}

FaceDetectionManager::FaceDetectionManager(QString cascadePath) : m_cascadePath(std::move(cascadePath)) {}

FaceDetectionManager::~FaceDetectionManager() = default;

bool FaceDetectionManager::load() const
{
    // A failed attempt counts as done too: later calls return false with the same m_loadError and
    // don't look for the cascade or plugin again. Threads arriving during the first load wait for
    // it.
    std::call_once(m_loaded, [this] {
        if (!QFileInfo::exists(m_cascadePath)) {
            m_loadError = QStringLiteral("no face cascade at ") + m_cascadePath;
            return;
        }
        const auto entry = reinterpret_cast<FaceDetectorEntry>(loadAppPlugin(
            QStringLiteral("tovix-facedetect.so"), kFaceDetectorEntryName, QStringLiteral(TOVIX_FACEDETECT_BUILD_DIR)));
        if (!entry) {
            m_loadError = QStringLiteral("the face detector is not installed");
            return;
        }
        m_detector.reset(entry(kFaceDetectorInterfaceVersion, m_cascadePath, m_loadError));
    });
    return m_detector != nullptr;
}

FaceDetectionManager::Detection FaceDetectionManager::countFaces(const QImage &image) const
{
    if (image.isNull())
        return {};
    if (!load())
        return {0, m_loadError};
    std::optional<QString> error;
    // Taken after load(), which does its own waiting, so the lock covers just the detector's use.
    QMutexLocker lock(&m_detecting);
    const int faces = m_detector->countFaces(image, detectionEdge, error);
    return {error ? 0 : faces, error};
}

bool FaceDetectionManager::detectFaces(const QImage &image) const
{
    if (image.isNull())
        return false;
    const Detection detection = countFaces(image);
    if (detection.error) {
        qCInfo(lcFaceCheck).noquote() << "人脸检测错误: " + *detection.error;
        return false;
    }
    if (detection.faces > 0)
        qCInfo(lcFaceCheck).noquote() << QStringLiteral("检测到 %1 张人脸").arg(detection.faces);
    else
        qCInfo(lcFaceCheck).noquote() << QStringLiteral("未检测到人脸");
    return detection.faces > 0;
}
