/*
 * Adapts a page value to the navigation stack, building a view through the registry on each
 * request.
 */
#include "app/shell/AppPageDestination.h"

#include "app/shell/PageRegistry.h"
#include "language/Localized.h"

QWidget *AppPageDestination::destinationView(QWidget *parent) const
{
    return PageRegistry::shared().createPage(m_page, parent);
}

QString AppPageDestination::title() const
{
    return localized(m_page.title());
}

bool AppPageDestination::equals(const PageDestination &other) const
{
    const auto *page = dynamic_cast<const AppPageDestination *>(&other);
    // The cast gives null for another destination type, which then compares unequal.
    return page && page->m_page == m_page;
}
