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
KitToastDismisser &dismisser()
{
    static KitToastDismisser d;
    return d;
}
} // namespace

void setKitToastPresenter(KitToastPresenter p)
{
    QMutexLocker lock(&mutex);
    presenter() = std::move(p);
}

void setKitToastDismisser(KitToastDismisser d)
{
    QMutexLocker lock(&mutex);
    dismisser() = std::move(d);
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

void dismissAllKitToasts()
{
    KitToastDismisser d;
    {
        QMutexLocker lock(&mutex);
        d = dismisser();
    }
    if (d)
        d();
}
