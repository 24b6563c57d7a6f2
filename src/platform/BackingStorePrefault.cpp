#include "platform/BackingStorePrefault.h"

#include "AppBasic/Dispatch.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void prefaultBackingStore(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    (void)window->winId(); // the store comes with the native window
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(image->constBits()) & ~(page - 1);
    const auto end = quintptr(image->constBits()) + quintptr(image->sizeInBytes());
    if (!image->constBits() || end <= begin)
        return;
    // Mapping pages for writing leaves what they hold as it is, so the GUI thread may paint into
    // them meanwhile; and should the store be remade first, the range is only mapped in for nothing.
    workPool().start([begin, end] { madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); });
}
