/*
 * Holds the installed toast callbacks and forwards calls to them. Each setter replaces the
 * previous callback, and an empty one uninstalls it.
 */
#include "AppBasic/KitToast.h"

#include "AppBasic/Guarded.h"

#include <QDebug>

namespace {
// A function-local static is built on first use, so a presenter can be installed even during
// another file's static initialisation.
Guarded<KitToastPresenter> &presenter()
{
    static Guarded<KitToastPresenter> p;
    return p;
}
Guarded<KitToastDismisser> &dismisser()
{
    static Guarded<KitToastDismisser> d;
    return d;
}
} // namespace

void setKitToastPresenter(KitToastPresenter p)
{
    presenter().set(std::move(p));
}

void setKitToastDismisser(KitToastDismisser d)
{
    dismisser().set(std::move(d));
}

void showKitToast(const QString &title, const QString &subtitle)
{
    // Called outside the lock: the front may post, log or install another front.
    if (const KitToastPresenter p = presenter().get())
        p(title, subtitle);
    else
        qInfo().noquote() << "HUD:" << title << subtitle;
}

void dismissAllKitToasts()
{
    if (const KitToastDismisser d = dismisser().get())
        d();
}
