#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class OverlayContainer;
class QLabel;
class QStackedWidget;
class QToolButton;

// A page that can be pushed on an embedded navigation stack. The application's page type
// implements it; two pages are the same page when equals() says so.
class PageDestination
{
public:
    virtual ~PageDestination() = default;
    // Builds the page's view (called once per push, owned by the stack).
    virtual QWidget *destinationView(QWidget *parent) const = 0;
    virtual QString title() const = 0;
    virtual bool equals(const PageDestination &other) const = 0;
};
using PagePtr = std::shared_ptr<const PageDestination>;

// The pages above the root, in push order (the last on top). Appending pushes, removing the last
// pops; the stack follows every change.
class NavigationStackPathManager : public QObject
{
    Q_OBJECT
public:
    explicit NavigationStackPathManager(QList<PagePtr> initialPath = {}, QObject *parent = nullptr);

    const QList<PagePtr> &path() const { return m_path; }
    void setPath(QList<PagePtr> path);
    void push(PagePtr page);
    void pop();      // nothing at the root
    void popToRoot();

    // The manager of the stack a widget sits in, or nullptr.
    static NavigationStackPathManager *of(const QWidget *widget);

Q_SIGNALS:
    void pathChanged(const QList<PagePtr> &path);

private:
    QList<PagePtr> m_path;
};

// Puts `root` at the bottom of its own navigation stack, with a back button and the page title
// while a page is pushed. While the stack is on screen, toasts go to the sheet's toast container
// ("AppContainerSheetID"), which lies over the stack; once it leaves the screen they go back to
// "AppContainer".
class EmbedNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit EmbedNavigation(QWidget *root, QWidget *parent = nullptr);

    NavigationStackPathManager &pathManager() { return m_manager; }
    QWidget *rootView() const { return m_root; }
    QWidget *currentView() const;
    int depth() const;
    OverlayContainer *toastContainer() const { return m_toasts; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncPages(const QList<PagePtr> &path);

    NavigationStackPathManager m_manager;
    QWidget *m_root;
    QWidget *m_header;
    QToolButton *m_back;
    QLabel *m_title;
    QStackedWidget *m_stack;
    QList<QPair<PagePtr, QPointer<QWidget>>> m_pages;
    OverlayContainer *m_toasts = nullptr;
};

// Wraps `content` in an embedded navigation stack.
EmbedNavigation *embedNavigation(QWidget *content, QWidget *parent = nullptr);
