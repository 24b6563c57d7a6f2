#include "platform/Prefault.h"

#include "AppBasic/Dispatch.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {
constexpr qsizetype kWorthwhileBytes = 256 * 1024;
constexpr quintptr kPieceBytes = 256 * 1024;
} // namespace

void prefaultPages(const void *data, qsizetype bytes)
{
    // A small picture's few pages cost less than handing them to a worker.
    if (!data || bytes < kWorthwhileBytes)
        return;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(data) & ~(page - 1);
    const auto end = quintptr(data) + quintptr(bytes);
    // Should the memory be freed first, the range is only mapped in for nothing. A piece at a time:
    // while the kernel maps a range in, the process's other changes to its memory (the GUI thread's
    // allocations among them) wait for it.
    workPool().start([begin, end] {
        for (quintptr at = begin; at < end; at += kPieceBytes)
            madvise(reinterpret_cast<void *>(at), std::min<quintptr>(kPieceBytes, end - at), MADV_POPULATE_WRITE);
    });
}

void prefaultBackingStore(QWidget *window)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // Only these platforms keep the store's picture between paints; elsewhere (Wayland's buffers)
    // asking for it outside a paint reads a buffer not yet there.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("offscreen"))
        return;
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    if (store->size() != window->size())
        store->resize(window->size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto *image = static_cast<const QImage *>(device);
    prefaultPages(image->constBits(), image->sizeInBytes());
}
