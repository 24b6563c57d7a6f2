#include "UIKit/KitStyle.h"

#include "UIKit/KitIcon.h"

#include <QStyleFactory>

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
