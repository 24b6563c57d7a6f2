/*
 * Creates the selection store together with its manager, on the first call to shared().
 */
#include "app/shell/AppPageManager.h"

#include "app/shell/ThreeStore.h"

AppPageManager::AppPageManager() : m_threeStore(new ThreeStore) { }

AppPageManager &AppPageManager::shared()
{
    static AppPageManager *manager = new AppPageManager; // never released, like the store
    return *manager;
}
