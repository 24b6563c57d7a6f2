/*
 * Holds the two page values and the seed. Each setter stores first and signals after, so a slot
 * that reads the getter sees the new value; a sidebar choice is two such stores in a row.
 */
#include "app/shell/ThreeStore.h"

#include "app/shell/ShellLog.h"

ThreeStore::ThreeStore(QObject *parent) : QObject(parent) { }

void ThreeStore::setContentID(const std::optional<AppPage> &page)
{
    m_contentID = page;
    Q_EMIT contentIDChanged(m_contentID);
}

void ThreeStore::setDetailID(const std::optional<AppPage> &page)
{
    m_detailID = page;
    Q_EMIT detailIDChanged(m_detailID);
    qCInfo(lcShell).noquote() << describe(m_detailID);
}

void ThreeStore::setDeselectSeed(int seed)
{
    m_deselectSeed = seed;
    Q_EMIT deselectSeedChanged(m_deselectSeed);
}

void ThreeStore::selectFromSidebar(const std::optional<AppPage> &page)
{
    setDetailID(std::nullopt);
    setContentID(page);
}
