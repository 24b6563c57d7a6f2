/*
 * Stores the functions and counts that screens hand in, and answers the shell's requests from
 * them. Lookups tolerate gaps: a missing builder gives a placeholder, a missing count 0, a missing
 * task source an empty list. Setting a builder, source or refresh action replaces the previous
 * one, while sign-out actions accumulate.
 */
#include "app/shell/PageRegistry.h"

#include "UIKit/EmbeddedWebView.h"
#include "UIKit/SmallViews.h"

namespace {
// The empty placeholder of a column.
constexpr double kPlaceholderHeight = 80;
} // namespace

PageRegistry &PageRegistry::shared()
{
    // Held by pointer, so no destructor runs during static teardown, when other Qt objects may be
    // gone.
    static PageRegistry *registry = new PageRegistry; // lives until the process ends
    return *registry;
}

PageRegistry::PageRegistry(QObject *parent) : QObject(parent)
{
    // A help page is the kit's web view, with no scheme handlers.
    setPageBuilder(AppPage::Kind::tutorialWebView,
                   [](const AppPage &page, QWidget *parent) { return new EmbeddedWebView(page.url(), {}, parent); });
}

void PageRegistry::setPageBuilder(AppPage::Kind kind, PageBuilder builder)
{
    // An empty function unregisters the kind, so every stored builder can be called without a
    // test.
    if (builder)
        m_builders.insert(kind, std::move(builder));
    else
        m_builders.remove(kind);
}

bool PageRegistry::hasPageBuilder(AppPage::Kind kind) const
{
    return m_builders.contains(kind);
}

QWidget *PageRegistry::createPage(const AppPage &page, QWidget *parent) const
{
    if (const auto it = m_builders.constFind(page.kind()); it != m_builders.cend()) {
        // A builder that returns null ends at the same placeholder as a kind without one, so
        // callers always get a widget.
        if (QWidget *widget = (*it)(page, parent))
            return widget;
    }
    return new OutOfBoxEmptyView(kPlaceholderHeight, parent);
}

void PageRegistry::setCount(AppPage::Kind kind, int count)
{
    // Stored before the signal, so a slot that calls count() reads the new value. The signal goes
    // out even when the number is unchanged.
    m_counts.insert(kind, count);
    Q_EMIT countChanged(kind, count);
}

int PageRegistry::count(AppPage::Kind kind) const
{
    return m_counts.value(kind, 0);
}

void PageRegistry::setFaceTaskSource(FaceTaskSource source)
{
    m_faceTasks = std::move(source);
}

void PageRegistry::setEmojiTaskSource(EmojiTaskSource source)
{
    m_emojiTasks = std::move(source);
}

QList<std::shared_ptr<const FaceTask>> PageRegistry::faceTasks() const
{
    return m_faceTasks ? m_faceTasks() : QList<std::shared_ptr<const FaceTask>>();
}

QList<std::shared_ptr<const EmojiTask>> PageRegistry::emojiTasks() const
{
    return m_emojiTasks ? m_emojiTasks() : QList<std::shared_ptr<const EmojiTask>>();
}

void PageRegistry::setRefreshAction(std::function<void()> action)
{
    m_refresh = std::move(action);
}

void PageRegistry::runRefreshAction() const
{
    if (m_refresh)
        m_refresh();
}

void PageRegistry::addSignOutAction(std::function<void()> action)
{
    // Empty functions are dropped here because runSignOutActions() calls each entry unchecked, in
    // the order added.
    if (action)
        m_signOut << std::move(action);
}

void PageRegistry::runSignOutActions() const
{
    for (const auto &action : m_signOut)
        action();
}
