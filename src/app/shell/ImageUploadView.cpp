/*
 * Shows a remote picture in a circle, with a placeholder until it has loaded. The well stacks
 * child widgets: an optional placeholder, the image and the ring on top; without a placeholder it
 * paints a plus itself. showSource() starts each change of address, and the image's loaded signal
 * completes it by swapping the picture in. The children let the mouse through, so clicks arrive at
 * the well.
 */
#include "app/shell/ImageUploadView.h"

#include "UIKit/CachedShadow.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/RemoteImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Drawn above the picture, so the ring is never covered.
class ImageUploadView::Ring : public QWidget
{
public:
    explicit Ring(ImageUploadView *well) : QWidget(well), m_well(well)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read at each paint, which is why setBorderColor() only has to repaint the
        // ring.
        QPen pen(m_well->borderColor(), ImageUploadView::ringWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawEllipse(m_well->circle());
    }

private:
    ImageUploadView *m_well;
};

ImageUploadView::ImageUploadView(std::optional<QUrl> url, QSizeF size, bool showAvatar, QWidget *placeHolder,
                                 bool enableImagePickerGesture, QColor borderColor, QWidget *parent)
    : QWidget(parent), m_url(std::move(url)), m_size(size), m_showAvatar(showAvatar), m_placeHolder(placeHolder),
      m_pickerGesture(enableImagePickerGesture), m_borderColor(std::move(borderColor))
{
    setFixedSize(size.toSize());
    QColor gray(Qt::gray);
    gray.setAlphaF(0.3);
    // The well is a circle: its shadow is blurred once per size, not at every paint.
    setGraphicsEffect(new CachedShadowEffect(gray, shadowRadius, QPointF(0, 0), std::min(size.width(), size.height()) / 2,
                                             [this] { return circle(); }, this));

    if (m_placeHolder) {
        // The well now owns the placeholder. Reparenting also hides it, and showSource() shows it
        // again.
        m_placeHolder->setParent(this);
        m_placeHolder->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_image = new RemoteImageView(this);
    m_image->setContentMode(RemoteImageView::ContentMode::Fill);
    m_image->setFadeDuration(300);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->hide();
    // Connected before showSource() first sets an address, so even a load that reports at once is
    // noticed.
    connect(m_image, &RemoteImageView::loaded, this, [this] {
        m_image->show();
        if (m_placeHolder)
            m_placeHolder->hide();
    });
    m_ring = new Ring(this);
    layoutParts();
    showSource();
}

void ImageUploadView::setUrl(const std::optional<QUrl> &url)
{
    m_url = url;
    showSource();
}

void ImageUploadView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    m_ring->update();
}

QRectF ImageUploadView::circle() const
{
    // A well of 120 by 80 gives a side of 80 and a circle starting at (20, 0).
    const qreal side = std::min(width(), height());
    return QRectF((width() - side) / 2, (height() - side) / 2, side, side);
}

bool ImageUploadView::showsPicture() const
{
    // isVisible() also depends on the parents, so in a hidden window this is false even with a
    // picture loaded.
    return m_image->isVisible() && m_image->state() == RemoteImageView::State::Loaded;
}

void ImageUploadView::showSource()
{
    // The old picture goes before the new address is set: it must not stand in for the new one,
    // and hiding it later could undo a load that finished at once.
    m_image->hide();
    if (m_placeHolder)
        m_placeHolder->show();
    // Without showAvatar the well shows its placeholder and loads nothing.
    if (m_showAvatar && m_url && m_url->isValid())
        m_image->setUrl(*m_url);
    else
        m_image->clear();
    update();
}

void ImageUploadView::layoutParts()
{
    const QRect round = circle().toAlignedRect();
    m_image->setGeometry(round);
    m_image->setCornerRadius(round.width() / 2.0);
    if (m_placeHolder) {
        m_placeHolder->setGeometry(round);
        // A mask is in the placeholder's own coordinates, hence the origin (0, 0) rather than the
        // circle's place in the well.
        m_placeHolder->setMask(QRegion(QRect(QPoint(0, 0), round.size()), QRegion::Ellipse));
    }
    m_ring->setGeometry(rect());
    m_ring->raise();
}

void ImageUploadView::paintEvent(QPaintEvent *)
{
    if (m_placeHolder || showsPicture())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF round = circle();
    QPainterPath clip;
    clip.addEllipse(round);
    p.fillPath(clip, palette().color(QPalette::Base));
    // In a circle 80 wide the plus is 24 wide and starts 28 from the circle's left edge.
    const QSizeF plus = round.size() * placeholderScale;
    const QRectF plusRect(round.center() - QPointF(plus.width() / 2, plus.height() / 2), plus);
    kitIcon(QStringLiteral("plus"), Color::appThemeColor()).paint(&p, plusRect.toAlignedRect());
}

void ImageUploadView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ImageUploadView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the well's rectangle cancels the click.
    if (!m_pickerGesture || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event); // clicks go to whatever is around the well
        return;
    }
    event->accept();
    m_showingMediaPicker = !m_showingMediaPicker;
    Q_EMIT isShowingMediaPickerChanged(m_showingMediaPicker);
}
