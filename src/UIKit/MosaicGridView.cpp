/*
 * Lays pictures of differing spans on a scrolled grid, fetches those near the visible area and
 * paints them straight onto the viewport, without a widget per cell. An index leads into both
 * m_cells and m_placements, so a change of count must pass through relayout before the two are
 * used together. Scrolling, resizing and new addresses arm m_requestTimer; updateRequests then
 * releases far cells and requests near ones, and onLoaded stores the result and may start a fade.
 * Fades, scroll steps and request rounds are all timed by m_fadeClock.
 */
#include "UIKit/MosaicGridView.h"

#include "UIKit/BlurFade.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

const QSizeF kHourglassSize(22, 30);
const QSizeF kErrorSize(28, 28);
constexpr qreal kShadowOpacity = 0.2;
constexpr int kFadeTickMs = 16;
constexpr int kScrollStep = 40;
// Distance from the outline's outer edge to the line of the focus ring; scrollToCell leaves the
// same room around a cell.
constexpr qreal kFocusGap = 3;
// Pictures are asked for this many screens ahead of what shows, and let go beyond this many.
constexpr qreal kRequestAhead = 0.5;
// Wider than the request range, so that scrolling a little back and forth does not drop and fetch
// the same cells. With a viewport 800 high scrolled to 2000, pictures are requested from 1600 to
// 3200 and kept from 800 to 4000.
constexpr qreal kKeepAhead = 1.5;
constexpr int kResizeSettleMs = 120;
// For this long after the last scroll step a loaded picture appears without a fade.
constexpr qint64 kScrollQuietMs = 200;
// The least time between two request rounds while the grid scrolls.
constexpr qint64 kScrollRequestMs = 60;

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

MosaicGridView::MosaicGridView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kScrollStep);
    // The viewport paints every pixel itself, so scrolling moves what is drawn instead of
    // repainting it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, &MosaicGridView::updateRequests);
    m_fadeTimer.setInterval(kFadeTickMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &MosaicGridView::tickFade);
    // Never restarted, so time stamps taken from it at different moments can be subtracted from
    // each other.
    m_fadeClock.start();
    m_geometry.columns = 4;
}

MosaicGridView::~MosaicGridView()
{
    // The load callbacks capture `this`, so pending tickets are withdrawn while the cells still
    // exist.
    for (int i = 0; i < count(); ++i)
        cancel(i);
}

ImageLoader &MosaicGridView::loader() const
{
    return m_loader ? *m_loader : ImageLoader::shared();
}

qreal MosaicGridView::ratio() const
{
    return viewport()->devicePixelRatioF();
}

void MosaicGridView::setLoader(ImageLoader *loader)
{
    // The tickets were issued by the old loader and must be cancelled there, before m_loader
    // changes.
    for (int i = 0; i < count(); ++i)
        release(i);
    m_loader = loader;
    scheduleRequests();
}

void MosaicGridView::setUrls(const QList<std::optional<QUrl>> &urls)
{
    const int before = count();
    // Cells beyond the new end give up their tickets first; the resize below would drop the
    // numbers and leave the loads running.
    for (int i = int(urls.size()); i < before; ++i)
        release(i);
    m_cells.resize(size_t(urls.size()));
    for (int i = 0; i < int(urls.size()); ++i) {
        Cell &cell = m_cells[size_t(i)];
        // An unchanged address keeps its picture or running load, so appending a page leaves the
        // earlier cells as they are.
        if (cell.url == urls.at(i))
            continue;
        release(i);
        cell.url = urls.at(i);
    }
    m_selected.removeIf([this](int i) { return i >= count(); });
    // An empty list gives -1, the value for no current cell.
    if (m_current >= count())
        m_current = count() - 1;
    // New addresses at the same count do not repack the grid. A span rule that starts to answer
    // differently needs a call that runs relayout, such as setSpanRule.
    if (before != count() || m_placements.size() != urls.size())
        relayout();
    scheduleRequests();
    viewport()->update();
}

std::optional<QUrl> MosaicGridView::url(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    return m_cells[size_t(index)].url;
}

