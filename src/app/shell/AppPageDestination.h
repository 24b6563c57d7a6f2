#pragma once

#include "UIKit/EmbedNavigation.h"
#include "app/shell/AppPage.h"

// An AppPage as a page of the kit's navigation stacks: its view from the page registry, its
// title looked up through localized().
class AppPageDestination : public PageDestination
{
public:
    explicit AppPageDestination(AppPage page) : m_page(std::move(page)) { }
    static PagePtr make(const AppPage &page) { return std::make_shared<const AppPageDestination>(page); }

    const AppPage &page() const { return m_page; }
    QWidget *destinationView(QWidget *parent) const override;
    QString title() const override;
    bool equals(const PageDestination &other) const override;

private:
    AppPage m_page;
};
