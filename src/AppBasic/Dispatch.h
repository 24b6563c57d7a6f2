#pragma once

#include <functional>

class QThreadPool;

// Runs the block on the GUI thread: at once when called there, else queued in call order.
void runOnMain(std::function<void()> block);

// Runs the block on the GUI thread no earlier than `seconds` from now; never inside the call.
void delay(double seconds, std::function<void()> block);

bool isMainThread();

// The pool for the app's own work off the GUI thread (encoding a picture to save it, say). Qt's
// global pool is left to the raster engine, which hands it large fills and waits for them: a long
// job there would hold a repaint up.
QThreadPool &workPool();