void MosaicGridView::setSpanRule(SpanRule rule)
{
    m_spanRule = std::move(rule);
    relayout();
}

void MosaicGridView::setColumns(int columns)
{
    m_geometry.columns = std::max(1, columns);
    relayout();
}

void MosaicGridView::setSpacing(qreal horizontal, qreal vertical)
{
    m_geometry.hSpacing = horizontal;
    m_geometry.vSpacing = vertical;
    relayout();
}

void MosaicGridView::setBottomInset(qreal inset)
{
    m_bottomInset = std::max<qreal>(0, inset);
    updateScrollRange();
}

void MosaicGridView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

void MosaicGridView::setSelectedIndices(const QSet<int> &indices)
{
    if (indices == m_selected)
        return;
    // Cells in one set but not the other: going from {1, 2} to {2, 5} repaints 1 and 5 and leaves
    // 2 alone.
    const QSet<int> changed = (indices - m_selected) + (m_selected - indices);
    m_selected = indices;
    for (int i : changed)
        viewport()->update(cellRect(i).adjusted(-8, -8, 8, 8));
}

void MosaicGridView::setCurrentIndex(int index)
{
    index = count() == 0 ? -1 : std::clamp(index, 0, count() - 1);
    if (index == m_current)
        return;
    const int before = m_current;
    m_current = index;
    // The outline and the focus ring reach beyond the cell, hence the wider area.
    viewport()->update(cellRect(before).adjusted(-8, -8, 8, 8));
    viewport()->update(cellRect(index).adjusted(-8, -8, 8, 8));
}

void MosaicGridView::relayout()
{
    QList<MosaicLayout::Span> spans;
    spans.reserve(count());
    for (int i = 0; i < count(); ++i)
        spans << (m_spanRule ? m_spanRule(i) : MosaicLayout::Span{});
    m_placements = MosaicLayout::packDense(spans, m_geometry.columns);
    m_rows = MosaicLayout::rowCount(m_placements);
    m_rowCells = QList<QList<int>>(m_rows);
    // A cell is entered under each row it covers: one from row 3 to row 4 is found under both. Hit
    // tests and painting can then look at a few rows instead of the whole list.
    for (int i = 0; i < int(m_placements.size()); ++i) {
        const MosaicLayout::Placement &p = m_placements.at(i);
        for (int r = p.row; r <= p.lastRow(); ++r)
            m_rowCells[r] << i;
    }
    m_geometry.width = viewport()->width();
    updateScrollRange();
    scheduleRequests();
    viewport()->update();
}

void MosaicGridView::updateScrollRange()
{
    const qreal content = m_geometry.contentHeight(m_rows) + m_bottomInset;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content of 1000.2 points in a viewport of 600 gives a range of 0 to 401; content that fits
    // gives 0 to 0.
    bar->setRange(0, std::max(0, qCeil(content) - viewport()->height()));
}

// The cell in content coordinates, which scrolling does not change. An index without a placement
// gives a null rectangle, and callers such as cellRect and scrollToCell test for it.
QRectF MosaicGridView::contentRect(int index) const
{
    if (index < 0 || index >= int(m_placements.size()))
        return {};
    return m_geometry.cellRect(m_placements.at(index));
}

QRect MosaicGridView::cellRect(int index) const
{
    const QRectF rect = contentRect(index);
    if (rect.isNull())
        return {};
    // Whole points, and exactly the size the cell's picture is made for.
    return QRect(QPoint(qRound(rect.x()), qRound(rect.y()) - verticalScrollBar()->value()), rect.size().toSize());
}

int MosaicGridView::indexAt(const QPoint &viewportPos) const
{
    const qreal y = viewportPos.y() + verticalScrollBar()->value();
    const auto [first, last] = m_geometry.rowsIn(y, y, m_rows);
    // The row only narrows the search. The point may still lie in a gap or beside the cell, so the
    // rectangle decides, and -1 means that no cell is there.
    for (int i : cellsInRows(first, last)) {
        if (contentRect(i).contains(QPointF(viewportPos.x(), y)))
            return i;
    }
    return -1;
}

