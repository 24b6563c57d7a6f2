#pragma once

class ThreeStore;

// Owns the application's one selection store; made on first use, kept until the process ends.
class AppPageManager
{
public:
    static AppPageManager &shared();

    ThreeStore &threeStore() { return *m_threeStore; }

private:
    AppPageManager();
    ThreeStore *m_threeStore;
};
