/*
 * Lays out tab titles in a row, draws them with a bar under the current one, and turns clicks and
 * keys into choices. relayout measures the titles into m_rects, which stay unscrolled: painting
 * subtracts m_offset and hit testing adds it. User input goes through choose, which calls
 * setCurrentIndex and then emits tabActivated, while setCurrentIndex scrolls the tab into view and
 * moves the bar. A change of titles or font must be followed by relayout, because the rectangles
 * are paired with the titles by index.
 */
#include "UIKit/TabStrip.h"

#include "UIKit/Color.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The system's blue, which the bar under the chosen tab is drawn in.
const QColor kIndicatorBlue(0x00, 0x7A, 0xFF);
constexpr int kIndicatorMs = 250;
// A subheadline is a little smaller than body text.
constexpr qreal kSubheadlineScale = 0.93;
} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QWidget(parent), m_indicatorColor(kIndicatorBlue), m_indicatorAnimation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_indicatorAnimation->setDuration(kIndicatorMs);
    m_indicatorAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    m_indicatorAnimation->setStartValue(0.0);
    m_indicatorAnimation->setEndValue(1.0);
    connect(m_indicatorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
        // The left and right edges are mixed separately, so the bar changes width as it travels:
        // going from 10-90 to 105-165, it spans 57.5 to 127.5 halfway.
        m_indicator = QRectF(QPointF(mix(m_indicatorFrom.left(), m_indicatorTo.left()), m_indicatorTo.top()),
                             QPointF(mix(m_indicatorFrom.right(), m_indicatorTo.right()), m_indicatorTo.bottom()));
        update();
    });
}

QFont TabStrip::titleFont() const
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * kSubheadlineScale);
    f.setBold(true);
    return f;
}

void TabStrip::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // A shorter list may leave the choice past the end: index 4 becomes 2 when three titles
    // remain, and -1, no choice, when none do.
    if (m_current >= count())
        m_current = count() - 1;
    relayout();
}

void TabStrip::setCurrentIndex(int index)
{
    index = count() == 0 ? -1 : std::clamp(index, -1, count() - 1);
    if (index == m_current)
        return;
    // Worked out before m_current changes, because the bar slides only from one chosen tab to
    // another.
    const bool animated = m_current >= 0 && index >= 0 && isVisible();
    m_current = index;
    bringIntoView(index);
    moveIndicator(animated);
}

void TabStrip::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void TabStrip::setIndicatorColor(const QColor &color)
{
    m_indicatorColor = color;
    update();
}

qreal TabStrip::contentWidth() const
{
    // No spacing follows the last tab. Titles 60 and 40 wide give tabs at 10-90 and 105-165, so
    // the content is 175 wide.
    return m_rects.isEmpty() ? 2 * barPadding : m_rects.last().right() + barPadding;
}

QRectF TabStrip::tabRect(int index) const
{
    if (index < 0 || index >= int(m_rects.size()))
        return {};
    return m_rects.at(index).translated(-m_offset, 0);
}

QSize TabStrip::sizeHint() const
{
    return QSize(int(std::ceil(contentWidth())), barHeight);
}

QSize TabStrip::minimumSizeHint() const
{
    return QSize(0, barHeight);
}

void TabStrip::relayout()
{
    const QFontMetricsF metrics(titleFont());
    m_rects.clear();
    qreal x = barPadding;
    for (const QString &title : std::as_const(m_titles)) {
        const qreal w = metrics.horizontalAdvance(title) + 2 * titlePadding;
        m_rects << QRectF(x, 0, w, barHeight);
        x += w + tabSpacing;
    }
    updateGeometry();
    // New titles may make the row shorter, so the old offset is clamped again before the chosen
    // tab is brought into view.
    setOffset(m_offset);
    bringIntoView(m_current);
    moveIndicator(false);
}

