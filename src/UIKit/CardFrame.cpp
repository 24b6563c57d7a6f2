/*
 * Builds a card from three layers: a shadow effect beneath, the rounded fill painted by the card
 * itself, and a child widget that draws the outline over the content. The outline layer reads
 * colour, width and radius from the card at paint time, so changing them needs only a repaint,
 * while the shadow keeps its own copy of the radius. Resizing and adding children both put the
 * outline back on top.
 */
#include "UIKit/CardFrame.h"

#include "UIKit/CachedShadow.h"
#include "UIKit/KitStyles.h"

#include <QChildEvent>
#include <QPainter>

class CardFrame::Outline : public QWidget
{
public:
    explicit Outline(CardFrame *card) : QWidget(card), m_card(card)
    {
        // The layer covers the whole card, so clicks must pass through it to the content below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintCardOutline(p, rect(), m_card->m_outline, m_card->m_radius, m_card->m_lineWidth);
    }

private:
    CardFrame *m_card;
};

CardFrame::CardFrame(QWidget *parent) : CardFrame(QColor(), 12, 0, parent) {}

CardFrame::CardFrame(const QColor &outline, qreal cornerRadius, qreal lineWidth, QWidget *parent)
    : QWidget(parent), m_outline(outline), m_radius(cornerRadius), m_lineWidth(lineWidth)
{
    m_outlineLayer = new Outline(this);
    // The card is its rounded rectangle: the shadow is blurred once per size, not at every paint.
    m_shadow = new CachedShadowEffect(QColor(0, 0, 0, 77), 20, QPointF(0, 6), m_radius, [this] { return QRectF(rect()); }, this);
    setGraphicsEffect(m_shadow);
}

void CardFrame::setOutline(const QColor &color, qreal lineWidth)
{
    m_outline = color;
    m_lineWidth = lineWidth;
    m_outlineLayer->update();
}

void CardFrame::setCornerRadius(qreal radius)
{
    m_radius = radius;
    // Without this the shadow would keep the old corners under the new fill.
    m_shadow->shadow().setCornerRadius(radius);
    update();
    m_outlineLayer->update();
}

void CardFrame::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void CardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill.isValid() ? m_fill : palette().color(QPalette::Base));
    p.drawPath(roundedRectPath(rect(), m_radius));
}

void CardFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_outlineLayer->setGeometry(rect());
    m_outlineLayer->raise();
}

// The outline layer's own arrival is reported while it is being constructed, when m_outlineLayer
// is still null, hence the null test.
void CardFrame::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // Keep the outline above content added later.
    if (event->added() && m_outlineLayer && event->child() != m_outlineLayer)
        m_outlineLayer->raise();
}
