#pragma once

class QWidget;

// A large window's first frame otherwise waits while the kernel maps and clears its backing store
// page by page as the frame first writes to it: a few thousand pages, milliseconds on the GUI
// thread. This sizes the window's store for its present size and maps it in on a worker thread,
// while the GUI thread goes on building the window. Call it once the window has the size it opens
// at, before its content is built. Where the store keeps its picture elsewhere than in this
// process's memory, or gets it only when painting starts, nothing is done.
void prefaultBackingStore(QWidget *window);
