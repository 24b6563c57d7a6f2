/*
 * Turns spans into grid positions, and those into pixel rectangles, row ranges and keyboard
 * targets. packDense works in whole tracks and knows nothing of pixels; Geometry derives sizes
 * from the width on each call, so a new width needs no repacking while the column count stays the
 * same. A placement has the index of its span, and neighbour answers in those same indices.
 */
#include "UIKit/MosaicLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace MosaicLayout {

namespace {

// Which tracks are taken, grown a row at a time.
class Occupancy
{
public:
    explicit Occupancy(int columns) : m_columns(columns) {}

    // Rows past the grown area count as free, so a tall span may reach below it. Testing the width
    // first keeps the column index within its row.
    bool fits(int row, int column, const Span &span)
    {
        if (column + span.columns > m_columns)
            return false;
        for (int r = row; r < row + span.rows; ++r) {
            for (int c = column; c < column + span.columns; ++c) {
                if (taken(r, c))
                    return false;
            }
        }
        return true;
    }
    void take(int row, int column, const Span &span)
    {
        for (int r = row; r < row + span.rows; ++r) {
            grow(r);
            for (int c = column; c < column + span.columns; ++c)
                m_cells[size_t(r) * size_t(m_columns) + size_t(c)] = true;
        }
        // Rows that are full stay full: the next search starts below them.
        while (m_firstOpenRow < rows() && rowFull(m_firstOpenRow))
            ++m_firstOpenRow;
    }
    int firstOpenRow() const { return m_firstOpenRow; }

private:
    int rows() const { return int(m_cells.size() / size_t(m_columns)); }
    bool taken(int row, int column) const
    {
        return row < rows() && m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }
    bool rowFull(int row) const
    {
        for (int c = 0; c < m_columns; ++c) {
            if (!taken(row, c))
                return false;
        }
        return true;
    }
    // Cells are stored row after row, so adding whole rows leaves the earlier offsets valid.
    void grow(int row)
    {
        if (row >= rows())
            m_cells.resize(size_t(row + 1) * size_t(m_columns), false);
    }

    int m_columns;
    int m_firstOpenRow = 0;
    std::vector<bool> m_cells;
};

qreal centreColumn(const Placement &p)
{
    return p.column + p.columnSpan / 2.0;
}

} // namespace

QList<Placement> packDense(const QList<Span> &spans, int columns)
{
    QList<Placement> out;
    if (columns < 1)
        return out;
    out.reserve(spans.size());
    Occupancy grid(columns);
    for (Span span : spans) {
        span.columns = std::clamp(span.columns, 1, columns);
        span.rows = std::max(span.rows, 1);
        // Restarting at the first open row for each span is what fills holes. With 3 columns, a
        // 2x2 span takes row 0, column 0; a span 2 wide and 1 high lands in row 2; a 1x1 then goes
        // back to row 0, column 2. The loop ends because a clamped span fits in an untouched row.
        for (int row = grid.firstOpenRow();; ++row) {
            int column = 0;
            while (column < columns && !grid.fits(row, column, span))
                ++column;
            if (column < columns) {
                grid.take(row, column, span);
                out << Placement{row, column, span.rows, span.columns};
                break;
            }
        }
    }
    return out;
}

int rowCount(const QList<Placement> &placements)
{
    int rows = 0;
    for (const Placement &p : placements)
        rows = std::max(rows, p.row + p.rowSpan);
    return rows;
}

qreal Geometry::track() const
{
    if (columns < 1)
        return 0;
    // A width of 400 with 4 columns and gaps of 8 gives (400 - 24) / 4 = 94; gaps wider than the
    // grid give 0.
    return std::max<qreal>(0, (width - (columns - 1) * hSpacing) / columns);
}

QRectF Geometry::cellRect(const Placement &p) const
{
    const qreal t = track();
    // A span also covers the gaps inside it: with tracks of 94 and gaps of 8, two columns are 196
    // wide.
    return QRectF(p.column * (t + hSpacing), p.row * (t + vSpacing), p.columnSpan * t + (p.columnSpan - 1) * hSpacing,
                  p.rowSpan * t + (p.rowSpan - 1) * vSpacing);
}

qreal Geometry::contentHeight(int rows) const
{
    return rows > 0 ? rows * track() + (rows - 1) * vSpacing : 0;
}

std::pair<int, int> Geometry::rowsIn(qreal top, qreal bottom, int rows) const
{
    const qreal pitch = track() + vSpacing;
    if (rows < 1 || pitch <= 0 || bottom < top)
        return {0, -1};
    // The gap under a row counts as that row. With a pitch of 102 and 3 rows, a band from 150 to
    // 310 gives [1, 2]. A band past the end gives [rows, rows - 1], which is empty.
    const int first = std::clamp(int(std::floor(std::max<qreal>(top, 0) / pitch)), 0, rows);
    const int last = std::clamp(int(std::floor(bottom / pitch)), -1, rows - 1);
    return {first, last};
}

int neighbour(const QList<Placement> &placements, int index, Step step)
{
    const int count = int(placements.size());
    if (count == 0)
        return -1;
    if (index < 0 || index >= count)
        return 0;
    switch (step) {
    case Step::Left:
        return std::max(0, index - 1);
    case Step::Right:
        return std::min(count - 1, index + 1);
    case Step::Home:
        return 0;
    case Step::End:
        return count - 1;
    case Step::Up:
    case Step::Down:
        break;
    }
    const Placement &from = placements.at(index);
    const bool down = step == Step::Down;
    // Still equal to index means no candidate yet, as a cell is never above or below itself; it is
    // also the answer when none is found.
    int best = index;
    int bestRow = 0;
    qreal bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const Placement &p = placements.at(i);
        const bool candidate = down ? p.row > from.lastRow() : p.lastRow() < from.row;
        if (!candidate)
            continue;
        // The nearest row first (the first row below, or the last row above), then the column.
        const int row = down ? p.row : -p.lastRow();
        const qreal distance = std::abs(centreColumn(p) - centreColumn(from));
        // Rows are negated for Up, so the smaller value is nearer in both directions. Strict
        // comparisons leave a full tie to the lower index.
        if (best == index || row < bestRow || (row == bestRow && distance < bestDistance)) {
            best = i;
            bestRow = row;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace MosaicLayout
