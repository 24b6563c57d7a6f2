#include "platform/FontConfigPreload.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace {

bool environmentChangesAtStart()
{
    return std::getenv("DESKTOP_STARTUP_ID") || std::getenv("XDG_ACTIVATION_TOKEN");
}

} // namespace

FontConfigPreload::FontConfigPreload()
{
    if (!environmentChangesAtStart())
        start(m_application.get_future());
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

// The first FcInit() loads the configuration every later call of the process (Qt's own among
// them) shares; it is safe from any thread, and so is Qt's font database.
void FontConfigPreload::start(std::future<bool> application)
{
    m_reading = std::thread([application = std::move(application)]() mutable {
        FcInit();
        if (application.get())
            QFontDatabase::families();
    });
}

void FontConfigPreload::applicationReady()
{
    if (std::exchange(m_told, true))
        return;
    if (!m_reading.joinable())
        start(m_application.get_future());
    m_application.set_value(true);
}

void FontConfigPreload::wait()
{
    if (!std::exchange(m_told, true))
        m_application.set_value(false);
    if (m_reading.joinable())
        m_reading.join();
}
