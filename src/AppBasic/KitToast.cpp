#include "AppBasic/KitToast.h"

#include <QDebug>
#include <QMutex>

namespace {
QMutex mutex;
KitToastPresenter &presenter()
{
    static KitToastPresenter p;
    return p;
}
} // namespace

void setKitToastPresenter(KitToastPresenter p)
{
    QMutexLocker lock(&mutex);
    presenter() = std::move(p);
}

void showKitToast(const QString &title, const QString &subtitle)
{
    KitToastPresenter p;
    {
        QMutexLocker lock(&mutex);
        p = presenter();
    }
    if (p)
        p(title, subtitle);
    else
        qInfo().noquote() << "HUD:" << title << subtitle;
}
