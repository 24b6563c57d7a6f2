#include "UIKit/MosaicGridView.h"

#include "UIKit/BlurFade.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"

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
constexpr qreal kFocusGap = 3;
// Pictures are asked for this many screens ahead of what shows, and let go beyond this many.
constexpr qreal kRequestAhead = 0.5;
constexpr qreal kKeepAhead = 1.5;
constexpr int kResizeSettleMs = 120;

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
    m_fadeClock.start();
    m_geometry.columns = 4;
}

MosaicGridView::~MosaicGridView()
{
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
    for (int i = 0; i < count(); ++i)
        release(i);
    m_loader = loader;
    scheduleRequests();
}

void MosaicGridView::setUrls(const QList<std::optional<QUrl>> &urls)
{
    const int before = count();
    for (int i = int(urls.size()); i < before; ++i)
        release(i);
    m_cells.resize(size_t(urls.size()));
    for (int i = 0; i < int(urls.size()); ++i) {
        Cell &cell = m_cells[size_t(i)];
        if (cell.url == urls.at(i))
            continue;
        release(i);
        cell.url = urls.at(i);
    }
    m_selected.removeIf([this](int i) { return i >= count(); });
    if (m_current >= count())
        m_current = count() - 1;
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
    bar->setRange(0, std::max(0, qCeil(content) - viewport()->height()));
}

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
    return rect.translated(0, -verticalScrollBar()->value()).toAlignedRect();
}

int MosaicGridView::indexAt(const QPoint &viewportPos) const
{
    const qreal y = viewportPos.y() + verticalScrollBar()->value();
    const auto [first, last] = m_geometry.rowsIn(y, y, m_rows);
    for (int i : cellsInRows(first, last)) {
        if (contentRect(i).contains(QPointF(viewportPos.x(), y)))
            return i;
    }
    return -1;
}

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

void MosaicGridView::scheduleRequests(int delayMs)
{
    if (!m_requestTimer.isActive() || delayMs > 0)
        m_requestTimer.start(delayMs);
}

void MosaicGridView::updateRequests()
{
    if (!isVisible() || count() == 0)
        return;
    // On a screen of another scale every picture is asked for again at the new one.
    if (!qFuzzyCompare(ratio(), m_imageRatio)) {
        m_imageRatio = ratio();
        m_shadows.clear();
        for (int i = 0; i < count(); ++i)
            release(i);
    }
    const qreal top = verticalScrollBar()->value();
    const qreal height = viewport()->height();
    const auto [wantFirst, wantLast] = m_geometry.rowsIn(top - height * kRequestAhead, top + height * (1 + kRequestAhead), m_rows);
    const auto [keepFirst, keepLast] = m_geometry.rowsIn(top - height * kKeepAhead, top + height * (1 + kKeepAhead), m_rows);
    for (int i = 0; i < count(); ++i) {
        const Cell &cell = m_cells[size_t(i)];
        if (cell.image.isNull() && cell.ticket == 0)
            continue;
        const MosaicLayout::Placement &p = m_placements.at(i);
        if (p.lastRow() < keepFirst || p.row > keepLast)
            release(i);
    }
    for (int i : cellsInRows(wantFirst, wantLast)) {
        const Cell &cell = m_cells[size_t(i)];
        const QSize points = contentRect(i).size().toSize();
        if (!cell.url || points.isEmpty())
            continue;
        const bool current = cell.image.isNull() ? cell.requestedPoints == points && cell.ticket != 0
                                                 : cell.imagePoints == points || cell.requestedPoints == points;
        if (!current)
            request(i, points);
    }
}

void MosaicGridView::request(int index, const QSize &points)
{
    Cell &cell = m_cells[size_t(index)];
    cancel(index);
    ImageRequest wanted = ImageRequest::remote(*cell.url, points, ratio());
    wanted.aspectMode = Qt::KeepAspectRatio;
    wanted.canvas = true;
    wanted.cornerRadius = cornerRadius;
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
    auto ticket = std::make_shared<ImageLoader::Ticket>(0);
    *ticket = loader().load(wanted, this, [this, index, points, ticket](const ImageResult &result) {
        if (result.status == ImageResult::Status::OwnerGone || result.status == ImageResult::Status::Cancelled)
            return;
        if (index >= count() || m_cells[size_t(index)].ticket != *ticket)
            return;
        onLoaded(index, result, points);
    });
    cell.ticket = *ticket;
}

void MosaicGridView::cancel(int index)
{
    Cell &cell = m_cells[size_t(index)];
    const ImageLoader::Ticket ticket = std::exchange(cell.ticket, 0);
    cell.requestedPoints = {};
    if (ticket != 0)
        loader().cancel(ticket);
}

void MosaicGridView::release(int index)
{
    if (index < 0 || index >= count())
        return;
    cancel(index);
    Cell &cell = m_cells[size_t(index)];
    cell.image = QImage();
    cell.imagePoints = {};
    cell.fadeStart = -1;
}

void MosaicGridView::onLoaded(int index, const ImageResult &result, const QSize &points)
{
    Cell &cell = m_cells[size_t(index)];
    cell.ticket = 0;
    cell.requestedPoints = {};
    if (!result.ok()) {
        setError(result.error.isEmpty() ? QStringLiteral("error") : result.error);
        Q_EMIT pictureFailed(index, result.error);
        return;
    }
    cell.image = result.image;
    cell.imagePoints = points;
    cell.fadeStart = result.fromMemoryCache || fadeMs <= 0 ? -1 : m_fadeClock.elapsed();
    if (cell.fadeStart >= 0 && !m_fadeTimer.isActive())
        m_fadeTimer.start();
    setError({});
    viewport()->update(cellRect(index).adjusted(-1, -1, 1, 1));
    Q_EMIT pictureLoaded(index);
}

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
        if (now - cell.fadeStart >= fadeMs || !onScreen) {
            cell.fadeStart = -1;
        } else {
            fading = true;
        }
        if (onScreen)
            viewport()->update(cellRect(i).adjusted(-1, -1, 1, 1));
    }
    if (!fading)
        m_fadeTimer.stop();
}

