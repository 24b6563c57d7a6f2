/*
 * Paints two kinds of button by hand, and the rounded fill behind the rectangular one. The round
 * button keeps a cached shadow effect and an endless angle animation; hovering and loading only
 * switch these on or off, and painting reads the current angle. The rectangular button sizes
 * itself from its text plus fixed padding, then hands the inner text rectangle to the shared fill
 * function, which grows it back by the same padding.
 */
#include "UIKit/Buttons.h"

#include "UIKit/KitStyles.h"
#include "UIKit/CachedShadow.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>

CircleButton::CircleButton(std::function<void()> action, const QColor &bkgColor, QWidget *parent)
    : QAbstractButton(parent), m_color(bkgColor)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(20, 20));
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
    // The callback runs at each draw of the effect, after m_shadow has been assigned, so it can
    // set the radius from the current size: a 44 × 44 button gets 22. An unchanged radius keeps
    // the cached picture.
    m_shadow = new CachedShadowEffect(QColor(0, 0, 0, 84), shadowBlur, QPointF(0, 0), 0, [this] {
        m_shadow->shadow().setCornerRadius(std::min(width(), height()) / 2.0); // a disc
        return QRectF(rect());
    }, this);
    setGraphicsEffect(m_shadow);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(2000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_rotation = v.toDouble();
        update();
    });
}

void CircleButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading) {
        m_spin->start();
    } else {
        // Stopping leaves the last angle in m_rotation, so it is zeroed by hand and repainted;
        // otherwise the icon would rest tilted.
        m_spin->stop();
        m_rotation = 0;
        update();
    }
    Q_EMIT loadingChanged(loading);
}

qreal CircleButton::shadowRadius() const { return m_shadow->isEnabled() ? shadowBlur : 0; }

void CircleButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    // A disabled effect is bypassed when the widget paints, so the shadow vanishes; shadowRadius()
    // reads the same flag.
    m_shadow->setEnabled(false);
}

void CircleButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    m_shadow->setEnabled(true);
}

void CircleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 2;
    const QRectF disc(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    // Turn about the disc's centre rather than the widget's origin, so the icon or text spins in
    // place. At 44 × 44 the disc is 42 wide, inset by 1.
    p.translate(disc.center());
    p.rotate(m_rotation);
    p.translate(-disc.center());
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(disc);
    if (!icon().isNull()) {
        const QSize is = iconSize();
        icon().paint(&p, QRect(QPoint(int(disc.center().x() - is.width() / 2.0), int(disc.center().y() - is.height() / 2.0)), is));
    } else if (!text().isEmpty()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(disc, Qt::AlignCenter, text());
    }
}

SolidColorButton::SolidColorButton(const QString &text, const QColor &textColor, const QColor &bkgColor,
                                   bool shouldDisabled, std::optional<QFont> font, std::function<void()> tapAction,
                                   QWidget *parent)
    : QPushButton(text, parent), m_textColor(textColor), m_bkgColor(bkgColor)
{
    setFont(font.value_or(roundedSystemFont(15)));
    setEnabled(!shouldDisabled);
    setCursor(Qt::PointingHandCursor);
    if (tapAction)
        connect(this, &QPushButton::clicked, this, [tapAction] { tapAction(); });
}

QSize SolidColorButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 24, fm.height() + 14);
}

void SolidColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    // Take the padding off here and let solidColorBackground add it back, so the fill covers the
    // whole widget: 100 × 30 leaves 76 × 16 for the text and fills 100 × 30. These insets must
    // match the 24 and 14 added in sizeHint().
    const QRectF text = QRectF(rect()).marginsRemoved(QMarginsF(12, 7, 12, 7));
    solidColorBackground(p, text, false, isDown() ? m_bkgColor.darker(115) : m_bkgColor, 6, QMarginsF(12, 7, 12, 7));
    p.setPen(m_textColor);
    p.setFont(font());
    p.drawText(text, Qt::AlignCenter, this->text());
}

QRectF solidColorBackground(QPainter &painter, const QRectF &content, bool drawsOutside, const QColor &color,
                            qreal cornerRadius, const QMarginsF &insets)
{
    // Either way the fill is the content grown by the insets; what differs is which of the two
    // the layout counts as the view's size.
    const QRectF fill = content.marginsAdded(insets);
    Q_UNUSED(drawsOutside);
    // Callers go on drawing with the same painter, so their pen and brush are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(roundedRectPath(fill, cornerRadius));
    painter.restore();
    return fill;
}

QRectF solidColorPanel(QPainter &painter, const QRectF &content, const QColor &color, const QMarginsF &insets)
{
    return solidColorBackground(painter, content, false, color, 6, insets);
}
