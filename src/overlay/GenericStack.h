#pragma once

#include "overlay/ContainerConfiguration.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

// Lays views of the given sizes out in `area`: side by side (each centred vertically) or one above
// the other (each centred horizontally), `spacing` apart, the whole inset by `insets` and placed by
// `alignment`; or stacked, each centred, ignoring alignment, spacing and insets.
QList<QRectF> genericStackLayout(const QRectF &area, ContainerViewDisplayType displayType, Qt::Alignment alignment,
                                 double spacing, const ContainerEdgeInsets &insets, const QList<QSizeF> &sizes,
                                 Qt::LayoutDirection direction = Qt::LeftToRight);

// `size` placed in `area` by `alignment` (a missing axis centres).
QRectF alignedRect(const QSizeF &size, const QRectF &area, Qt::Alignment alignment,
                   Qt::LayoutDirection direction = Qt::LeftToRight);
