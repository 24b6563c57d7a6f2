/*
 * Draws small widgets: a translucent fill coloured by material, a picture fitted into a view of
 * fixed height, and a dot with a white outline. They keep their parameters in members and work out
 * colour or geometry from them when painting. The fill depends on the palette and on whether the
 * window is active, so changes of either trigger a repaint. The picture's renderer is shared by
 * all its views.
 */
#include "UIKit/SmallViews.h"

#include "AppBasic/KitResourceBundle.h"
#include "AppBasic/RasterBands.h"
#include "UIKit/Color.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>

EffectView::EffectView(Material material, BlendingMode blendingMode, bool emphasized, QWidget *parent)
    : QWidget(parent), m_material(material), m_blending(blendingMode), m_emphasized(emphasized)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// This overload shares its name with QWidget::update(), so the repaint is requested by the
// qualified name.
void EffectView::update(Material material, BlendingMode blendingMode)
{
    m_material = material;
    m_blending = blendingMode;
    QWidget::update();
}

QColor EffectView::fillColor() const
{
    return fillColor(m_material, m_blending, m_emphasized, palette(), isActiveWindow());
}

QColor EffectView::fillColor(Material material, BlendingMode blending, bool emphasized, const QPalette &palette,
                             bool active)
{
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    const bool dark = Color::isDarkAppearance();
    QColor c;
    float alpha = 0.8f;
    switch (material) {
    case Material::selection:
        c = palette.color(group, QPalette::Highlight);
        // Only an active, emphasized selection keeps the plain highlight. A factor below 100 makes
        // lighter() darken, so 80 dims the colour in a dark appearance while 130 brightens it in a
        // light one.
        if (!active || !emphasized)
            c = c.lighter(dark ? 80 : 130);
        alpha = active ? 0.9f : 0.55f;
        break;
    case Material::menu:
    case Material::popover:
    case Material::toolTip:
    case Material::hudWindow:
        c = palette.color(group, QPalette::Base);
        alpha = 0.92f;
        break;
    case Material::sidebar:
    case Material::titlebar:
    case Material::headerView:
        c = palette.color(group, QPalette::Window);
        c = dark ? c.lighter(115) : c.darker(104);
        alpha = 0.75f;
        break;
    case Material::contentBackground:
    case Material::sheet:
        c = palette.color(group, QPalette::Base);
        alpha = 0.85f;
        break;
    default:
        c = palette.color(group, QPalette::Window);
        break;
    }
    // Behind the window there is only the desktop: keep it more opaque.
    if (blending == BlendingMode::behindWindow)
        alpha = std::min(1.0f, alpha + 0.1f);
    // Replaces whatever alpha the palette colour had. Behind the window a menu's 0.92 would become
    // 1.02 and is capped at 1.0, while a sidebar goes from 0.75 to 0.85.
    c.setAlphaF(alpha);
    return c;
}

void EffectView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    RasterBands::fillRect(p, event->rect(), fillColor());
}

void EffectView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        QWidget::update();
}

// Either way the result is a new widget belonging to parent; the unselected one paints no fill, so
// callers need no null check.
QWidget *EffectView::selectionBackground(bool selected, QWidget *parent)
{
    if (selected)
        return new EffectView(Material::selection, BlendingMode::withinWindow, true, parent);
    auto *clear = new QWidget(parent);
    clear->setAttribute(Qt::WA_TranslucentBackground);
    return clear;
}

namespace {
// Loaded on first use and kept from then on, so the picture is parsed once however many views show
// it.
QSvgRenderer &emptyPicture()
{
    static QSvgRenderer renderer(kitResourceBundle().imagePath(QStringLiteral("out-of-stock")));
    return renderer;
}
} // namespace

OutOfBoxEmptyView::OutOfBoxEmptyView(double height, QWidget *parent) : QWidget(parent), m_height(height)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(qRound(height));
}

QSize OutOfBoxEmptyView::sizeHint() const
{
    const QSizeF natural = emptyPicture().defaultSize();
    // The width follows the picture's proportions: at a height of 50, a 200 by 100 picture asks
    // for a width of 100. One that did not load has no positive height, and the view then asks for
    // a square, which avoids dividing by zero.
    const double w = natural.height() > 0 ? m_height * natural.width() / natural.height() : m_height;
    return QSize(qRound(w), qRound(m_height));
}

QRectF OutOfBoxEmptyView::pictureRect() const
{
    const QSizeF natural = emptyPicture().defaultSize();
    // The picture is fitted whole and centred: in a 300 by 100 view, a 200 by 100 picture starts
    // at x = 50.
    const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void OutOfBoxEmptyView::paintEvent(QPaintEvent *)
{
    // Drawn once per size and copied: its shapes would go to the engine's pool at every paint.
    QPainter p(this);
    RasterBands::drawShapesPicture(p, QStringLiteral("out of box"), size(), devicePixelRatioF(), [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        emptyPicture().render(&q, pictureRect());
    });
}

RedDotWithWhiteBorder::RedDotWithWhiteBorder(const QColor &dotColor, QSizeF dotFrame, qreal borderWidth, QWidget *parent)
    : QWidget(parent), m_color(dotColor), m_frame(dotFrame), m_border(borderWidth)
{
    // Clicks go through to what lies underneath, so a dot placed over a control does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void RedDotWithWhiteBorder::setDotColor(const QColor &color)
{
    m_color = color;
    update();
}

void RedDotWithWhiteBorder::setDotFrame(QSizeF frame)
{
    m_frame = frame;
    // The fixed size is derived from frame and border, so it has to be renewed when either
    // changes.
    setFixedSize(sizeHint());
    update();
}

void RedDotWithWhiteBorder::setBorderWidth(qreal width)
{
    m_border = width;
    setFixedSize(sizeHint());
    update();
}

QSize RedDotWithWhiteBorder::sizeHint() const
{
    // The outline is centred on the dot's edge, half of it outside: a 10 by 10 dot with a border
    // of 2 needs 12 by 12.
    return QSizeF(m_frame.width() + m_border, m_frame.height() + m_border).toSize();
}

QRectF RedDotWithWhiteBorder::dotRect() const
{
    return QRectF(QPointF((width() - m_frame.width()) / 2, (height() - m_frame.height()) / 2), m_frame);
}

void RedDotWithWhiteBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot = dotRect();
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(dot);
    // A pen of width 0 would still draw a thin line, so having no border means skipping the
    // outline.
    if (m_border > 0) {
        QPen pen(Qt::white, m_border, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot);
    }
}
