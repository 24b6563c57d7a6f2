#pragma once

#include <thread>

// Reads the system's font configuration and font caches on a thread of its own, so the GUI
// thread's first text finds them read. Made at the start of main(), before the application object,
// whose construction waits on the display server meanwhile; wait() before the first widget asks
// for a font, as a read still running would otherwise be made a second time beside it. Made
// after the last change to the environment of the start-up: the read looks up variables in it.
class FontConfigPreload
{
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    void wait();

private:
    std::thread m_reading;
};