// For rows 2 to 4, a cell covering rows 1 to 3 is listed at row 2 and skipped at row 3, while one
// starting at row 4 is listed there. The result goes row by row, so callers must not expect it in
// index order.
QList<int> MosaicGridView::cellsInRows(int firstRow, int lastRow) const
{
    QList<int> out;
    for (int r = std::max(0, firstRow); r <= lastRow && r < m_rows; ++r) {
        for (int i : m_rowCells.at(r)) {
            // A cell of several rows is listed once, at the first row of the band it covers.
            if (m_placements.at(i).row == r || r == firstRow)
                out << i;
        }
    }
    return out;
}

void MosaicGridView::scrollToCell(int index)
{
    const QRectF rect = contentRect(index);
    if (rect.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    const qreal top = rect.top() - kFocusGap - 2;
    const qreal bottom = rect.bottom() + kFocusGap + 2 + m_bottomInset;
    // Moves no further than needed. In a viewport of 600 at value 0, a cell from 900 to 1000 with
    // no inset needs 895 to 1005, so the value becomes 405. For a cell taller than the viewport
    // the smaller number is its top, which keeps its beginning in view.
    if (top < bar->value())
        bar->setValue(int(std::floor(top)));
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(std::min(int(std::ceil(bottom)) - viewport()->height(), int(std::floor(top))));
}

bool MosaicGridView::hasPicture(int index) const
{
    return index >= 0 && index < count() && !m_cells[size_t(index)].image.isNull();
}

QImage MosaicGridView::picture(int index) const
{
    return hasPicture(index) ? m_cells[size_t(index)].image : QImage();
}

bool MosaicGridView::isRequesting(int index) const
{
    return index >= 0 && index < count() && m_cells[size_t(index)].ticket != 0;
}

int MosaicGridView::heldPictureCount() const
{
    return int(std::count_if(m_cells.begin(), m_cells.end(), [](const Cell &c) { return !c.image.isNull(); }));
}

// With a delay of 0 a round already pending is kept, so a burst of calls leads to one round. A
// positive delay restarts the timer, so each step of a resize pushes the round back until the size
// stays put.
void MosaicGridView::scheduleRequests(int delayMs)
{
    if (!m_requestTimer.isActive() || delayMs > 0)
        m_requestTimer.start(delayMs);
}

// One round, reached through m_requestTimer: it first releases cells far from the visible area,
// then asks for those near it. While hidden it does nothing but note the time, and showEvent
// schedules another round.
void MosaicGridView::updateRequests()
{
    const qint64 now = m_fadeClock.elapsed();
    m_lastRequestRound = now;
    if (!isVisible() || count() == 0)
        return;
    // On a screen of another scale every picture is asked for again at the new one.
    if (!qFuzzyCompare(ratio(), m_imageRatio)) {
        m_imageRatio = ratio();
        for (int i = 0; i < count(); ++i)
            release(i);
    }
    const qreal top = verticalScrollBar()->value();
    const qreal height = viewport()->height();
    const auto [wantFirst, wantLast] = m_geometry.rowsIn(top - height * kRequestAhead, top + height * (1 + kRequestAhead), m_rows);
    const auto [keepFirst, keepLast] = m_geometry.rowsIn(top - height * kKeepAhead, top + height * (1 + kKeepAhead), m_rows);
    for (int i = 0; i < count(); ++i) {
        const Cell &cell = m_cells[size_t(i)];
        // A failed cell holds no picture or ticket but is still examined, because release also
        // clears its failure mark.
        if (cell.image.isNull() && cell.ticket == 0 && !cell.failed)
            continue;
        const MosaicLayout::Placement &p = m_placements.at(i);
        if (p.lastRow() < keepFirst || p.row > keepLast)
            release(i);
    }
    // A fling (more than a screen since the last round, and still moving) asks for nothing: what
    // it passes is gone before it could show. Once it slows down or stops, the next round asks.
    const int moved = std::abs(verticalScrollBar()->value() - std::exchange(m_lastRoundTop, verticalScrollBar()->value()));
    // A negative m_lastScroll counts as not scrolled yet.
    const bool moving = m_lastScroll >= 0 && now - m_lastScroll < kScrollRequestMs;
    if (moving && moved > viewport()->height()) {
        // The next round measures the distance from the position stored just now. In a viewport of
        // 800, a jump of 2000 is passed over; if the following 60 ms add only 300, that round
        // makes its requests.
        m_requestTimer.start(int(kScrollRequestMs));
        return;
    }
    for (int i : cellsInRows(wantFirst, wantLast)) {
        const Cell &cell = m_cells[size_t(i)];
        const QSize points = contentRect(i).size().toSize();
        if (!cell.url || points.isEmpty() || cell.failed)
            continue; // a failed picture is tried again once it has been far off the screen
        // An empty cell is up to date while a load for this size is running. A cell with a picture
        // of another size is up to date once the load for the new size has begun, so a resize asks
        // once and the old picture stays visible meanwhile.
        const bool current = cell.image.isNull() ? cell.requestedPoints == points && cell.ticket != 0
                                                 : cell.imagePoints == points || cell.requestedPoints == points;
        if (!current)
            request(i, points);
    }
}

void MosaicGridView::request(int index, const QSize &points)
{
    Cell &cell = m_cells[size_t(index)];
    // Withdraws a load for an earlier size. It also clears requestedPoints, so the new size has to
    // be stored after this call.
    cancel(index);
    ImageRequest wanted = ImageRequest::remote(*cell.url, points, ratio());
    wanted.aspectMode = Qt::KeepAspectRatio;
    wanted.canvas = true;
    wanted.cornerRadius = cornerRadius;
    // A picture the loader already holds is shown at once, with no ticket and no fade.
    const QImage cached = loader().cachedImage(wanted);
    if (!cached.isNull()) {
        cell.image = cached;
        cell.imagePoints = points;
        cell.fadeStart = -1;
        setError({});
        viewport()->update(cellRect(index));
        return;
    }
    cell.requestedPoints = points;
    // The callback is built before load returns its number, so it reads the number through this
    // shared value.
    auto ticket = std::make_shared<ImageLoader::Ticket>(0);
    *ticket = loader().load(wanted, this, [this, index, points, ticket](const ImageResult &result) {
        if (result.status == ImageResult::Status::OwnerGone || result.status == ImageResult::Status::Cancelled)
            return;
        // The list may have become shorter since the request, and a number that differs from the
        // cell's belongs to a load that was replaced or withdrawn.
        if (index >= count() || m_cells[size_t(index)].ticket != *ticket)
            return;
        onLoaded(index, result, points);
    });
    cell.ticket = *ticket;
}

void MosaicGridView::cancel(int index)
{
    Cell &cell = m_cells[size_t(index)];
    // The cell's number is zeroed before the loader is called, so a callback arriving during the
    // cancel no longer matches and is ignored.
    const ImageLoader::Ticket ticket = std::exchange(cell.ticket, 0);
    cell.requestedPoints = {};
    if (ticket != 0)
        loader().cancel(ticket);
}

// Empties the cell but keeps its address, so a later round can fetch it again. Clearing `failed`
// is what allows a new attempt after an error.
void MosaicGridView::release(int index)
{
    if (index < 0 || index >= count())
        return;
    cancel(index);
    Cell &cell = m_cells[size_t(index)];
    cell.image = QImage();
    cell.imagePoints = {};
    cell.fadeStart = -1;
    cell.failed = false;
}

void MosaicGridView::onLoaded(int index, const ImageResult &result, const QSize &points)
{
    Cell &cell = m_cells[size_t(index)];
    cell.ticket = 0;
    cell.requestedPoints = {};
    // A failure leaves an older picture in place and marks the cell, so updateRequests passes over
    // it until it is released.
    if (!result.ok()) {
        cell.failed = true;
        // An empty m_error means no error when placeholders are painted, so a failure without a
        // text gets one here; the signal below still carries the loader's own text.
        setError(result.error.isEmpty() ? QStringLiteral("error") : result.error);
        Q_EMIT pictureFailed(index, result.error);
        return;
    }
    cell.image = result.image;
    cell.imagePoints = points;
    // A picture fades in, unless it comes from memory or while the grid is being scrolled, when
    // the motion hides a fade and the repainting would only slow the scroll down.
    const qint64 now = m_fadeClock.elapsed();
    const bool scrolling = m_lastScroll >= 0 && now - m_lastScroll < kScrollQuietMs;
    // -1 marks a picture as fully shown. With fadeMs at 0 or below no fade starts, and so none
    // divides by it.
    cell.fadeStart = result.fromMemoryCache || scrolling || fadeMs <= 0 ? -1 : now;
    if (cell.fadeStart >= 0 && !m_fadeTimer.isActive())
        m_fadeTimer.start();
    setError({});
    viewport()->update(cellRect(index).adjusted(-1, -1, 1, 1));
    Q_EMIT pictureLoaded(index);
}

// One text serves the whole grid and the latest outcome wins: a single loaded picture clears it
// and brings the hourglass back to the cells that have none.
void MosaicGridView::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    // Every cell still waiting shows the other placeholder.
    viewport()->update();
    Q_EMIT imageDownloadErrorChanged(m_error);
}

