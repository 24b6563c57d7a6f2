#pragma once

#include <QColor>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <QWidget>

#include <optional>

class RemoteImageView;

// A round picture well: the picture at an address, cut to a circle of the shorter side, with a
// ring and a soft shadow, and a placeholder while there is no picture (the default one: a "plus"
// in the theme colour on the text background). A click flips isShowingMediaPicker while the
// picker gesture is enabled; the well presents nothing itself.
class ImageUploadView : public QWidget
{
    Q_OBJECT
public:
    ImageUploadView(std::optional<QUrl> url, QSizeF size, bool showAvatar, QWidget *placeHolder = nullptr,
                    bool enableImagePickerGesture = false, QColor borderColor = Qt::white, QWidget *parent = nullptr);

    void setUrl(const std::optional<QUrl> &url);
    std::optional<QUrl> url() const { return m_url; }
    void setEnableImagePickerGesture(bool enabled) { m_pickerGesture = enabled; }
    bool isShowingMediaPicker() const { return m_showingMediaPicker; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }

    // The circle the well draws in, centred in its frame.
    QRectF circle() const;
    RemoteImageView *imageView() const { return m_image; }
    // Whether a picture is on show (else the placeholder is).
    bool showsPicture() const;
    QSize sizeHint() const override { return m_size.toSize(); }

    static constexpr qreal ringWidth = 2.5;
    static constexpr qreal placeholderScale = 0.3;
    static constexpr qreal shadowRadius = 10;

Q_SIGNALS:
    void isShowingMediaPickerChanged(bool showing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Ring;
    void layoutParts();
    void showSource();

    std::optional<QUrl> m_url;
    QSizeF m_size;
    bool m_showAvatar;
    QPointer<QWidget> m_placeHolder;
    bool m_pickerGesture;
    QColor m_borderColor;
    bool m_showingMediaPicker = false;
    RemoteImageView *m_image;
    QWidget *m_ring;
};
