#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QColor;
class QPainter;
class QPixmap;

// Qt's raster engine hands a blend of about a hundred rows or more to its shared thread pool in
// pieces and waits for them all. On a busy machine the hand-off costs more than the blend: a
// translucent fill of a whole window takes 0.3 ms in place, and handed off 0.7 ms as a rule and up
// to 8 ms. These draw the same pixels in bands of fewer rows, each of which the engine blends in
// place. Painters that rotate or shear draw in one go.
namespace RasterBands {

// Device rows per band: under the engine's threshold.
inline constexpr int deviceRows = 64;

// `rect` filled with `color` (at the painter's opacity), as QPainter::fillRect does.
void fillRect(QPainter &painter, const QRect &rect, const QColor &color);

// `pixmap` drawn unscaled with its top left at `at`, as QPainter::drawPixmap does.
void drawPixmap(QPainter &painter, const QPoint &at, const QPixmap &pixmap);

// `draw` run once per band of `area`, the painter clipped to the band: for drawing that is not
// ours (a style's), which paints the same pixels whatever part of it is clipped away.
void clipped(QPainter &painter, const QRect &area, const std::function<void()> &draw);

// The logical rows of a band for this painter; 0 when it should draw in one go.
int bandRows(const QPainter &painter);

} // namespace RasterBands
