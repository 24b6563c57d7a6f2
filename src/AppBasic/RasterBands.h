#pragma once

#include <QBrush>
#include <QPoint>
#include <QRect>

#include <functional>

class QImage;
class QPainter;
class QPixmap;
class QSize;
class QString;

// Qt's raster engine hands a blend of about a hundred rows or more to its shared thread pool in
// pieces and waits for them all. On a busy machine the hand-off costs more than the blend: a
// translucent fill of a whole window takes 0.3 ms in place, and handed off 0.7 ms as a rule and up
// to 8 ms. These draw the same pixels in bands of fewer rows, each of which the engine blends in
// place. Painters that rotate or shear draw in one go.
namespace RasterBands {

// Device rows per band: under the engine's threshold.
inline constexpr int deviceRows = 64;

// `rect` filled with `brush` (a colour or a gradient, at the painter's opacity), as
// QPainter::fillRect does.
void fillRect(QPainter &painter, const QRect &rect, const QBrush &brush);

// `pixmap` drawn unscaled with its top left at `at`, as QPainter::drawPixmap does.
void drawPixmap(QPainter &painter, const QPoint &at, const QPixmap &pixmap);
// The same for an image, as QPainter::drawImage does.
void drawImage(QPainter &painter, const QPoint &at, const QImage &image);

// An antialiased shape gives the engine several runs of pixels a row, so even a small circle goes
// to the pool, and bands thin enough to stay under it cost more than the pool. What `draw` paints
// into a transparent picture of `size` points at `ratio` instead, once, kept in a cache of its own
// under `key` (with the size and ratio); copied unscaled (drawPixmap above), it blends in place. `key`
// names everything the drawing depends on: colours, shape, the picture drawn in it.
QPixmap picture(const QString &key, const QSize &size, qreal ratio, const std::function<void(QPainter &)> &draw);
// That picture copied with its top left at the painter's origin: a widget's look, drawn once.
void drawPicture(QPainter &painter, const QString &key, const QSize &size, qreal ratio,
                 const std::function<void(QPainter &)> &draw);

// The same for a drawing of shapes, gradients, images and SVG pictures only: no text, icons,
// pixmaps, style or widget painting, which belong to the GUI thread. It is drawn in the engine's
// pool (inRasterPool below), so its antialiased edges blend in place.
QPixmap shapesPicture(const QString &key, const QSize &size, qreal ratio, const std::function<void(QPainter &)> &draw);
void drawShapesPicture(QPainter &painter, const QString &key, const QSize &size, qreal ratio,
                       const std::function<void(QPainter &)> &draw);

// Runs `work` on one of the threads the engine hands its blends to, and waits for it. There the
// engine blends every run in place: a drawing of many antialiased shapes then waits for one
// hand-off instead of one per shape (each costing a thread's wake-up, milliseconds on a busy
// machine). Run at once when already there. `work` may draw into QImages only, as above.
void inRasterPool(const std::function<void()> &work);

// The stops as text, for a picture's key.
QString keyOf(const QGradientStops &stops);

// `draw` run once per band of `area`, the painter clipped to the band: for drawing that is not
// ours (a style's), which paints the same pixels whatever part of it is clipped away.
void clipped(QPainter &painter, const QRect &area, const std::function<void()> &draw);

// The logical rows of a band for this painter; 0 when it should draw in one go.
int bandRows(const QPainter &painter);

} // namespace RasterBands
