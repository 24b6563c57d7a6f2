#include "platform/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

// The first FcInit() loads the configuration every later call of the process (Qt's own among
// them) shares; it is safe to call from any thread.
FontConfigPreload::FontConfigPreload() : m_reading([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_reading.joinable())
        m_reading.join();
}
