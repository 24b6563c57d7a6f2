/*
 * Shows a remote picture with two overlays, a spinner and a failure view, chosen by one result
 * value. The image view's loaded and failed signals, or a queued call when there is no usable
 * address, lead to setResult, which stores the value, switches the overlays and then tells
 * listeners.
 */
#include "app/emoji/CoerImage.h"

#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/RemoteImageView.h"
#include "UIKit/SmallViews.h"

#include <QTimer>

CoerImage::CoerImage(const std::optional<QUrl> &url, int length, QWidget *parent)
    : QWidget(parent), m_length(length), m_image(new RemoteImageView(this)), m_spinner(new ActivityIndicator(20, this)),
      m_failed(new OutOfBoxEmptyView(44, this))
{
    setFixedSize(length, length);
    m_image->setContentMode(RemoteImageView::ContentMode::Fit);
    m_image->setPlaceholderBackground(Color::appMist());
    m_image->setPlaceholderSymbol(QString());
    m_failed->hide();
    // Mouse events pass through the children, so they reach this widget rather than the picture or
    // an overlay.
    for (QWidget *child : {static_cast<QWidget *>(m_image), static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_failed)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_image, &RemoteImageView::loaded, this, [this] { setResult(Result::success); });
    connect(m_image, &RemoteImageView::failed, this, [this] { setResult(Result::failed); });
    if (url && url->isValid() && !url->isEmpty())
        m_image->setUrl(*url);
    else // no address is a failed load, told after the caller has connected
        QTimer::singleShot(0, this, [this] { setResult(Result::failed); });
}

void CoerImage::setCornerRadius(qreal radius)
{
    m_image->setCornerRadius(radius);
}

// Emits on each call, even for an unchanged result. The overlays are switched first, so a listener
// finds the widget already in its new state.
void CoerImage::setResult(Result result)
{
    m_result = result;
    m_spinner->setVisible(result == Result::loading);
    m_failed->setVisible(result == Result::failed);
    Q_EMIT resultChanged(result);
}

void CoerImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(rect().center() - QPoint(spinner.width() / 2, spinner.height() / 2), spinner));
    const QSize failed(44, 44);
    // At length 300 the centre is 149, so the view starts at 127 and its 44 points end at 170.
    m_failed->setGeometry(QRect(rect().center() - QPoint(22, 22), failed));
}
