/*
 * Paints one upload bar with its title. The setters store a value and schedule a repaint;
 * barRect() then derives the filled rectangle from the stored fraction and the current size, so a
 * resize needs no extra state. paintEvent() fills that rectangle first and draws the title over
 * it.
 */
#include "app/faceswap/UploadProgressViewLine.h"

#include "UIKit/Color.h"
#include "app/faceswap/FaceSwapLog.h"

#include <QPainter>

#include <algorithm>

namespace {

// Used for both measuring and painting, so the minimum width fits the text as drawn.
QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

} // namespace

UploadProgressViewLine::UploadProgressViewLine(double progress, const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProgress(progress);
}

void UploadProgressViewLine::setProgress(double progress)
{
    // Keeps the filled part within the widget: 1.2 is stored as 1 and -0.1 as 0.
    const double clamped = std::clamp(progress, 0.0, 1.0);
    qCDebug(lcFaceSwap).noquote() << "[更新progress UI]：" + QString::number(clamped);
    m_progress = clamped;
    update();
}

void UploadProgressViewLine::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QRectF UploadProgressViewLine::barRect() const
{
    // In a widget 50 high the bar starts at (50 - 34) / 2 = 8; at progress 0.25 and width 240 it
    // is 60 wide.
    const qreal top = (height() - barHeight) / 2.0;
    return QRectF(0, top, m_progress * width(), barHeight);
}

QSize UploadProgressViewLine::sizeHint() const
{
    return QSize(240, barHeight);
}

QSize UploadProgressViewLine::minimumSizeHint() const
{
    return QSize(QFontMetrics(titleFont(font())).horizontalAdvance(m_title) + 2 * titlePadding, barHeight);
}

void UploadProgressViewLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    if (bar.width() > 0) {
        // The gradient spans the filled part, from red at its start to gold at its end.
        p.setPen(Qt::NoPen);
        p.setBrush(LinearGradient::appRedPinkGold());
        // A bar narrower than 34 cannot hold two corners of 17, so a width of 10 gets a radius of
        // 5.
        const qreal radius = std::min(barRadius, bar.width() / 2);
        p.drawRoundedRect(bar, radius, radius);
    }
    p.setFont(titleFont(font()));
    p.setPen(Qt::white);
    // Spans the whole widget and not just the filled part, so the title keeps its place at any
    // progress.
    const QRectF text(titlePadding, bar.top(), width() - 2 * titlePadding, barHeight);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