void MosaicGridView::tickFade()
{
    const qint64 now = m_fadeClock.elapsed();
    bool fading = false;
    const qreal top = verticalScrollBar()->value();
    const auto [first, last] = m_geometry.rowsIn(top, top + viewport()->height(), m_rows);
    for (int i = 0; i < count(); ++i) {
        Cell &cell = m_cells[size_t(i)];
        if (cell.fadeStart < 0)
            continue;
        const MosaicLayout::Placement &p = m_placements.at(i);
        const bool onScreen = p.lastRow() >= first && p.row <= last;
        // A fade that leaves the screen ends at once, so the cell is opaque when it scrolls back.
        if (now - cell.fadeStart >= fadeMs || !onScreen) {
            cell.fadeStart = -1;
        } else {
            fading = true;
        }
        // Also reached in the tick that ends a fade, which gives the last repaint at full opacity.
        if (onScreen)
            viewport()->update(cellRect(i).adjusted(-1, -1, 1, 1));
    }
    if (!fading)
        m_fadeTimer.stop();
}

namespace {

// A cell's frame drawn from a small tile in nine parts: the corners as they are, the edges stretched
// along their length (they are the same all along), the middle left out (nothing is there).
struct FrameTile
{
    QImage image;
    int corner = 0; // points from the tile's edge to where it stops changing
    int pad = 0;    // points the frame reaches beyond the cell
};

FrameTile makeFrameTile(bool shadow, const QColor &color, qreal ratio)
{
    const qreal blur = shadow ? MosaicGridView::shadowRadius : 0;
    FrameTile tile;
    tile.pad = shadow ? int(2 * MosaicGridView::shadowRadius) : int(std::ceil(MosaicGridView::outlineWidth));
    // With a corner radius of 8 and a shadow radius of 4, the shadow's pad is 8, its corner 20,
    // `inner` 25 and the whole tile 41 points. That leaves a strip of one point between the
    // corners, the part that is stretched.
    tile.corner = tile.pad + int(std::ceil(MosaicGridView::cornerRadius + blur));
    const int inner = 2 * (tile.corner - tile.pad) + 1;
    const QSizeF full(inner + 2 * tile.pad, inner + 2 * tile.pad);
    QImage image((full * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is blurred and replaced.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        QPen pen(shadow ? QColor(Qt::black) : color, MosaicGridView::outlineWidth * (shadow ? 2 : 1), Qt::SolidLine,
                 Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawPath(roundedPath(QRectF(tile.pad, tile.pad, inner, inner), MosaicGridView::cornerRadius));
    }
    if (shadow) {
        image = blurredImage(image, blur * ratio / 2);
        // The shadow's opacity is part of the picture, so drawing it is a plain blend.
        QPainter p(&image);
        // DestinationIn multiplies the tile's alpha by that of the fill: 255 × 0.2 is 51, so an
        // opaque black pixel keeps a fifth of its strength.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(image.rect(), QColor(0, 0, 0, qRound(255 * kShadowOpacity)));
    }
    // Set after the drawing. A painter on an image that already had this ratio would scale by
    // itself, and the scale call above would apply twice.
    image.setDevicePixelRatio(ratio);
    tile.image = image;
    return tile;
}

// The tiles every grid of the process shares, made on first use (GUI thread only).
const FrameTile &frameTile(bool shadow, const QColor &color, qreal ratio)
{
    // The key joins kind, colour with alpha, and scale, so another theme colour or screen gets its
    // own tile. Entries stay for the life of the process. The returned reference points into the
    // hash and a later insertion may move entries, so use it before the next call.
    static QHash<QString, FrameTile> tiles;
    const QString key = QStringLiteral("%1|%2|%3").arg(shadow).arg(color.rgba()).arg(ratio);
    auto it = tiles.constFind(key);
    if (it == tiles.constEnd())
        it = tiles.insert(key, makeFrameTile(shadow, color, ratio));
    return *it;
}

void drawFrameTile(QPainter &p, const QRect &cell, const FrameTile &tile)
{
    drawNinePatch(p, cell.adjusted(-tile.pad, -tile.pad, tile.pad, tile.pad), tile.image, tile.corner, false);
}

} // namespace

void MosaicGridView::drawFramePiece(QPainter &p, const QRect &cell, FramePiece piece)
{
    // The shadow is drawn in black whatever the colour; passing the same white each time keeps it
    // to one tile per scale.
    const QColor color = piece == FramePiece::SelectedOutline ? Color::appThemeColor() : QColor(Qt::white);
    drawFrameTile(p, cell, frameTile(piece == FramePiece::Shadow, color, ratio()));
}

const QImage &MosaicGridView::placeholderSymbol(bool error)
{
    const qreal r = ratio();
    // Both symbols are made together, so one stored ratio is enough to tell whether they fit the
    // screen.
    if (!qFuzzyCompare(r, m_symbolRatio)) {
        m_symbolRatio = r;
        m_placeholderSymbols[0] = kitIconImage(QStringLiteral("hourglass"), kHourglassSize.toSize(), r, Color::appGray158());
        m_placeholderSymbols[1] = kitIconImage(QStringLiteral("error-404"), kErrorSize.toSize(), r, Color::appGray158());
    }
    return m_placeholderSymbols[error ? 1 : 0];
}

// Paints from back to front: shadow, picture or placeholder, outline, focus ring. Steps that
// change the opacity or the render hints put them back, because the same painter goes on to the
// next cell.
void MosaicGridView::paintCell(QPainter &p, int index, const QRect &rect, qint64 now)
{
    const Cell &cell = m_cells[size_t(index)];
    drawFramePiece(p, rect, FramePiece::Shadow);

    if (!cell.image.isNull()) {
        qreal opacity = 1;
        // With fadeMs at 200, a picture that arrived 50 ms ago is drawn at 0.25. The clamp holds
        // the value at 1 when a tick comes late.
        if (cell.fadeStart >= 0)
            opacity = std::clamp(qreal(now - cell.fadeStart) / fadeMs, 0.0, 1.0);
        if (opacity < 1)
            p.setOpacity(opacity);
        // At the size it was made for, the picture is copied without scaling and stays sharp.
        if (cell.imagePoints == rect.size()) {
            p.drawImage(rect.topLeft(), cell.image);
        } else {
            // Made for another size (the grid is being resized): stretched until the new one comes.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // A picture made for 100 × 50 in a cell of 160 × 160 becomes 160 × 80, with 40 points
            // free above and below.
            const QSizeF fitted = QSizeF(cell.imagePoints).scaled(QSizeF(rect.size()), Qt::KeepAspectRatio);
            p.drawImage(QRectF(QRectF(rect).center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                        cell.image);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        }
        p.setOpacity(1);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(rect, cornerRadius), palette().color(QPalette::Base));
        p.setRenderHint(QPainter::Antialiasing, false);
        const bool error = !m_error.isEmpty();
        const QSizeF symbol = error ? kErrorSize : kHourglassSize;
        p.drawImage(QRectF(QRectF(rect).center() - QPointF(symbol.width() / 2, symbol.height() / 2), symbol),
                    placeholderSymbol(error));
    }

    drawFramePiece(p, rect, m_selected.contains(index) ? FramePiece::SelectedOutline : FramePiece::Outline);

    if (index == m_current && hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen focus(palette().color(QPalette::Highlight), 2);
        focus.setStyle(Qt::DotLine);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        const qreal out = outlineWidth / 2 + kFocusGap;
        p.drawPath(roundedPath(QRectF(rect).adjusted(-out, -out, out, out), cornerRadius + out));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void MosaicGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // Qt does not clear an opaque viewport first, so the exposed area must be filled even when
    // there are no cells.
    p.fillRect(event->rect(), m_background.isValid() ? m_background : palette().color(QPalette::Window));
    if (count() == 0)
        return;
    const int top = verticalScrollBar()->value();
    // A shadow reaches 2 × shadowRadius beyond its cell, so a cell just above or below the exposed
    // strip still paints into it. Without the wider band, shadows would be cut off at the strip's
    // edge after a scroll.
    const QRect dirty = event->rect().adjusted(0, -2 * int(shadowRadius), 0, 2 * int(shadowRadius));
    const auto [first, last] = m_geometry.rowsIn(top + dirty.top(), top + dirty.bottom(), m_rows);
    const qint64 now = m_fadeClock.elapsed();
    for (int i : cellsInRows(first, last)) {
        const QRect rect = cellRect(i);
        if (rect.intersects(dirty))
            paintCell(p, i, rect, now);
    }
}

void MosaicGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The packing depends on the spans and the column count, not on the width, so a new width
    // needs no relayout.
    if (!qFuzzyCompare(m_geometry.width, qreal(viewport()->width()))) {
        m_geometry.width = viewport()->width();
        viewport()->update();
    }
    updateScrollRange();
    // Pictures at the new size once the size has settled; until then the old ones stretch.
    scheduleRequests(kResizeSettleMs);
}

void MosaicGridView::scrollContentsBy(int dx, int dy)
{
    m_lastScroll = m_fadeClock.elapsed();
    // Shifts the pixels already painted; Qt then asks for just the strip that came into view.
    viewport()->scroll(dx, dy);
    // While the grid moves, pictures are asked for at most every so often: a fling across a long
    // list then asks for what it comes to rest on, not for every cell it passes.
    const qint64 since = m_lastScroll - m_lastRequestRound;
    // If the last round was 20 ms ago, the next is set 40 ms from now. A timer already running is
    // left alone, so steady scrolling cannot keep putting the round off.
    if (since >= kScrollRequestMs)
        scheduleRequests();
    else if (!m_requestTimer.isActive())
        m_requestTimer.start(int(kScrollRequestMs - since));
}

void MosaicGridView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    scheduleRequests();
}

void MosaicGridView::hideEvent(QHideEvent *event)
{
    // Nothing is fetched for a grid nobody sees; the pictures it holds stay.
    for (int i = 0; i < count(); ++i)
        cancel(i);
    m_fadeTimer.stop();
    // The timer that would finish these fades has stopped, so the pictures count as fully shown
    // when the grid returns.
    for (Cell &cell : m_cells)
        cell.fadeStart = -1;
    QAbstractScrollArea::hideEvent(event);
}

void MosaicGridView::mousePressEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    // A press in a gap or with another button stores -1, which no release can match.
    m_pressed = event->button() == Qt::LeftButton ? index : -1;
    if (index >= 0)
        setCurrentIndex(index);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void MosaicGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    // Press and release must hit the same cell, so dragging off a cell before letting go activates
    // nothing.
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == m_pressed;
    m_pressed = -1;
    event->accept();
    // The signal comes last, with m_pressed already reset, so a slot may change the grid's
    // contents.
    if (click)
        Q_EMIT cellActivated(index);
}

