#pragma once

#include <QtGlobal>

class QWidget;

// The first write to each page of a large new picture stops the writer while the kernel maps and
// clears the page: thousands of pages, milliseconds, for a picture the size of a window. These map
// such memory in on a worker thread ahead of its first use, while the GUI thread goes on. Mapping
// pages for writing leaves what they hold as it is, so painting into them meanwhile is safe.

// Maps in `bytes` from `data` (memory of this process that stays until its first use).
void prefaultPages(const void *data, qsizetype bytes);

// Sizes the window's backing store for its present size and maps it in: for a window made (its
// native window created) and about to be shown at that size. Where the store keeps its picture
// elsewhere than in this process's memory, or gets it only when painting starts, nothing is done.
void prefaultBackingStore(QWidget *window);
