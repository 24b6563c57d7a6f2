#include "app/shell/AppLogo.h"

const QIcon &appMainLogo()
{
    static const QIcon logo(QStringLiteral(":/shell/app_main_logo.svg"));
    return logo;
}
