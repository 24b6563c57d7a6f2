/*
 * Provides a sideways shake for a widget, a triangle path, and a card widget that turns between a
 * front and a back face. The card is driven by one number from 0 (front) to 1 (back): setFlipped
 * animates it, and setNumber stores it, lays out the faces and repaints. At rest a live child
 * widget is shown; during a turn both children are hidden and paintEvent draws a snapshot instead,
 * until the animation's end brings the live face back.
 */
#include "UIKit/MotionEffects.h"

#include "UIKit/KitStyles.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

// Each unit holds shakesPerUnit half waves, so the offset is back at zero at whole units. With
// amount 10 and 3 shakes, 0.5 gives 10 * sin(1.5 pi) = -10.
double shakeOffset(double amount, int shakesPerUnit, double animatableData)
{
    return amount * std::sin(animatableData * 3.141592653589793 * shakesPerUnit);
}

void shake(QWidget *widget, double amount, int shakesPerUnit, int units, int milliseconds)
{
    if (!widget)
        return;
    auto *animation = new QVariantAnimation(widget);
    // Each step is measured from this starting position, not from the last one, so rounding does
    // not add up.
    const QPoint home = widget->pos();
    animation->setStartValue(0.0);
    animation->setEndValue(double(units));
    animation->setDuration(milliseconds);
    QPointer<QWidget> target(widget);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget, [=](const QVariant &v) {
        if (target)
            target->move(home + QPoint(qRound(shakeOffset(amount, shakesPerUnit, v.toDouble())), 0));
    });
    // Puts the widget back exactly where it started, whatever the last step rounded to.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [=] {
        if (target)
            target->move(home);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QPainterPath trianglePath(const QRectF &r)
{
    QPainterPath path;
    path.moveTo(r.center().x(), r.top());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.center().x(), r.top());
    return path;
}

ThreeDimensionalRotationEffect::ThreeDimensionalRotationEffect(QWidget *frontView, QWidget *backView, QSizeF fromFrame,
                                                               QSizeF toFrame, qreal frontCornerRadius,
                                                               std::function<void()> endBlock, QWidget *parent)
    : QWidget(parent),
      m_front(frontView),
      m_back(backView),
      m_from(fromFrame),
      m_to(toFrame),
      m_frontRadius(frontCornerRadius),
      m_endBlock(std::move(endBlock))
{
    // Reparenting hands both faces to this widget, which deletes them with itself, and hides them
    // until layoutFaces shows one.
    m_front->setParent(this);
    m_back->setParent(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(500);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setNumber(v.toDouble()); });
    // Runs when a turn reaches its end, not when setFlipped stops it halfway, so an interrupted
    // turn does not call the end block. The animation is no longer running here, so layoutFaces
    // shows the live face.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_snapshot = QPixmap();
        layoutFaces();
        if (m_endBlock)
            m_endBlock();
    });
    layoutFaces();
}

QSize ThreeDimensionalRotationEffect::sizeHint() const
{
    // Takes the larger of each dimension, so the card fits at every point of the turn.
    return QSizeF(std::max(m_from.width(), m_to.width()), std::max(m_from.height(), m_to.height())).toSize();
}

QSizeF ThreeDimensionalRotationEffect::cardSize() const
{
    // Blends the two sizes linearly: from 100x100 to 200x300, the card is 150x200 at 0.5.
    return QSizeF(m_from.width() + (m_to.width() - m_from.width()) * m_number,
                  m_from.height() + m_number * (m_to.height() - m_from.height()));
}

void ThreeDimensionalRotationEffect::setFlipped(bool flipped, bool animated)
{
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    // Listeners hear of the flip before the card moves; the end block follows once it has arrived,
    // which without animation is before this call returns.
    Q_EMIT flippedChanged(flipped);
    const double target = flipped ? 1.0 : 0.0;
    if (!animated) {
        setNumber(target);
        if (m_endBlock)
            m_endBlock();
        return;
    }
    m_animation->stop();
    // Starting from the current number lets a flip reversed in mid-turn go back from where it is,
    // without a jump.
    m_animation->setStartValue(m_number);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ThreeDimensionalRotationEffect::setNumber(double number)
{
    m_number = std::clamp(number, 0.0, 1.0);
    layoutFaces();
    update();
}

void ThreeDimensionalRotationEffect::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFaces();
}

void ThreeDimensionalRotationEffect::layoutFaces()
{
    const QSizeF card = cardSize();
    const QRect box = QRectF(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card).toRect();
    QWidget *shown = backOnTop() ? m_back : m_front;
    QWidget *hidden = backOnTop() ? m_front : m_back;
    hidden->hide();
    shown->setGeometry(box);
    const bool turning = m_animation->state() == QAbstractAnimation::Running;
    if (turning) {
        // While turning, the face is drawn from a snapshot squeezed by the turn.
        if (m_snapshot.isNull() || m_snapshot.size() != box.size() * devicePixelRatioF())
            m_snapshot = shown->grab();
        shown->hide();
    } else {
        shown->show();
        // The mask is in the face's own coordinates, so the path starts at 0, 0 and not at the
        // box's position.
        QPainterPath clip = roundedRectPath(QRectF(QPointF(0, 0), QSizeF(box.size())), cornerRadius());
        shown->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
}

void ThreeDimensionalRotationEffect::paintEvent(QPaintEvent *)
{
    if (m_animation->state() != QAbstractAnimation::Running || m_snapshot.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF card = cardSize();
    // The turn seen from the front: the width shrinks with |cos| of the angle.
    const qreal squeeze = std::abs(std::cos(m_number * 3.141592653589793));
    const QRectF box(QPointF((width() - card.width() * squeeze) / 2, (height() - card.height()) / 2),
                     QSizeF(card.width() * squeeze, card.height()));
    p.setClipPath(roundedRectPath(box, cornerRadius()));
    p.fillRect(box, Qt::white);
    p.drawPixmap(box, m_snapshot, QRectF(m_snapshot.rect()));
}
