#pragma once

#include <QImage>

#include <functional>

class QWidget;

// Asks before one of the user's pictures is deleted on the service: a question over the window
// (modal to it, not run in a loop of its own) showing the picture, with "删除" and "取消", the
// latter the default. `answer` gets true only for "删除"; it is called once, later, on the GUI
// thread, also when the dialog is closed another way (false).
namespace DeleteConfirmation {

void ask(QWidget *parent, const QImage &picture, std::function<void(bool confirmed)> answer);

// The object name of the dialog, for whoever has to find it on screen.
inline constexpr const char *dialogName = "DeleteConfirmation";

} // namespace DeleteConfirmation
