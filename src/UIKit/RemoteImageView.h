#pragma once

#include "platform/ImageLoader.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

// Shows a placeholder symbol until the picture at an address (http/https, or a file the user
// picked) has arrived, then fades the picture in. The request is made at the widget's size times
// its device pixel ratio, renewed when the widget grows, and cancelled when the address changes, the
// widget is hidden or it goes away.
class RemoteImageView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
public:
    enum class ContentMode { Fit, Fill };
    enum class State { Empty, Loading, Loaded, Failed };
    Q_ENUM(State)

    explicit RemoteImageView(QWidget *parent = nullptr);
    ~RemoteImageView() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    void setPickedFile(const QString &path);
    void clear();

    void setPlaceholderSymbol(const QString &symbolName, const QColor &tint = QColor(0x9E, 0x9E, 0x9E));
    void setPlaceholderBackground(const QColor &color);
    void setContentMode(ContentMode mode);
    void setCornerRadius(qreal radius);
    void setFadeDuration(int milliseconds);      // 300 by default; 0 = none
    void setLoader(ImageLoader *loader);         // the shared loader unless set

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    QString errorText() const { return m_error; }

    QSize sizeHint() const override { return QSize(80, 80); }

Q_SIGNALS:
    void urlChanged(const QUrl &url);
    void loaded();
    void failed(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class FadeClock;
    void setSource(const QUrl &url, bool pickedFile);
    void request();
    void cancelRequest();
    void restyle();
    void updateSoon();
    const QImage &displayImage();
    const QPixmap &placeholderPixmap();
    ImageLoader &loader() const;

    QUrl m_url;
    bool m_pickedFile = false;
    QImage m_image;
    QSize m_requestedPoints;
    QString m_error;
    State m_state = State::Empty;
    ImageLoader::Ticket m_ticket = 0;
    QPointer<ImageLoader> m_loader;
    QString m_placeholder = QStringLiteral("photo");
    QColor m_placeholderTint = QColor(0x9E, 0x9E, 0x9E);
    QColor m_placeholderBackground;
    ContentMode m_mode = ContentMode::Fit;
    qreal m_radius = 0;
    int m_fadeMs = 300;
    qreal m_opacity = 1.0;
    QImage m_display;        // the picture fitted, cropped and rounded for the current size, when
                             // the loader's is not already that
    QPixmap m_placeholderCache;
};
