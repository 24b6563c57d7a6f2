#include "platform/FontConfigPreload.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

// The first FcInit() loads the configuration every later call of the process (Qt's own among
// them) shares; it is safe from any thread, and so is Qt's font database.
FontConfigPreload::FontConfigPreload()
    : m_reading([application = m_application.get_future()]() mutable {
          FcInit();
          if (application.get())
              QFontDatabase::families();
      })
{
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::applicationReady()
{
    if (std::exchange(m_told, true))
        return;
    m_application.set_value(true);
}

void FontConfigPreload::wait()
{
    if (!std::exchange(m_told, true))
        m_application.set_value(false);
    if (m_reading.joinable())
        m_reading.join();
}
