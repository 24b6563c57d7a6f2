#pragma once

#include "overlay/Message.h"

#include <QImage>
#include <QWidget>

// The toast card: a capsule with an optional tinted icon (at most 20 x 20), a bold title and an
// optional smaller subtitle at 70 % opacity, over a translucent fill with a thin outline and a soft
// shadow. Texts are shown exactly as given and wrap, centred, when the card is narrow.
class HUDView : public QWidget
{
    Q_OBJECT
public:
    HUDView(const QString &title, const std::optional<QString> &subTitle, const HUDImageInfo &imageInfo,
            QWidget *parent = nullptr);

    QString title() const { return m_title; }
    std::optional<QString> subTitle() const { return m_subTitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The capsule itself, without the top padding and the shadow's room.
    QRect cardRect() const;

    // Room above the card, and the widest a card grows before it wraps.
    static constexpr int topPadding = 12;
    static constexpr int maximumCardWidth = 560;
    // The room the card's shadow takes beside and below it, outside the box a layout should give it.
    static QMargins shadowRoom();
    // Loads the cards' fonts for `context`'s font ahead of the first card, a face per turn of the
    // event loop, so the first toast does not load them all inside one turn; it starts once
    // `context`'s window has painted its first frame, which it would only delay.
    static void prepareFonts(QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Metrics
    {
        int cardWidth = 0;
        int cardHeight = 0;
        QSizeF iconSize;
        double textWidth = 0;
        double titleHeight = 0;
        double subtitleHeight = 0;
    };
    Metrics measure(int cardWidth) const;
    // The capsule, its icon, texts and outline, in `card`.
    void paintCard(QPainter &p, const QRect &card, bool dark, const QColor &textColor) const;
    int naturalCardWidth() const;

    QString m_title;
    std::optional<QString> m_subTitle;
    HUDImageInfo m_imageInfo;
    mutable std::optional<Metrics> m_metrics; // of the last width measured
    mutable int m_naturalCardWidth = -1;
    QImage m_card; // the card as last drawn, with the look it was drawn in
    bool m_cardDark = false;
    QColor m_cardText;
};
