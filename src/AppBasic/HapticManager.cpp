/*
 * Hands out one instance per feedback kind, made on first use and never deleted; a changed impact
 * style also clears the generator, a repeated one changes nothing.
 */
#include "AppBasic/HapticManager.h"

void HapticManager::Impact::occur(ImpactStyle newStyle)
{
    if (newStyle == style)
        return;
    generator.clear();
    style = newStyle;
}

HapticManager::Impact &HapticManager::impact()
{
    static auto *instance = new Impact;
    return *instance;
}

HapticManager::Selection &HapticManager::selection()
{
    static auto *instance = new Selection;
    return *instance;
}

HapticManager::Notification &HapticManager::notification()
{
    static auto *instance = new Notification;
    return *instance;
}
