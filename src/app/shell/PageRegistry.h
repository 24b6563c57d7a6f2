#pragma once

#include "app/shell/AppPage.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

// What the screen modules (face swap, emoji, account) plug into the window, filled by main() before
// the window is built. A page kind without a builder shows the empty placeholder (the help page
// has the kit's web view from the start); counts start at 0; without a task source the deep links
// find no task. GUI thread only.
//
//     PageRegistry &pages = PageRegistry::shared();
//     pages.setPageBuilder(AppPage::Kind::tasklist, [](const AppPage &, QWidget *parent) {
//         return new TaskListView(parent);
//     });
//     connect(&vm, &CreateTaskViewModel::tasksChanged, [&] { pages.setCount(AppPage::Kind::tasklist, vm.tasks().size()); });
class PageRegistry : public QObject
{
    Q_OBJECT
public:
    static PageRegistry &shared();
    explicit PageRegistry(QObject *parent = nullptr);

    // Builds the widget for a page of one kind, as a child of `parent`. Called each time the page
    // is shown anew (the content column rebuilds when the page's hash changes, the detail column when
    // the page changes), so it must be cheap: no blocking work, no synchronous I/O.
    using PageBuilder = std::function<QWidget *(const AppPage &page, QWidget *parent)>;
    void setPageBuilder(AppPage::Kind kind, PageBuilder builder);
    bool hasPageBuilder(AppPage::Kind kind) const;
    // The registered builder's widget, or the empty placeholder.
    QWidget *createPage(const AppPage &page, QWidget *parent) const;

    // The sidebar badge of a page kind (the loaded portraits for createNew, the loaded tasks for
    // tasklist, the emoji tasks for emojilist, the public ones for publicemoji). Screens push the
    // count whenever their list changes; "createEmoji" stays 0.
    void setCount(AppPage::Kind kind, int count);
    int count(AppPage::Kind kind) const;

    // The tasks loaded so far, in list order, where the "tasks" and "emojitasks" links look up
    // the task they name.
    using FaceTaskSource = std::function<QList<std::shared_ptr<const FaceTask>>()>;
    using EmojiTaskSource = std::function<QList<std::shared_ptr<const EmojiTask>>()>;
    void setFaceTaskSource(FaceTaskSource source);
    void setEmojiTaskSource(EmojiTaskSource source);
    QList<std::shared_ptr<const FaceTask>> faceTasks() const;
    QList<std::shared_ptr<const EmojiTask>> emojiTasks() const;

    // Started after each refresh of the signed-in user: reloads the user's pictures and the template
    // categories (the face-swap view model's fetchAll). Returns at once; the work runs on.
    void setRefreshAction(std::function<void()> action);
    void runRefreshAction() const;

    // Builds the upload progress panel that the window's upload layer shows while pictures upload.
    using PanelBuilder = std::function<QWidget *(QWidget *parent)>;
    void setUploadPanelBuilder(PanelBuilder builder) { m_uploadPanel = std::move(builder); }
    const PanelBuilder &uploadPanelBuilder() const { return m_uploadPanel; }

    // Started after a sign-out, each screen's own: it forgets what it loaded for the user (lists,
    // counts, caches), so nothing of the old account stays behind the login sheet.
    void addSignOutAction(std::function<void()> action);
    void runSignOutActions() const;

Q_SIGNALS:
    void countChanged(AppPage::Kind kind, int count);

private:
    QHash<AppPage::Kind, PageBuilder> m_builders;
    QHash<AppPage::Kind, int> m_counts;
    FaceTaskSource m_faceTasks;
    EmojiTaskSource m_emojiTasks;
    std::function<void()> m_refresh;
    PanelBuilder m_uploadPanel;
    QList<std::function<void()>> m_signOut;
};
