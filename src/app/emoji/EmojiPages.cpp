/*
 * Connects the sticker pages to the page registry. Builders create each page on request, while
 * signals from the shared task model keep the two list counts current. Sign-out and link lookup go
 * through callbacks that read or change that same model.
 */
#include "app/emoji/EmojiPages.h"

#include "app/emoji/CreateEmojiTaskViewModel.h"
#include "app/emoji/CreateNewEmoji.h"
#include "app/emoji/EmojiDetail.h"
#include "app/emoji/EmojiListView.h"
#include "app/emoji/PublicEmojiGridView.h"
#include "app/shell/PageRegistry.h"
#include "AppBasic/AfterFirstPaint.h"

#include <QCoreApplication>

void registerEmojiPages(PageRegistry &pages)
{
    // The callbacks below capture this reference; it names the shared object, not a local, so it
    // stays valid after the function returns.
    CreateEmojiTaskViewModel &model = CreateEmojiTaskViewModel::shared();
    pages.setPageBuilder(AppPage::Kind::createEmoji,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new CreateNewEmoji(parent); });
    pages.setPageBuilder(AppPage::Kind::emojilist,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new EmojiListView(parent); });
    pages.setPageBuilder(AppPage::Kind::publicemoji,
                         [](const AppPage &, QWidget *parent) -> QWidget * { return new PublicEmojiGridView(parent); });
    pages.setPageBuilder(AppPage::Kind::emojiDetail, [](const AppPage &page, QWidget *parent) -> QWidget * {
        // A page without a task gets a default record instead of a null dereference.
        return new EmojiDetail(page.emojiTask() ? *page.emojiTask() : EmojiTask(), parent);
    });
    // Once the first frame is out, whichever window it was.
    afterFirstPaint(qApp, [] { CreateNewEmoji::prepareAhead(); });
    pages.addSignOutAction([&model] { model.setTasks({}); }); // the next user never sees these stickers
    // With the registry as context object, the connection ends when the registry is destroyed.
    QObject::connect(&model, &CreateEmojiTaskViewModel::tasksChanged, &pages,
                     [&pages, &model] { pages.setCount(AppPage::Kind::emojilist, int(model.tasks().size())); });
    QObject::connect(&model, &CreateEmojiTaskViewModel::publicTasksChanged, &pages, [&pages, &model] {
        pages.setCount(AppPage::Kind::publicemoji, int(model.publicTasks().size()));
    });
    // Each call copies the model's current tasks, so the caller's records don't change when the
    // model does.
    pages.setEmojiTaskSource([&model] {
        QList<std::shared_ptr<const EmojiTask>> tasks;
        tasks.reserve(model.tasks().size());
        for (const EmojiTask &task : model.tasks())
            tasks << std::make_shared<const EmojiTask>(task);
        return tasks;
    });
}
