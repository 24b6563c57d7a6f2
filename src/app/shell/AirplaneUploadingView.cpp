#include "app/shell/AirplaneUploadingView.h"

#include "UIKit/ActivityIndicator.h"
#include "app/shell/GlobalKeys.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

AirplaneUploadingView::AirplaneUploadingView(QWidget *host, GlobalKeys &keys)
    : FadingOverlay(host, layer), m_keys(keys)
{
    setObjectName(QStringLiteral("AirplaneUploadingView"));
    auto *layout = new QVBoxLayout(this);
    auto *spinner = new ActivityIndicator(48, this);
    spinner->setColor(Qt::white);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    connect(&keys, &GlobalKeys::uploadingFlagChanged, this, [this](bool uploading) { setShown(uploading); });
    setShown(keys.uploadingFlag());
}

void AirplaneUploadingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(backdropOpacity);
    p.fillRect(rect(), backdrop);
}

void AirplaneUploadingView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_keys.setUploadingFlag(false);
}
