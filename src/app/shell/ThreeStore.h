#pragma once

#include "app/shell/AppPage.h"

#include <QObject>

#include <optional>

// What the three-column window shows: the page of the content column and the page of the detail
// column. Every store announces itself, also when the value does not change, so observers must be
// idempotent. GUI thread only.
class ThreeStore : public QObject
{
    Q_OBJECT
public:
    explicit ThreeStore(QObject *parent = nullptr);

    const std::optional<AppPage> &contentID() const { return m_contentID; }
    void setContentID(const std::optional<AppPage> &page);

    const std::optional<AppPage> &detailID() const { return m_detailID; }
    // Also logs the new value (see describe(AppPage)).
    void setDetailID(const std::optional<AppPage> &page);

    int deselectSeed() const { return m_deselectSeed; }
    void setDeselectSeed(int seed);

    // The user chose a sidebar row: empties the detail column first, then shows `page`.
    void selectFromSidebar(const std::optional<AppPage> &page);

Q_SIGNALS:
    void contentIDChanged(const std::optional<AppPage> &page);
    void detailIDChanged(const std::optional<AppPage> &page);
    void deselectSeedChanged(int seed);

private:
    std::optional<AppPage> m_contentID;
    std::optional<AppPage> m_detailID;
    int m_deselectSeed = 0;
};
