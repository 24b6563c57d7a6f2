// The face detector plugin: OpenCV's cascade classifier.
#include "platform/FaceDetectorBackend.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <memory>
#include <vector>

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

class OpenCVFaceDetector final : public FaceDetectorBackend
{
public:
    explicit OpenCVFaceDetector(std::unique_ptr<cv::CascadeClassifier> classifier) : m_classifier(std::move(classifier)) {}

    int countFaces(const QImage &image, int edge, std::optional<QString> &error) override
    {
        try {
            const cv::Mat grey = greyForDetection(image, edge);
            cv::Mat equalized;
            cv::equalizeHist(grey, equalized);
            const int smallest = std::max(1, int(std::min(grey.cols, grey.rows) * minFaceShare));
            std::vector<cv::Rect> faces;
            m_classifier->detectMultiScale(equalized, faces, scaleFactor, minNeighbors, 0, cv::Size(smallest, smallest));
            return int(faces.size());
        } catch (const cv::Exception &e) {
            error = QString::fromStdString(e.what());
            return 0;
        }
    }

private:
    std::unique_ptr<cv::CascadeClassifier> m_classifier;
};

} // namespace

extern "C" Q_DECL_EXPORT FaceDetectorBackend *tovixFaceDetector(int interfaceVersion, const QString &cascadePath, QString &error)
{
    if (interfaceVersion != kFaceDetectorInterfaceVersion) {
        error = QStringLiteral("the face detector plugin is of another version");
        return nullptr;
    }
    auto classifier = std::make_unique<cv::CascadeClassifier>();
    try {
        if (!classifier->load(cascadePath.toStdString()) || classifier->empty()) {
            error = QStringLiteral("the face cascade could not be read: ") + cascadePath;
            return nullptr;
        }
    } catch (const cv::Exception &e) {
        error = QString::fromStdString(e.what());
        return nullptr;
    }
    // A picture of at most 1024 px needs a few cores for a fraction of a second; OpenCV's own
    // pool would take every core for it, and the GUI thread's with them on a busy machine.
    cv::setNumThreads(std::max(1, std::min(4, cv::getNumberOfCPUs() / 2)));
    return new OpenCVFaceDetector(std::move(classifier));
}
