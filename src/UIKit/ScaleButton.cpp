/*
 * Paints a text and icon button through a scale kept in m_scale, which one animation moves and the
 * paint handler reads. Pressing and releasing retarget that same animation, and each of its steps
 * stores the new value and asks for a repaint. The scale affects only the painting, so the size
 * hint and the widget's rectangle stay as they are.
 */
#include "UIKit/ScaleButton.h"

#include <QPainter>
#include <QVariantAnimation>

ScaleButton::ScaleButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_animation->stop();
        // Starting from the current scale avoids a jump when a press interrupts the growing back:
        // caught at 0.9, the button runs from 0.9 to 0.8.
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(0.8);
        m_animation->start();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        m_animation->stop();
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(1.0);
        m_animation->start();
    });
}

QSize ScaleButton::sizeHint() const
{
    const QFontMetrics fm(font());
    QSize s(fm.horizontalAdvance(text()), fm.height());
    // A 16 by 16 icon beside text 40 wide gives 16 + 40 + 6 = 62, and the margins make it 70.
    if (!icon().isNull())
        s = QSize(s.width() + iconSize().width() + (text().isEmpty() ? 0 : 6), std::max(s.height(), iconSize().height()));
    return s + QSize(8, 8);
}

void ScaleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c = QRectF(rect()).center();
    // Moving the centre to the origin and back around the scaling keeps it in place, so the button
    // shrinks evenly from all sides.
    p.translate(c);
    p.scale(m_scale, m_scale);
    p.translate(-c);
    QRect content = rect().adjusted(4, 4, -4, -4);
    if (!icon().isNull()) {
        const QSize is = iconSize();
        const int x = text().isEmpty() ? content.center().x() - is.width() / 2 : content.left();
        icon().paint(&p, QRect(QPoint(x, content.center().y() - is.height() / 2), is),
                     Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        content.setLeft(x + is.width() + 6);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(content, icon().isNull() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter), text());
    }
}
