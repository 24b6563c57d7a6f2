#pragma once

#include <QIcon>

#include <functional>

class QObject;

// The application's logo (its own icon art), loaded on first use and kept for the process.
const QIcon &appMainLogo();

// The logo drawn at the sizes a desktop shows a window's icon at, drawn off the GUI thread; `done`
// gets the icon on the GUI thread, unless `context` is gone by then.
void renderWindowLogo(QObject *context, std::function<void(const QIcon &)> done);