void TabStrip::setOffset(qreal offset)
{
    const qreal most = std::max<qreal>(0, contentWidth() - width());
    offset = std::clamp<qreal>(offset, 0, most);
    // qFuzzyCompare is relative and does not work against zero, which is the offset of an
    // unscrolled strip, hence the added 1.
    if (qFuzzyCompare(offset + 1, m_offset + 1))
        return;
    m_offset = offset;
    update();
}

void TabStrip::bringIntoView(int index)
{
    if (index < 0 || index >= int(m_rects.size()))
        return;
    const QRectF rect = m_rects.at(index);
    // Scrolls no further than needed to show the tab with its padding. In a strip 300 wide at
    // offset 0, a tab at 250-330 needs 340, so the offset becomes 40.
    if (rect.left() - barPadding < m_offset)
        setOffset(rect.left() - barPadding);
    else if (rect.right() + barPadding > m_offset + width())
        setOffset(rect.right() + barPadding - width());
}

void TabStrip::moveIndicator(bool animated)
{
    m_indicatorAnimation->stop();
    if (m_current < 0 || m_current >= int(m_rects.size())) {
        m_indicator = {};
        update();
        return;
    }
    const QRectF tab = m_rects.at(m_current);
    const QRectF target(tab.left(), barHeight - indicatorHeight, tab.width(), indicatorHeight);
    if (animated && !m_indicator.isNull()) {
        // m_indicator is where the bar is drawn now, so a slide interrupted halfway carries on
        // from there without a jump.
        m_indicatorFrom = m_indicator;
        m_indicatorTo = target;
        m_indicatorAnimation->start();
    } else {
        m_indicator = target;
        update();
    }
}

void TabStrip::choose(int index)
{
    if (index < 0 || index >= count())
        return;
    // The index is set before the signal, so a listener that asks for currentIndex gets the new
    // tab. Choosing the current tab again still emits.
    setCurrentIndex(index);
    Q_EMIT tabActivated(index);
}

void TabStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-m_offset, 0);
    p.setFont(titleFont());
    p.setPen(m_titleColor.isValid() ? m_titleColor : Color::appThemeColor());
    for (int i = 0; i < int(m_rects.size()); ++i)
        p.drawText(m_rects.at(i), Qt::AlignCenter | Qt::TextSingleLine, m_titles.at(i));
    if (!m_indicator.isNull()) {
        QPainterPath bar;
        bar.addRoundedRect(m_indicator, indicatorRadius, indicatorRadius);
        p.fillPath(bar, m_indicatorColor);
    }
    if (hasFocus() && m_current >= 0 && m_current < int(m_rects.size())) {
        QPen focus(palette().color(QPalette::Highlight), 1.5, Qt::DotLine);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(m_rects.at(m_current).adjusted(1, 8, -1, -8), 6, 6);
    }
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setOffset(m_offset);
    bringIntoView(m_current);
}

void TabStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position() + QPointF(m_offset, 0);
    for (int i = 0; i < int(m_rects.size()); ++i) {
        if (m_rects.at(i).contains(at)) {
            choose(i);
            break;
        }
    }
    event->accept();
}

void TabStrip::wheelEvent(QWheelEvent *event)
{
    if (contentWidth() <= width()) {
        // With nothing to scroll, the event is left for the parent widget.
        event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Either direction scrolls the row; a mouse wheel's notch moves it about one tab.
    const qreal delta = !pixels.isNull() ? (std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y())
                                         : (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2.0;
    // A positive delta moves back towards the first tab; an angle of 120 lowers the offset by 60.
    setOffset(m_offset - delta);
    event->accept();
}

void TabStrip::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // With no tabs this gives 0, while Right and End give -1; choose turns both away.
        choose(std::max(0, m_current - 1));
        break;
    case Qt::Key_Right:
        choose(std::min(count() - 1, m_current + 1));
        break;
    case Qt::Key_Home:
        choose(0);
        break;
    case Qt::Key_End:
        choose(count() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TabStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Tab widths are measured from the font, so they must be redone; a palette change affects
    // colours alone.
    if (event->type() == QEvent::FontChange)
        relayout();
    else if (event->type() == QEvent::PaletteChange)
        update();
}
