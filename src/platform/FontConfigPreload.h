#pragma once

#include <future>
#include <utility>
#include <thread>

// Reads the system's font configuration and font caches on a thread of its own, and then fills
// Qt's font database from them, so the GUI thread's first text finds both done. Made at the start
// of main(), before the application object, whose construction waits on the display server
// meanwhile; made after the last change to the start-up's environment, which the read looks up.
// A launcher's start-up token is taken out of the environment while the application object is
// built, and the C library's lookups are not safe beside that: with one set, the read starts
// once the application object exists.
class FontConfigPreload
{
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // The application object exists and stays until wait() has returned: the thread may fill Qt's
    // font database once the read is done.
    void applicationReady();
    // Before the first widget asks for a font: what still runs would otherwise be done a second
    // time beside it. Without applicationReady() only the read is waited for.
    void wait();

private:
    void start(std::future<bool> application);

    std::promise<bool> m_application;
    bool m_told = false;
    std::thread m_reading;
};
