/*
 * Adapts delay() to the Scheduler signature, moving the block along.
 */
#include "app/shell/Scheduler.h"

#include "AppBasic/Dispatch.h"

Scheduler mainQueueScheduler()
{
    return [](double seconds, std::function<void()> block) { delay(seconds, std::move(block)); };
}
