#include "AppBasic/AppNotifications.h"

#include <QCoreApplication>

AppNotifications &AppNotifications::shared()
{
    // Lives until the process ends; owned by the GUI thread whoever asks first.
    static AppNotifications *instance = [] {
        auto *n = new AppNotifications;
        if (auto *app = QCoreApplication::instance())
            n->moveToThread(app->thread());
        return n;
    }();
    return *instance;
}
