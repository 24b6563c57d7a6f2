#pragma once

#include "UIKit/CachedShadow.h"

#include <QImage>
#include <QLinearGradient>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class ActivityIndicator;
class ImageLoader;
class RemoteImageView;

// A task's picture filling its frame (cropped, aspect kept), with a spinner on the window colour
// while it loads and a 0.3 s fade-in. Without an address: the "photo" symbol, 50 points, faded,
// on the grey fade. Callers size it; the corners are rounded by `cornerRadius` (0 = square).
// With followsPictureAspect() the widget's height follows the picture's proportions at its width.
class BigRoundedImage : public QWidget
{
    Q_OBJECT
public:
    explicit BigRoundedImage(QWidget *parent = nullptr);

    void setImageURL(const std::optional<QUrl> &url);
    const std::optional<QUrl> &imageURL() const { return m_url; }
    void setCornerRadius(qreal radius);
    void setFollowsPictureAspect(bool follow);
    // Told with the picture once it has loaded (the detail page passes nothing that acts on it).
    void setLoadedCallback(std::function<void(const QImage &)> block) { m_block = std::move(block); }

    bool showsPicture() const;
    bool isLoading() const;
    // Height over width of the picture, once known.
    std::optional<qreal> pictureAspect() const { return m_aspect; }
    RemoteImageView *imageView() const { return m_image; }

    bool hasHeightForWidth() const override { return m_follow && m_aspect.has_value(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int missingSymbolSide = 50;
    static constexpr qreal missingSymbolOpacity = 0.6;

Q_SIGNALS:
    void pictureAspectChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncSpinner();
    void learnAspect();

    std::optional<QUrl> m_url;
    qreal m_radius = 0;
    bool m_follow = false;
    std::optional<qreal> m_aspect;
    quint64 m_aspectTicket = 0;
    std::function<void(const QImage &)> m_block;
    RemoteImageView *m_image;
    ActivityIndicator *m_spinner;
    QImage m_background;
    QString m_backgroundFor;
};

// A small round picture of a task's portrait or template with a gradient ring over it and a soft
// grey shadow; the spinner while it loads. Without an address: the "photo" symbol in the circle,
// no ring, no shadow. The widget is the circle plus room for the shadow around it.
class SmallRoundImage : public QWidget
{
    Q_OBJECT
public:
    SmallRoundImage(qreal length, const QLinearGradient &border, qreal borderWidth, QWidget *parent = nullptr);

    void setImageURL(const std::optional<QUrl> &url);
    const std::optional<QUrl> &imageURL() const { return m_url; }

    bool hasRing() const { return m_url.has_value(); }
    bool showsPicture() const;
    qreal length() const { return m_length; }
    QRect circleRect() const;
    RemoteImageView *imageView() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int shadowMargin = 5;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Picture;
    qreal m_length;
    QLinearGradient m_border;
    qreal m_borderWidth;
    std::optional<QUrl> m_url;
    CachedShadow m_shadow;
    Picture *m_picture;
    ActivityIndicator *m_spinner;
};
