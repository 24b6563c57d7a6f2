#include "app/shell/AppLogo.h"

#include "UIKit/KitIcon.h"

const QIcon &appMainLogo()
{
    static const QIcon logo = svgPictureIcon(QStringLiteral(":/shell/app_main_logo.svg"));
    return logo;
}
