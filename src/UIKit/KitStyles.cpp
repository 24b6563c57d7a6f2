#include "UIKit/KitStyles.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

QFont roundedSystemFont(qreal size, std::optional<QFont::Weight> weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight.value_or(QFont::Normal));
    return font;
}

int AdaptiveGrid::columnCount(qreal width) const
{
    if (!(width > 0) || !(minimum > 0))
        return 1;
    return std::max(1, int(std::floor((width + spacing) / (minimum + spacing))));
}

qreal AdaptiveGrid::columnWidth(qreal width) const
{
    const int n = columnCount(width);
    const qreal w = (width - spacing * (n - 1)) / n;
    return std::clamp(w, 0.0, maximum);
}

const AdaptiveGrid &AdaptiveGrid::adaptiveDefault()
{
    static const AdaptiveGrid grid;
    return grid;
}

void paintCardOutline(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius, qreal lineWidth)
{
    if (!(lineWidth > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2.0;
    painter.drawPath(roundedRectPath(rect.adjusted(inset, inset, -inset, -inset), radius));
    painter.restore();
}

void paintEdgeFades(QPainter &painter, const QRectF &rect, const QColor &color, qreal width)
{
    const qreal w = std::min(width, rect.width());
    if (!(w > 0))
        return;
    QColor clear = color;
    clear.setAlpha(0);
    QLinearGradient leading(rect.left(), 0, rect.left() + w, 0);
    leading.setColorAt(0, color);
    leading.setColorAt(1, clear);
    painter.fillRect(QRectF(rect.left(), rect.top(), w, rect.height()), leading);
    QLinearGradient trailing(rect.right() - w, 0, rect.right(), 0);
    trailing.setColorAt(0, clear);
    trailing.setColorAt(1, color);
    painter.fillRect(QRectF(rect.right() - w, rect.top(), w, rect.height()), trailing);
}

void raiseByDate(QList<QPair<QWidget *, QDateTime>> widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (const auto &entry : widgets)
        if (entry.first)
            entry.first->raise();
}

void applyShadow(QWidget *widget, const QColor &color, qreal blurRadius, QPointF offset)
{
    auto *effect = new QGraphicsDropShadowEffect(widget);
    effect->setColor(color);
    effect->setBlurRadius(blurRadius);
    effect->setOffset(offset);
    widget->setGraphicsEffect(effect);
}

void applyPlainStyle(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        push->setFlat(true);
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("border: none; background: transparent; padding: 0px;"));
    button->setCursor(Qt::PointingHandCursor);
}
