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
    RasterBands::clipped(*painter, option->rect,
                         [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (element != CE_Splitter || !painter || !option)
        return QProxyStyle::drawControl(element, option, painter, widget);
    RasterBands::clipped(*painter, option->rect, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}
