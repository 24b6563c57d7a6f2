#pragma once

#include <QList>
#include <QWidget>

#include <QCoroTask>

class CoerImage;
class CreateEmojiTaskViewModel;
class QScrollArea;
class QStackedWidget;
class ThreeStore;

// The community's stickers, the first 100, in columns 90 to 200 points wide; a click opens one.
// Loaded each time the page is shown and on F5; there is no paging.
class PublicEmojiGridView : public QWidget
{
    Q_OBJECT
public:
    explicit PublicEmojiGridView(QWidget *parent = nullptr);
    PublicEmojiGridView(CreateEmojiTaskViewModel &model, ThreeStore &store, QWidget *parent = nullptr);

    // How many columns of at least `minimum` points fit across `width` with `spacing` between them.
    static int adaptiveColumns(int width, int minimum, int maximum, int spacing);

    QList<CoerImage *> cells() const { return m_cells; }
    QScrollArea *scrollArea() const { return m_scroll; }
    bool isShowingEmptyState() const;
    int columnCount() const { return m_columns; }

    QCoro::Task<> loadPublicTasks();

    static constexpr int minimumColumn = 90;
    static constexpr int maximumColumn = 200;
    static constexpr int columnSpacing = 8;
    static constexpr int rowSpacing = 10;
    static constexpr int cellSide = 100;
    static constexpr int cellHeight = 110;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTasks();
    void placeCells();

    CreateEmojiTaskViewModel &m_model;
    ThreeStore &m_store;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QWidget *m_loading;
    QWidget *m_empty;
    QList<CoerImage *> m_cells;
    int m_columns = 1;
    bool m_isLoadData = false;
    bool m_shownOnce = false;
};