void MosaicGridView::moveCurrent(int index)
{
    if (index < 0)
        return;
    setCurrentIndex(index);
    scrollToCell(index);
}

void MosaicGridView::activateCurrent()
{
    if (m_current >= 0 && m_current < count())
        Q_EMIT cellActivated(m_current);
}

void MosaicGridView::keyPressEvent(QKeyEvent *event)
{
    using MosaicLayout::Step;
    if (count() == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Without a current cell, movement is reckoned from the first one.
    const int from = m_current < 0 ? 0 : m_current;
    auto step = [&](Step s) { moveCurrent(MosaicLayout::neighbour(m_placements, from, s)); };
    switch (event->key()) {
    case Qt::Key_Left: step(Step::Left); break;
    case Qt::Key_Right: step(Step::Right); break;
    case Qt::Key_Up: step(Step::Up); break;
    case Qt::Key_Down: step(Step::Down); break;
    case Qt::Key_Home: step(Step::Home); break;
    case Qt::Key_End: step(Step::End); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const QRectF rect = contentRect(from);
        const qreal jump = event->key() == Qt::Key_PageDown ? viewport()->height() : -viewport()->height();
        // Kept within the content: from a centre at 500, Page Down in a viewport of 600 over
        // content 900 high lands at 899 and not at 1100.
        const qreal y = std::clamp(rect.center().y() + jump, 0.0, m_geometry.contentHeight(m_rows) - 1);
        // Turned into viewport coordinates because indexAt adds the scroll value back.
        const QPoint target(int(rect.center().x()), int(y - verticalScrollBar()->value()));
        const int index = indexAt(target);
        // When the target hits no cell, a gap for example, the move falls back to the End or Home
        // step.
        moveCurrent(index >= 0 ? index : MosaicLayout::neighbour(m_placements, from,
                                                                 jump > 0 ? Step::End : Step::Home));
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current < 0)
            setCurrentIndex(0);
        activateCurrent();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MosaicGridView::wheelEvent(QWheelEvent *event)
{
    // Touchpads report pixels and plain wheels report angles. Only the two axes are compared, so
    // either unit will do.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (std::abs(delta.x()) > std::abs(delta.y())) {
        event->ignore(); // sideways: the parent's to use
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void MosaicGridView::contextMenuEvent(QContextMenuEvent *event)
{
    int index = -1;
    QPoint global = event->globalPos();
    // A menu opened by key belongs to the current cell, wherever the mouse is. The cell is
    // scrolled into view first, because cellRect and so the menu's position depend on the scroll
    // value.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = m_current;
        if (index >= 0) {
            scrollToCell(index);
            global = viewport()->mapToGlobal(cellRect(index).center());
        }
    } else {
        index = indexAt(event->pos());
        if (index >= 0)
            setCurrentIndex(index);
    }
    if (index < 0) {
        // An ignored event goes on to the parent widget, which may show a menu of its own.
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT cellContextMenuRequested(index, global);
}

void MosaicGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The first focus takes the lowest index among the rows in view, so tabbing into a scrolled
    // grid does not start from a cell far above. The minimum is searched for because cellsInRows
    // does not sort by index.
    if (m_current < 0 && count() > 0) {
        const qreal top = verticalScrollBar()->value();
        const auto [first, last] = m_geometry.rowsIn(top, top + viewport()->height(), m_rows);
        const QList<int> shown = cellsInRows(first, last);
        m_current = shown.isEmpty() ? 0 : *std::min_element(shown.begin(), shown.end());
    }
    viewport()->update(cellRect(m_current).adjusted(-8, -8, 8, 8));
}

void MosaicGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update(cellRect(m_current).adjusted(-8, -8, 8, 8));
}

void MosaicGridView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // The background, the placeholder fill and the focus ring read the palette while painting, so
    // a repaint is enough to follow a new theme.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}
