#include "platform/FaceDetectionManager.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcFaceCheck, "tovix.facecheck")

namespace {

// Measured on portraits, group photos and pictures without people: these settings find every
// frontal face of the sample set and nothing in the rest.
constexpr double scaleFactor = 1.1;
constexpr int minNeighbors = 5;
constexpr double minFaceShare = 0.05; // of the shorter side

// The picture as 8-bit grey, its longer side at most `edge`. RGB32/ARGB32 pixels are read in
// place as OpenCV's BGRA.
cv::Mat greyForDetection(const QImage &source, int edge)
{
    QImage image = source;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_Grayscale8)
        image = image.convertToFormat(QImage::Format_RGB32);

    cv::Mat grey;
    if (image.format() == QImage::Format_Grayscale8) {
        const cv::Mat view(image.height(), image.width(), CV_8UC1, const_cast<uchar *>(image.constBits()),
                           size_t(image.bytesPerLine()));
        grey = view.clone();
    } else {
        const cv::Mat view(image.height(), image.width(), CV_8UC4, const_cast<uchar *>(image.constBits()),
                           size_t(image.bytesPerLine()));
        cv::cvtColor(view, grey, cv::COLOR_BGRA2GRAY);
    }
    const int longer = std::max(grey.cols, grey.rows);
    if (longer > edge) {
        const double scale = double(edge) / longer;
        cv::Mat smaller;
        cv::resize(grey, smaller, cv::Size(), scale, scale, cv::INTER_AREA);
        grey = smaller;
    }
    return grey;
}

} // namespace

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
    std::call_once(m_loaded, [this] {
        if (!QFileInfo::exists(m_cascadePath)) {
            m_loadError = QStringLiteral("no face cascade at ") + m_cascadePath;
            return;
        }
        auto classifier = std::make_unique<cv::CascadeClassifier>();
        try {
            if (!classifier->load(m_cascadePath.toStdString()) || classifier->empty()) {
                m_loadError = QStringLiteral("the face cascade could not be read: ") + m_cascadePath;
                return;
            }
        } catch (const cv::Exception &e) {
            m_loadError = QString::fromStdString(e.what());
            return;
        }
        m_classifier = std::move(classifier);
        // A picture of at most 1024 px needs a few cores for a fraction of a second; OpenCV's own
        // pool would take every core for it, and the GUI thread's with them on a busy machine.
        cv::setNumThreads(std::max(1, std::min(4, cv::getNumberOfCPUs() / 2)));
    });
    return m_classifier != nullptr;
}

FaceDetectionManager::Detection FaceDetectionManager::countFaces(const QImage &image) const
{
    if (image.isNull())
        return {};
    if (!load())
        return {0, m_loadError};
    try {
        const cv::Mat grey = greyForDetection(image, detectionEdge);
        cv::Mat equalized;
        cv::equalizeHist(grey, equalized);
        const int smallest = std::max(1, int(std::min(grey.cols, grey.rows) * minFaceShare));
        std::vector<cv::Rect> faces;
        QMutexLocker lock(&m_detecting);
        m_classifier->detectMultiScale(equalized, faces, scaleFactor, minNeighbors, 0, cv::Size(smallest, smallest));
        return {int(faces.size()), std::nullopt};
    } catch (const cv::Exception &e) {
        return {0, QString::fromStdString(e.what())};
    }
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
