/*
 * Measures, elides and paints a line of text by way of a picture that is drawn once and then
 * copied. The setters store their value and ask for a repaint; a text of another width or a new
 * font also makes the layout read the size hints again. paintEvent works from the stored text,
 * gradient and alignment: it elides, places the result, builds a key from what shapes the look,
 * and hands RasterBands a callback that does the drawing.
 */
#include "UIKit/GradientText.h"

#include "AppBasic/RasterBands.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

GradientText::GradientText(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GradientText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // Measured before m_text is overwritten, since it compares the old width with the new. A text
    // of equal width needs a repaint but no new layout pass.
    const bool resized = fontMetrics().horizontalAdvance(text) != fontMetrics().horizontalAdvance(m_text);
    m_text = text;
    if (resized)
        updateGeometry();
    update();
}

void GradientText::setGradient(const QLinearGradient &gradient)
{
    m_gradient = gradient;
    update();
}

void GradientText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize GradientText::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(m_text) + 2, metrics.height());
}

QSize GradientText::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for four ellipses, or the full hint where that is smaller: with a 12-pixel ellipsis, a
    // 200-pixel text may shrink to 48, while a 30-pixel text asks for its 32.
    return QSize(std::min(sizeHint().width(), metrics.horizontalAdvance(QStringLiteral("…")) * 4), metrics.height());
}

void GradientText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void GradientText::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    const QFontMetrics metrics = fontMetrics();
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
    // Leading and trailing are resolved against the layout direction here, so bounds already holds
    // the mirrored place in a right-to-left layout.
    const QRect bounds = QStyle::alignedRect(layoutDirection(), m_alignment,
                                             QSize(metrics.horizontalAdvance(shown), metrics.height()), rect());
    const QGradientStops stops = m_gradient.stops().isEmpty()
        ? QGradientStops{{0, palette().color(QPalette::WindowText)}, {1, palette().color(QPalette::WindowText)}}
        : m_gradient.stops();
    // Glyphs blended through a gradient go to Qt's pool (see RasterBands.h): the text is drawn
    // once per look and copied.
    const QString key = QStringLiteral("gradient text %1 %2,%3 %4,%5 %6,%7 %8")
                            .arg(font().key())
                            .arg(bounds.x()).arg(bounds.y())
                            .arg(m_gradient.start().x()).arg(m_gradient.start().y())
                            .arg(m_gradient.finalStop().x()).arg(m_gradient.finalStop().y())
                            .arg(shown)
        + RasterBands::keyOf(stops);
    QPainter p(this);
    RasterBands::drawPicture(p, key, size(), devicePixelRatioF(), [&](QPainter &q) {
        // The stops spread over the text, whatever the widget's width.
        QLinearGradient fill(QPointF(bounds.left() + m_gradient.start().x() * bounds.width(),
                                     bounds.top() + m_gradient.start().y() * bounds.height()),
                             QPointF(bounds.left() + m_gradient.finalStop().x() * bounds.width(),
                                     bounds.top() + m_gradient.finalStop().y() * bounds.height()));
        // With bounds starting at 10 and 80 wide, a gradient from x 0 to 1 runs from 10 to 90.
        fill.setStops(stops);
        q.setFont(font());
        q.setLayoutDirection(layoutDirection());
        q.setPen(QPen(QBrush(fill), 1));
        // bounds is as wide as the shown text, so the horizontal flag does not shift it.
        q.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, shown);
    });
}
