#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class ActivityIndicator;
class OutOfBoxEmptyView;
class RemoteImageView;

// A sticker in a square on a light placeholder, with a spinner over it while it loads and the
// out-of-stock picture when it cannot be loaded (also when it has no address).
class CoerImage : public QWidget
{
    Q_OBJECT
public:
    enum class Result { loading, success, failed };
    Q_ENUM(Result)

    CoerImage(const std::optional<QUrl> &url, int length, QWidget *parent = nullptr);

    Result result() const { return m_result; }
    RemoteImageView *imageView() const { return m_image; }
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override { return QSize(m_length, m_length); }

Q_SIGNALS:
    void resultChanged(CoerImage::Result result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setResult(Result result);

    int m_length;
    Result m_result = Result::loading;
    RemoteImageView *m_image;
    ActivityIndicator *m_spinner;
    OutOfBoxEmptyView *m_failed;
};
