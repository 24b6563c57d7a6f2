#pragma once

#include <QList>
#include <QRectF>

// Where the cells of a mosaic go: a grid of equal columns whose cells span whole tracks, packed
// densely (each cell takes the first place, row by row from the top-left, where it fits, so a
// later small cell fills a hole an earlier big one left). Rows are square tracks: a row is as high
// as a column is wide. Pure functions; the mosaic views only apply them.
namespace MosaicLayout {

struct Span
{
    int columns = 1;
    int rows = 1;
};

struct Placement
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;

    int lastRow() const { return row + rowSpan - 1; }
    bool operator==(const Placement &) const = default;
};

// One placement per span, in order. A span wider than the grid is narrowed to it.
QList<Placement> packDense(const QList<Span> &spans, int columns);
// The number of rows the placements take.
int rowCount(const QList<Placement> &placements);

// Track sizes for a grid `width` wide with `columns` equal columns.
struct Geometry
{
    int columns = 4;
    qreal width = 0;
    qreal hSpacing = 0;
    qreal vSpacing = 0;

    qreal track() const;
    QRectF cellRect(const Placement &placement) const;
    qreal contentHeight(int rows) const;
    // The rows that a band from `top` to `bottom` touches, as [first, last]; last < first when none.
    std::pair<int, int> rowsIn(qreal top, qreal bottom, int rows) const;
};

// The cell a keyboard step leads to from `index`: Left/Right go to the previous and next cell
// in order; Up/Down to the nearest cell wholly above or below, the one whose centre column is
// closest; Home/End to the first and last. Stays put where there is nowhere to go.
enum class Step { Left, Right, Up, Down, Home, End };
int neighbour(const QList<Placement> &placements, int index, Step step);

} // namespace MosaicLayout
