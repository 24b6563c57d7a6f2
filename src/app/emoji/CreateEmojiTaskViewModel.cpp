/*
 * Fetches emoji tasks through the network interactor and keeps them in two lists, the user's and
 * the public one. Each fetch is a coroutine that waits for the reply, turns it into a page,
 * updates its list with a signal and also returns the page to the caller. All changes to a list
 * emit its changed signal after the data is in place.
 */
#include "app/emoji/CreateEmojiTaskViewModel.h"

#include "VelnoriaAPI/NetworkAPIInteractor.h"

namespace {

// Folds a missing reply and a reply without data into an empty page, so the callers have no
// failure branch.
QList<EmojiTask> pageOf(const std::optional<APIResonse<std::vector<EmojiTask>>> &reply)
{
    QList<EmojiTask> page;
    if (reply && reply->data)
        page = QList<EmojiTask>(reply->data->begin(), reply->data->end());
    return page;
}

} // namespace

CreateEmojiTaskViewModel &CreateEmojiTaskViewModel::shared()
{
    static CreateEmojiTaskViewModel *instance = new CreateEmojiTaskViewModel; // lives until exit
    return *instance;
}

CreateEmojiTaskViewModel::CreateEmojiTaskViewModel(QObject *parent) : QObject(parent) {}

QCoro::Task<QList<EmojiTask>> CreateEmojiTaskViewModel::fetchTasks(qint64 offset, bool isLoadMore,
                                                                    std::optional<qint64> limit)
{
    // With 25 tasks held, loading more starts at 25 and ignores the offset. With none held it
    // starts at 0 and so replaces the list.
    const qint64 start = isLoadMore ? m_tasks.size() : offset;
    if (start < 0)
        co_return {};
    auto call = NetworkAPIInteractor::shared().emojiList<EmojiTask>(start, limit);
    const auto reply = co_await call;
    QList<EmojiTask> page = pageOf(reply);
    if (start == 0)
        setTasks(page);
    else if (!page.isEmpty()) {
        m_tasks.append(page);
        Q_EMIT tasksChanged();
    }
    co_return page;
}

QCoro::Task<QList<EmojiTask>> CreateEmojiTaskViewModel::fetchPublicTasks(std::optional<qint64> limit)
{
    auto call = NetworkAPIInteractor::shared().publicEmojiList<EmojiTask>(0, limit);
    const auto reply = co_await call;
    QList<EmojiTask> page = pageOf(reply);
    setPublicTasks(page);
    co_return page;
}

bool CreateEmojiTaskViewModel::replaceTask(const EmojiTask &task)
{
    for (qsizetype row = 0; row < m_tasks.size(); ++row) {
        if (m_tasks.at(row).ID == task.ID) {
            m_tasks[row] = task;
            // The row signal comes before the general one, and both after the new record is
            // stored.
            Q_EMIT taskReplaced(int(row));
            Q_EMIT tasksChanged();
            return true;
        }
    }
    return false;
}

void CreateEmojiTaskViewModel::setTasks(QList<EmojiTask> tasks)
{
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

void CreateEmojiTaskViewModel::setPublicTasks(QList<EmojiTask> tasks)
{
    m_publicTasks = std::move(tasks);
    Q_EMIT publicTasksChanged();
}
