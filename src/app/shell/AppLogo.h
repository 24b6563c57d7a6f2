#pragma once

#include <QIcon>

// The application's logo (its own icon art), loaded on first use and kept for the process.
const QIcon &appMainLogo();
