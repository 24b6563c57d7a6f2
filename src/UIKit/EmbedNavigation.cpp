/*
 * Keeps a list of pages in a manager and mirrors it in a stacked widget. Pushes and pops all go
 * through setPath(), whose signal makes syncPages() build or drop views and update the header. The
 * root view sits in the stack but not in the path, so an empty path means the root is showing.
 * Showing and hiding the widget also switches the current HUD container.
 */
#include "UIKit/EmbedNavigation.h"

#include "UIKit/KitIcon.h"
#include "UIKit/KitStyles.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

NavigationStackPathManager::NavigationStackPathManager(QList<PagePtr> initialPath, QObject *parent) : QObject(parent)
{
    setPath(std::move(initialPath));
}

void NavigationStackPathManager::setPath(QList<PagePtr> path)
{
    // Nulls are dropped here, so syncPages() can dereference each entry without a check.
    path.removeAll(nullptr);
    m_path = std::move(path);
    Q_EMIT pathChanged(m_path);
}

void NavigationStackPathManager::push(PagePtr page)
{
    if (!page)
        return;
    QList<PagePtr> next = m_path;
    next.append(std::move(page));
    setPath(std::move(next));
}

void NavigationStackPathManager::pop()
{
    if (m_path.isEmpty())
        return;
    QList<PagePtr> next = m_path;
    next.removeLast();
    setPath(std::move(next));
}

void NavigationStackPathManager::popToRoot() { setPath({}); }

NavigationStackPathManager *NavigationStackPathManager::of(const QWidget *widget)
{
    // The search starts at the widget itself, so the nearest stack wins when one is nested in
    // another.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<const EmbedNavigation *>(w))
            return &const_cast<EmbedNavigation *>(nav)->pathManager();
    }
    return nullptr;
}

EmbedNavigation::EmbedNavigation(QWidget *root, QWidget *parent) : QWidget(parent), m_root(root)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(8, 6, 8, 6);
    m_back = new QToolButton(m_header);
    m_back->setIcon(kitIcon(QStringLiteral("chevron.left")));
    m_back->setIconSize(QSize(18, 18));
    m_back->setAutoRaise(true);
    m_back->setShortcut(QKeySequence::Back);
    m_title = new QLabel(m_header);
    m_title->setFont(roundedSystemFont(15, QFont::DemiBold));
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    m_header->hide();
    column->addWidget(m_header);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(root);
    column->addWidget(m_stack, 1);

    connect(m_back, &QToolButton::clicked, &m_manager, &NavigationStackPathManager::pop);
    connect(&m_manager, &NavigationStackPathManager::pathChanged, this, &EmbedNavigation::syncPages);

    // The sheet's toast container lies over the whole stack.
    m_toasts = overlayContainer(this, hudSheetContainerName(), HUDContainerConfiguration());
    connect(m_toasts, &OverlayContainer::appeared, this, [] { setCurrentHUDContainerName(hudSheetContainerName()); });
}

QWidget *EmbedNavigation::currentView() const { return m_stack->currentWidget(); }
int EmbedNavigation::depth() const { return int(m_pages.size()); }

// Makes the views match the path. With pages A, B, C shown and a new path A, D, common is 1: C and
// B are removed, A keeps its view and state, and D is built.
void EmbedNavigation::syncPages(const QList<PagePtr> &path)
{
    // Keep the pages both paths share from the bottom; rebuild the rest.
    qsizetype common = 0;
    // A page whose view was destroyed elsewhere ends the shared part, so it and the pages above it
    // are rebuilt.
    while (common < m_pages.size() && common < path.size() && m_pages.at(common).second
           && m_pages.at(common).first->equals(*path.at(common)))
        ++common;
    while (m_pages.size() > common) {
        QPointer<QWidget> view = m_pages.takeLast().second;
        if (view) {
            // removeWidget() does not delete the view. The deletion waits for the event loop
            // because a pop may come from a handler inside that view.
            m_stack->removeWidget(view);
            view->deleteLater();
        }
    }
    for (qsizetype i = common; i < path.size(); ++i) {
        QWidget *view = path.at(i)->destinationView(m_stack);
        // An empty view stands in for a page that builds none, so m_pages keeps one entry per page
        // in the path.
        if (!view)
            view = new QWidget(m_stack);
        m_stack->addWidget(view);
        m_pages.append({path.at(i), view});
    }
    m_stack->setCurrentWidget(m_pages.isEmpty() ? m_root : m_pages.constLast().second.data());
    m_header->setVisible(!m_pages.isEmpty());
    m_title->setText(m_pages.isEmpty() ? QString() : m_pages.constLast().first->title());
}

void EmbedNavigation::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // leave the container as it is.
    if (!event->spontaneous())
        setCurrentHUDContainerName(hudSheetContainerName());
}

void EmbedNavigation::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Always the main container, whatever was current before; a minimised window changes nothing.
    if (!event->spontaneous())
        setCurrentHUDContainerName(hudContainerName());
}

EmbedNavigation *embedNavigation(QWidget *content, QWidget *parent) { return new EmbedNavigation(content, parent); }
