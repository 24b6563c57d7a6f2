/*
 * Lays out two picture cards with captions and a dotted arrow between them in a scrolling column,
 * and keeps the cards in step with the two selections held by GlobalKeys. A change of either
 * selection runs follow(), which turns both records into addresses and hands them to the cards;
 * fetching and drawing the pictures is left to the cards. A resize changes only the card widths,
 * and a language change only the caption texts.
 */
#include "app/faceswap/PreviewNewTaskView.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "app/faceswap/PreviewPictureCard.h"
#include "app/shell/GlobalKeys.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPadding = 16;       // the default padding around the content and the captions
constexpr int kPortraitTop = 20;
constexpr int kDots = 5;
constexpr int kDotSide = 8;
constexpr int kArrowSide = 18;     // a title-sized arrow
constexpr int kConnectorGap = 2;   // above and below each dot and the arrow
constexpr int kConnectorSpacing = 6;
} // namespace

// Five dots and a downward arrow in the theme colour, from the portrait to the template.
class PreviewNewTaskView::Connector : public QWidget
{
public:
    explicit Connector(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // This sum must match the steps in paintEvent(), or the arrow is cut off. Five dots take 5
        // * (8 + 4) = 60, the arrow 18 + 4 = 22 and the spacings 5 * 6 = 30, 112 in all; the
        // painted arrow starts at 5 * 18 + 2 = 92 and ends at 110, leaving its gap of 2 below.
        setFixedHeight(kDots * (kDotSide + 2 * kConnectorGap) + kArrowSide + 2 * kConnectorGap
                       + kDots * kConnectorSpacing);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal ratio = devicePixelRatioF();
        const QColor tint = Color::appThemeColor();
        const QImage dot = kitIconImage(QStringLiteral("circle.fill"), QSize(kDotSide, kDotSide), ratio, tint);
        const QImage arrow = kitIconImage(QStringLiteral("arrowtriangle.down.fill"), QSize(kArrowSide, kArrowSide),
                                          ratio, tint);
        int y = 0;
        for (int i = 0; i < kDots; ++i) {
            y += kConnectorGap;
            p.drawImage(QRect((width() - kDotSide) / 2, y, kDotSide, kDotSide), dot);
            y += kDotSide + kConnectorGap + kConnectorSpacing;
        }
        p.drawImage(QRect((width() - kArrowSide) / 2, y + kConnectorGap, kArrowSide, kArrowSide), arrow);
    }
};

PreviewNewTaskView::PreviewNewTaskView(QWidget *parent) : PreviewNewTaskView(GlobalKeys::shared(), parent) {}

// The cards and captions start without a parent; the column layout gives them to the content
// widget, which setWidget() then hands to the scroll area.
PreviewNewTaskView::PreviewNewTaskView(GlobalKeys &keys, QWidget *parent)
    : QScrollArea(parent), m_keys(keys), m_portrait(new PreviewPictureCard), m_portraitCaption(new QLabel),
      m_template(new PreviewPictureCard), m_templateCaption(new QLabel)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kConnectorSpacing);
    // With the equal stretch at the end, this centres the column when the page is taller than its
    // content; both shrink to nothing once it has to scroll.
    column->addStretch(1);
    column->addSpacing(kPortraitTop);
    column->addWidget(m_portrait, 0, Qt::AlignHCenter);
    for (QLabel *caption : {m_portraitCaption, m_templateCaption}) {
        caption->setAlignment(Qt::AlignCenter);
        caption->setContentsMargins(0, kPadding / 2, 0, kPadding / 2);
    }
    column->addWidget(m_portraitCaption);
    auto *connector = new Connector(content);
    column->addSpacing(kPadding);
    column->addWidget(connector);
    column->addSpacing(kPadding);
    column->addWidget(m_template, 0, Qt::AlignHCenter);
    column->addWidget(m_templateCaption);
    column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);

    connect(&m_keys, &GlobalKeys::selectedMeChanged, this, &PreviewNewTaskView::follow);
    connect(&m_keys, &GlobalKeys::selectedJinChanged, this, &PreviewNewTaskView::follow);
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    retranslateUi();
    // The signals report only later changes, so the selection that already exists is read here.
    follow();
}

int PreviewNewTaskView::cardWidth(qreal pageWidth)
{
    // A page 300 wide gives cards of 210; one of 100 gives 70, raised to 80, and one of 1000 gives
    // 700, cut to 400.
    return std::clamp(qRound(pageWidth * widthShare), narrowest, widest);
}

std::optional<QUrl> PreviewNewTaskView::pictureAddress(const std::optional<JIN> &jin)
{
    if (!jin)
        return std::nullopt;
    return jin->imageUrl ? jin->imageUrl : jin->localUrl;
}

void PreviewNewTaskView::follow()
{
    // Both cards are set whichever selection changed: a card ignores an address it already has, so
    // the other one does not reload.
    m_portrait->setAddress(pictureAddress(m_keys.selectedMe()));
    m_template->setAddress(pictureAddress(m_keys.selectedJin()));
}

void PreviewNewTaskView::retranslateUi()
{
    m_portraitCaption->setText(localized(QStringLiteral("人脸")));
    m_templateCaption->setText(localized(QStringLiteral("垫图")));
}

void PreviewNewTaskView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // This is the width of the scroll area, not of its viewport, so a vertical scroll bar coming
    // or going does not change the cards and, through their height, the need for the bar.
    const int w = cardWidth(width());
    m_portrait->setCardWidth(w);
    m_template->setCardWidth(w);
}