const QImage &MosaicGridView::shadowFor(const QSize &cellPoints)
{
    const qreal r = ratio();
    const quint64 key = (quint64(cellPoints.width()) << 40) ^ (quint64(cellPoints.height()) << 16) ^ quint64(r * 100);
    auto it = m_shadows.find(key);
    if (it != m_shadows.end())
        return *it;
    // The outline casts the shadow: a ring, blurred, drawn once per cell size.
    const qreal pad = 2 * shadowRadius;
    const QSizeF full(cellPoints.width() + 2 * pad, cellPoints.height() + 2 * pad);
    QImage ring((full * r).toSize(), QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(r, r);
        p.setPen(QPen(QColor(0, 0, 0, 255), outlineWidth * 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(QRectF(QPointF(pad, pad), QSizeF(cellPoints)), cornerRadius));
    }
    QImage shadow = blurredImage(ring, shadowRadius * r / 2);
    shadow.setDevicePixelRatio(r);
    if (m_shadows.size() > 8)
        m_shadows.clear();
    return *m_shadows.insert(key, shadow);
}

const QImage &MosaicGridView::placeholderSymbol(bool error)
{
    const qreal r = ratio();
    if (!qFuzzyCompare(r, m_symbolRatio)) {
        m_symbolRatio = r;
        m_placeholderSymbols[0] = kitIconImage(QStringLiteral("hourglass"), kHourglassSize.toSize(), r, Color::appGray158());
        m_placeholderSymbols[1] = kitIconImage(QStringLiteral("error-404"), kErrorSize.toSize(), r, Color::appGray158());
    }
    return m_placeholderSymbols[error ? 1 : 0];
}

void MosaicGridView::paintCell(QPainter &p, int index, const QRectF &rect, qint64 now)
{
    const Cell &cell = m_cells[size_t(index)];
    const QImage &shadow = shadowFor(rect.size().toSize());
    p.save();
    p.setOpacity(kShadowOpacity);
    p.drawImage(rect.topLeft() - QPointF(2 * shadowRadius, 2 * shadowRadius), shadow);
    p.restore();

    if (!cell.image.isNull()) {
        qreal opacity = 1;
        if (cell.fadeStart >= 0)
            opacity = std::clamp(qreal(now - cell.fadeStart) / fadeMs, 0.0, 1.0);
        p.save();
        p.setOpacity(opacity);
        if (cell.imagePoints == rect.size().toSize()) {
            p.drawImage(rect.topLeft(), cell.image);
        } else {
            // Made for another size (the grid is being resized): stretched until the new one comes.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF fitted = QSizeF(cell.imagePoints).scaled(rect.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(rect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), cell.image);
        }
        p.restore();
    } else {
        p.fillPath(roundedPath(rect, cornerRadius), palette().color(QPalette::Base));
        const bool error = !m_error.isEmpty();
        const QSizeF symbol = error ? kErrorSize : kHourglassSize;
        p.drawImage(QRectF(rect.center() - QPointF(symbol.width() / 2, symbol.height() / 2), symbol),
                    placeholderSymbol(error));
    }

    QPen pen(m_selected.contains(index) ? Color::appThemeColor() : QColor(Qt::white), outlineWidth, Qt::SolidLine,
             Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedPath(rect, cornerRadius));

    if (index == m_current && hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight), 2);
        focus.setStyle(Qt::DotLine);
        p.setPen(focus);
        const qreal out = outlineWidth / 2 + kFocusGap;
        p.drawPath(roundedPath(rect.adjusted(-out, -out, out, out), cornerRadius + out));
    }
}

void MosaicGridView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), m_background.isValid() ? m_background : palette().color(QPalette::Window));
    if (count() == 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = verticalScrollBar()->value();
    const QRectF dirty = QRectF(event->rect()).adjusted(0, -2 * shadowRadius, 0, 2 * shadowRadius);
    const auto [first, last] = m_geometry.rowsIn(top + dirty.top(), top + dirty.bottom(), m_rows);
    const qint64 now = m_fadeClock.elapsed();
    for (int i : cellsInRows(first, last)) {
        const QRectF rect = contentRect(i).translated(0, -top);
        if (rect.intersects(dirty))
            paintCell(p, i, rect, now);
    }
}

void MosaicGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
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
    viewport()->scroll(dx, dy);
    scheduleRequests();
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
    for (Cell &cell : m_cells)
        cell.fadeStart = -1;
    QAbstractScrollArea::hideEvent(event);
}

void MosaicGridView::mousePressEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton ? index : -1;
    if (index >= 0)
        setCurrentIndex(index);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void MosaicGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && index >= 0 && index == m_pressed;
    m_pressed = -1;
    event->accept();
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
        const qreal y = std::clamp(rect.center().y() + jump, 0.0, m_geometry.contentHeight(m_rows) - 1);
        const QPoint target(int(rect.center().x()), int(y - verticalScrollBar()->value()));
        const int index = indexAt(target);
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
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT cellContextMenuRequested(index, global);
}

void MosaicGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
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
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        viewport()->update();
}
