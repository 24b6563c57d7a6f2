#pragma once

#include <QLoggingCategory>

// Lines of the application shell (the detail page as it is stored, "newPhase: …", the window's
// launch and link handling).
Q_DECLARE_LOGGING_CATEGORY(lcShell)
