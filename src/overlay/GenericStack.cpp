/*
 * Computes where views go, from their sizes alone and without touching a widget. A row or column
 * is first measured as one block including its insets, alignedRect() places that block in the
 * area, and a cursor then walks through it. The results come in the order of `sizes`, so callers
 * can match them by index, and nothing shrinks a block that is larger than the area.
 */
#include "overlay/GenericStack.h"

#include <algorithm>

QRectF alignedRect(const QSizeF &size, const QRectF &area, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    // Leading and trailing follow the direction unless absolute; a missing axis centres.
    Qt::Alignment a = alignment;
    // The XOR swaps the two flags: left alone becomes right, and right becomes left. Centred
    // alignment has neither flag and stays as it is.
    if (direction == Qt::RightToLeft && !(a & Qt::AlignAbsolute) && (a & (Qt::AlignLeft | Qt::AlignRight)))
        a ^= Qt::AlignLeft | Qt::AlignRight;
    double x = area.left() + (area.width() - size.width()) / 2;
    double y = area.top() + (area.height() - size.height()) / 2;
    if (a & Qt::AlignLeft)
        x = area.left();
    else if (a & Qt::AlignRight)
        x = area.right() - size.width();
    if (a & Qt::AlignTop)
        y = area.top();
    else if (a & Qt::AlignBottom)
        y = area.bottom() - size.height();
    // QRectF::right() is left + width, so these are exact.
    return QRectF(QPointF(x, y), size);
}

QList<QRectF> genericStackLayout(const QRectF &area, ContainerViewDisplayType displayType, Qt::Alignment alignment,
                                 double spacing, const ContainerEdgeInsets &insets, const QList<QSizeF> &sizes,
                                 Qt::LayoutDirection direction)
{
    QList<QRectF> rects;
    if (displayType == ContainerViewDisplayType::stacking) {
        for (const auto &s : sizes)
            rects << alignedRect(s, area, Qt::AlignCenter, direction);
        return rects;
    }
    const bool horizontal = displayType == ContainerViewDisplayType::horizontal;
    double along = 0;
    double across = 0;
    for (const auto &s : sizes) {
        along += horizontal ? s.width() : s.height();
        across = std::max(across, horizontal ? s.height() : s.width());
    }
    // Gaps lie only between views: widths 100, 50 and 80 with spacing 3 give 230 + 6 = 236. The
    // check keeps an empty list from yielding minus one gap.
    if (!sizes.isEmpty())
        along += spacing * double(sizes.size() - 1);
    const QSizeF stack = horizontal ? QSizeF(along, across) : QSizeF(across, along);
    const bool rtl = direction == Qt::RightToLeft;
    const double left = rtl ? insets.trailing : insets.leading;
    const double right = rtl ? insets.leading : insets.trailing;
    const QSizeF block(stack.width() + left + right, stack.height() + insets.top + insets.bottom);
    // The insets are aligned as part of the block, so with bottom alignment a bottom inset of 20
    // keeps the views 20 above the area's edge.
    const QRectF placed = alignedRect(block, area, alignment, direction);
    const QRectF inner = placed.adjusted(left, insets.top, -right, -insets.bottom);

    // From right to left, the cursor starts at the right edge and marks each view's right side, so
    // the first view ends up rightmost.
    double cursor = horizontal ? (rtl ? inner.right() : inner.left()) : inner.top();
    for (const auto &s : sizes) {
        if (horizontal) {
            const double x = rtl ? cursor - s.width() : cursor;
            rects << QRectF(QPointF(x, inner.top() + (inner.height() - s.height()) / 2), s);
            cursor += rtl ? -(s.width() + spacing) : s.width() + spacing;
        } else {
            rects << QRectF(QPointF(inner.left() + (inner.width() - s.width()) / 2, cursor), s);
            cursor += s.height() + spacing;
        }
    }
    return rects;
}
