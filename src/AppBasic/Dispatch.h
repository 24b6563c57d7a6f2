#pragma once

#include <functional>

// Runs the block on the GUI thread: at once when called there, else queued in call order.
void runOnMain(std::function<void()> block);

// Runs the block on the GUI thread no earlier than `seconds` from now; never inside the call.
void delay(double seconds, std::function<void()> block);

bool isMainThread();
