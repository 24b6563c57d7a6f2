#pragma once

#include <functional>

class QString;
class QThreadPool;

// Runs the block on the GUI thread: at once when called there, else queued in call order.
void runOnMain(std::function<void()> block);

// Runs the block on the GUI thread no earlier than `seconds` from now; never inside the call.
void delay(double seconds, std::function<void()> block);

bool isMainThread();

// A thread pool of its own, named for its threads, that lives as long as the process; with
// `maxThreads` 0, as many threads as processors.
QThreadPool &lastingPool(const QString &name, int maxThreads = 0);

// The pool for the app's own work off the GUI thread (encoding a picture to save it, say). Qt's
// global pool is left to the raster engine, which hands it large fills and waits for them: a long
// job there would hold a repaint up.
QThreadPool &workPool();
