#pragma once

#include "platform/ImageCanvas.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QAbstractButton;
class QPainter;
class QWidget;

// Painting helpers and small presets shared by the kit's widgets and the screens.

// The system font at a pixel size (the desktop has no rounded design; the app font family is used).
QFont roundedSystemFont(qreal size, std::optional<QFont::Weight> weight = std::nullopt);

// roundedRectPath (platform/ImageCanvas.h) draws the kit's rounded rectangles; `continuous`
// corners are approximated by a slightly larger radius curve, which reads the same at these sizes.

// Adaptive grid columns: as many columns of at least `minimum` as fit, none wider than `maximum`.
struct AdaptiveGrid
{
    qreal minimum = 90;
    qreal maximum = 200;
    qreal spacing = 0;

    int columnCount(qreal width) const;
    qreal columnWidth(qreal width) const;

    static const AdaptiveGrid &adaptiveDefault();
};

// The card outline: a rounded stroke of `lineWidth` in `color` (nothing for width 0).
void paintCardOutline(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius, qreal lineWidth);

// A horizontal fade from `color` to clear at the leading edge and back at the trailing edge,
// each at most `width` wide.
void paintEdgeFades(QPainter &painter, const QRectF &rect, const QColor &color, qreal width);

// Draws `tile` over `target` in nine parts: the corners, `corner` points square, as they are; the
// edges stretched along their length (the tile must not change along them); the middle, when
// `middle`, stretched both ways. A target too small for nine parts gets the tile stretched whole.
void drawNinePatch(QPainter &painter, const QRect &target, const QImage &tile, int corner, bool middle);

// Raises the widgets so that a later date lies above an earlier one.
void raiseByDate(QList<QPair<QWidget *, QDateTime>> widgets);

// Gives the widget a drop shadow of its rectangle with corners of `cornerRadius` (the widget's one
// graphics effect, a CachedShadowEffect).
void applyShadow(QWidget *widget, const QColor &color, qreal blurRadius, QPointF offset, qreal cornerRadius = 0);

// The plain button style: the label alone, no bezel or background; it still clicks.
void applyPlainStyle(QAbstractButton *button);
