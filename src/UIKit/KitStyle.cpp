/*
 * Wraps Fusion and steps in at three points: one standard icon, scroll bars and splitter handles;
 * other requests pass straight through. A scroll bar is normally drawn into a picture at the
 * origin, found by a key of its option values, and copied into place. Where that does not fit, and
 * for splitters, the base style draws directly through RasterBands::clipped.
 */
#include "UIKit/KitStyle.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/KitIcon.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("KitStyle"));
}

QIcon KitStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return kitIcon(QStringLiteral("chevron.right.2"));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    if (control != CC_ScrollBar || !painter || !option)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // The picture is made for the device's pixel ratio alone, so a painter that scales or rotates
    // would have to resample it. Such painters, and options that are not a slider's, get the
    // direct drawing.
    if (!bar || painter->worldTransform().type() > QTransform::TxTranslate || !painter->device()) {
        RasterBands::clipped(*painter, option->rect,
                             [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
        return;
    }
    // A bar is repainted with whatever lies under it (a moving background, say) far more often
    // than it changes: drawn once per look, then copied.
    const QString key = QStringLiteral("scrollbar %1 %2 %3 %4 %5 %6 %7")
                            .arg(QString::number(int(bar->orientation)), QString::number(bar->minimum),
                                 QString::number(bar->maximum), QString::number(bar->sliderPosition),
                                 QString::number(bar->pageStep), QString::number(int(bar->state)),
                                 QString::number(int(bar->activeSubControls)))
                        + QStringLiteral(" %1 %2 %3 %4")
                              .arg(QString::number(int(bar->subControls)), QString::number(bar->palette.cacheKey()),
                                   QString::number(int(bar->direction)), QString::number(int(bar->upsideDown)));
    const QSize size = bar->rect.size();
    const QPixmap picture = RasterBands::picture(key, size, painter->device()->devicePixelRatio(), [&](QPainter &p) {
        QStyleOptionSlider local(*bar);
        // The copy is moved to the origin, as the picture covers just the bar: one at (388, 0), 12
        // by 300, is drawn at (0, 0) and put back at x 388 by the final drawPixmap. The original
        // option stays untouched.
        local.rect = QRect(QPoint(0, 0), size);
        RasterBands::clipped(p, local.rect, [&] { QProxyStyle::drawComplexControl(control, &local, &p, widget); });
    });
    RasterBands::drawPixmap(*painter, bar->rect.topLeft(), picture);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (element != CE_Splitter || !painter || !option)
        return QProxyStyle::drawControl(element, option, painter, widget);
    RasterBands::clipped(*painter, option->rect, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}
