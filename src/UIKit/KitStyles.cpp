/*
 * Shared drawing and styling helpers for the kit's views: font choice, column arithmetic, card
 * outlines, edge fades, stacking order, nine-patch images, shadows and plain buttons. They are
 * independent of each other, apart from columnWidth building on columnCount. The painting helpers
 * take a painter that is already open; the widget helpers change the widget they are given.
 */
#include "UIKit/KitStyles.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/CachedShadow.h"

#include <QApplication>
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
    // A pixel size must be above zero, so 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight.value_or(QFont::Normal));
    return font;
}

int AdaptiveGrid::columnCount(qreal width) const
{
    // Written as negated comparisons so that NaN also ends up with one column.
    if (!(width > 0) || !(minimum > 0))
        return 1;
    // n columns need n × minimum + (n - 1) × spacing. Adding one spacing to both sides turns this
    // into a plain division: width 320, minimum 100 and spacing 10 give 330 / 110 = 3 columns. A
    // width below one minimum still gets a column.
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
    // A stroke straddles its path, so moving the path in by half the line width keeps the line
    // inside rect. The radius applies to that inner path.
    const qreal inset = lineWidth / 2.0;
    painter.drawPath(roundedRectPath(rect.adjusted(inset, inset, -inset, -inset), radius));
    painter.restore();
}

void paintEdgeFades(QPainter &painter, const QRectF &rect, const QColor &color, qreal width)
{
    // In a rect narrower than the fade, both fades span its whole width and overlap.
    const qreal w = std::min(width, rect.width());
    if (!(w > 0))
        return;
    QColor clear = color;
    // The same colour at zero alpha, so the fade changes in opacity and not in hue.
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
    // Raising from oldest to newest leaves the newest on top. The stable sort keeps list order for
    // equal dates, so the later entry ends up above.
    std::stable_sort(widgets.begin(), widgets.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (const auto &entry : widgets)
        if (entry.first)
            entry.first->raise();
}

void drawNinePatch(QPainter &p, const QRect &target, const QImage &tile, int corner, bool middle)
{
    const int c = corner;
    // Two corners and at least one unit between them must fit: with a corner of 10, a target under
    // 21 in either direction gets the whole tile scaled instead.
    if (target.width() < 2 * c + 1 || target.height() < 2 * c + 1) {
        p.drawImage(target, tile);
        return;
    }
    const qreal r = tile.devicePixelRatio();
    const qreal far = tile.deviceIndependentSize().width() - c; // where the far corner starts in the tile
    const qreal farDown = tile.deviceIndependentSize().height() - c;
    // A stretched part is a texture fill of a run a row: the long sides and the middle in bands.
    const auto part = [&](const QRect &to, const QRectF &from) {
        // Source rects are given in logical units, but drawImage reads them in image pixels: at
        // ratio 2 a corner of 10 is 20 pixels of the tile.
        RasterBands::clipped(p, to, [&] { p.drawImage(to, tile, QRectF(from.topLeft() * r, from.size() * r)); });
    };
    const int w = target.width() - 2 * c, h = target.height() - 2 * c;
    // QRect::right() is the last column inside the rect, hence the + 1: a target from 0, 100 wide,
    // has right() 99, and with a corner of 10 the right part starts at 90.
    const int left = target.left(), top = target.top(), right = target.right() - c + 1, bottom = target.bottom() - c + 1;
    part(QRect(left, top, c, c), QRectF(0, 0, c, c));
    part(QRect(right, top, c, c), QRectF(far, 0, c, c));
    part(QRect(left, bottom, c, c), QRectF(0, farDown, c, c));
    part(QRect(right, bottom, c, c), QRectF(far, farDown, c, c));
    // Edges and middle stretch a strip one unit wide taken just past the near corner, so the tile
    // must be uniform there.
    part(QRect(left + c, top, w, c), QRectF(c, 0, 1, c));
    part(QRect(left + c, bottom, w, c), QRectF(c, farDown, 1, c));
    part(QRect(left, top + c, c, h), QRectF(0, c, c, 1));
    part(QRect(right, top + c, c, h), QRectF(far, c, c, 1));
    if (middle)
        part(QRect(left + c, top + c, w, h), QRectF(c, c, 1, 1));
}

void applyShadow(QWidget *widget, const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius)
{
    // The widget takes ownership of the effect and drops an earlier one. The callback reads the
    // rect when asked, so it gives the current size after a resize.
    widget->setGraphicsEffect(new CachedShadowEffect(color, blurRadius, offset, cornerRadius,
                                                     [widget] { return QRectF(widget->rect()); }, widget));
}

void applyPlainStyle(QAbstractButton *button)
{
    if (auto *push = qobject_cast<QPushButton *>(button))
        push->setFlat(true);
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    // Replaces a style sheet set on the button before.
    button->setStyleSheet(QStringLiteral("border: none; background: transparent; padding: 0px;"));
    button->setCursor(Qt::PointingHandCursor);
}
