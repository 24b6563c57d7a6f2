#pragma once

#include "records/EmojiTask.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class CreateEmojiTaskViewModel;
class EmojiStateTag;
class LoadMoreView;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RemoteImageView;
class ThreeStore;

// One task of the list: its thumbnail, prompt, age and state; a click opens it.
class EmojiTaskRow : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiTaskRow(QWidget *parent = nullptr);
    void setTask(const EmojiTask &task);
    const EmojiTask &task() const { return m_task; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    RemoteImageView *thumbnail() const { return m_thumbnail; }
    QLabel *promptLabel() const { return m_prompt; }
    EmojiStateTag *stateTag() const { return m_tag; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    EmojiTask m_task;
    RemoteImageView *m_thumbnail;
    QLabel *m_prompt;
    QLabel *m_age;
    EmojiStateTag *m_tag;
    bool m_selected = false;
};

// The user's sticker tasks, 25 a page: the first page each time the page is shown and on F5,
// further pages through the footer. Empty: a spinner while loading, else the out-of-stock picture.
class EmojiListView : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiListView(QWidget *parent = nullptr);
    EmojiListView(CreateEmojiTaskViewModel &model, ThreeStore &store, QWidget *parent = nullptr);

    // The no-background address, else the other, with every "/public" made "/thumbnail".
    static std::optional<QUrl> thumbnailURL(const EmojiTask &task);

    QList<EmojiTaskRow *> rows() const { return m_rows; }
    LoadMoreView *footer() const { return m_footer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool isShowingEmptyState() const;
    bool isLoadingData() const { return m_isLoadData; }

    QCoro::Task<> loadFirstPage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadNextPage();
    void showTasks();
    void showSelection();

    CreateEmojiTaskViewModel &m_model;
    ThreeStore &m_store;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rowsLayout;
    QList<EmojiTaskRow *> m_rows;
    LoadMoreView *m_footer;
    QWidget *m_loading;
    QWidget *m_empty;
    bool m_isLoadData = false;
    bool m_shownOnce = false;
};
