#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class RemoteImageView;

// The round picture of a status-bar slot and of an upload row: the picture at a service address or
// a picked file, filling a circle with a white ring and a soft grey shadow. Until the picture is
// there, and for good without an address or when it cannot be loaded, the placeholder symbol (if
// any) fills the frame instead.
class StatuBarIconImageView : public QWidget
{
    Q_OBJECT
public:
    // `imgSizeRadius` is the edge of the picture frame; the widget adds room for the shadow.
    explicit StatuBarIconImageView(qreal imgSizeRadius, QWidget *parent = nullptr);

    static constexpr int shadowMargin = 5;
    static constexpr qreal ringWidth = 2.5;

    void setUrl(const std::optional<QUrl> &url);
    std::optional<QUrl> url() const { return m_url; }
    // An empty symbol leaves the frame empty.
    void setPlaceholder(const QString &symbolName, const QColor &tint);
    QColor placeholderTint() const { return m_tint; }

    // The picture has arrived and is shown (not the placeholder).
    bool showsPicture() const;
    // Where the picture sits, in this widget's coordinates.
    QRect pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Picture;
    qreal m_edge;
    std::optional<QUrl> m_url;
    QString m_symbol;
    QColor m_tint;
    Picture *m_picture;
};
