#pragma once

#include <functional>
#include <optional>
#include <type_traits>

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

// Makes all of the pool's threads now and keeps them for good, so that handing it work later never
// starts a thread on the caller's: a thread's start waits while another thread loads a library.
void keepThreadsStarted(QThreadPool &pool);

// Runs `work` from a worker thread of one of the app's pools on a thread of Qt's global pool, and
// waits for it. Qt splits large picture work (smooth scaling, format conversions, fills) into
// pieces for the global pool and waits for them, unless it already runs on one of its threads; a
// repaint's large fills go to the same pool, and pieces from a worker queued there hold the repaint
// up. Run there, the worker's picture work is done whole on its thread, and the pool grows by one
// for as long, so the repaints keep the threads they had. Runs `work` in place on the GUI thread
// or on a thread of the global pool.
void runBesideRepaints(const std::function<void()> &work);
template<class Work> auto besideRepaints(Work &&work) -> decltype(work())
{
    if constexpr (std::is_void_v<decltype(work())>) {
        runBesideRepaints(work);
    } else {
        std::optional<decltype(work())> result;
        runBesideRepaints([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Runs `load`, which loads a library, while no worker hands work to Qt's global pool. A thread's
// start waits for the C library's loader while a library loads; the pool starts its threads under
// its own lock, and the GUI thread's fills would wait for that lock all the while.
void loadLibraryApart(const std::function<void()> &load);

// The pool for the app's own work off the GUI thread (encoding a picture to save it, say). Qt's
// global pool is left to the raster engine, which hands it large fills and waits for them: a long
// job there would hold a repaint up.
QThreadPool &workPool();
