#pragma once

#include <QCoreApplication>

// A process-lifetime shared QObject belongs to the GUI thread, whichever thread asked first.
// Use: static auto *instance = onGuiThread(new T); return *instance;
template <class T>
T *onGuiThread(T *object)
{
    if (auto *app = QCoreApplication::instance())
        object->moveToThread(app->thread());
    return object;
}
