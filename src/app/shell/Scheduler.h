#pragma once

#include <functional>

// Runs a block on the GUI thread some seconds from now (AppBasic's delay()); tests put a manual
// clock in its place.
using Scheduler = std::function<void(double seconds, std::function<void()> block)>;

Scheduler mainQueueScheduler();
