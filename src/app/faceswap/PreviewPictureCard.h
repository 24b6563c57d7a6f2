#pragma once

#include "UIKit/CardFrame.h"
#include "platform/ImageLoader.h"

#include <QImage>
#include <QTimer>
#include <QUrl>

#include <optional>

class QVariantAnimation;

// One picture of the new-task preview, as a card as wide as it is told: the whole picture at that
// width (the card as high as the picture then is), a "photo" symbol while there is none or it is
// loading, and an empty card `emptyHeight` high when there is no address. The picture comes
// through the image loader at the card's size and fades in.
class PreviewPictureCard : public CardFrame
{
    Q_OBJECT
public:
    explicit PreviewPictureCard(QWidget *parent = nullptr);
    ~PreviewPictureCard() override;

    // A service address, or a file the user picked.
    void setAddress(const std::optional<QUrl> &address);
    std::optional<QUrl> address() const { return m_address; }
    void setCardWidth(int width);
    void setLoader(ImageLoader *loader);

    bool showsPicture() const { return !m_image.isNull(); }
    QImage picture() const { return m_image; }
    // The height the card takes for its width: the picture's at that width, else square while it
    // loads, else `emptyHeight`.
    int cardHeight() const;

    static constexpr int emptyHeight = 400;
    static constexpr qreal cornerRadius = 22;
    static constexpr qreal outlineWidth = 4;

Q_SIGNALS:
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const QImage &framedPicture();
    void request();
    void cancel();
    void resizeToContent();
    ImageLoader &loader() const;

    std::optional<QUrl> m_address;
    int m_width = 200;
    QImage m_image;
    QImage m_framed; // m_image fitted and rounded to the card, at the card's size
    qint64 m_framedKey = 0;
    int m_imageWidth = 0; // the card width the picture was made for
    ImageLoader::Ticket m_ticket = 0;
    ImageLoader *m_loader = nullptr;
    QTimer m_resizeSettle;
    QVariantAnimation *m_fade;
    qreal m_opacity = 1;
};
