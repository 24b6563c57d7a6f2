#pragma once

#include "records/EmojiTask.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

// The emoji tasks the sticker pages show: the user's own, page after page, and the public ones of
// the last public fetch. Every operation runs on the GUI thread; the service calls run on after a
// page that asked for them has gone, so their results still land here.
class CreateEmojiTaskViewModel : public QObject
{
    Q_OBJECT
public:
    static CreateEmojiTaskViewModel &shared();
    explicit CreateEmojiTaskViewModel(QObject *parent = nullptr);

    const QList<EmojiTask> &tasks() const { return m_tasks; }
    const QList<EmojiTask> &publicTasks() const { return m_publicTasks; }

    // One page of the user's tasks from the held count (isLoadMore) or from `offset`: offset 0
    // replaces the list, any other appends; a negative offset asks nothing. A failed call counts
    // as an empty page. Gives the page fetched.
    QCoro::Task<QList<EmojiTask>> fetchTasks(qint64 offset, bool isLoadMore, std::optional<qint64> limit);
    // The first public page; replaces the public list (empty after a failure).
    QCoro::Task<QList<EmojiTask>> fetchPublicTasks(std::optional<qint64> limit);

    // Puts the refreshed record in place of the first held task with its ID; false when none has it.
    bool replaceTask(const EmojiTask &task);
    void setTasks(QList<EmojiTask> tasks);
    void setPublicTasks(QList<EmojiTask> tasks);

    static constexpr int pageSize = 25;
    static constexpr int publicLimit = 100;

Q_SIGNALS:
    void tasksChanged();
    void publicTasksChanged();
    void taskReplaced(int row);

private:
    QList<EmojiTask> m_tasks;
    QList<EmojiTask> m_publicTasks;
};
