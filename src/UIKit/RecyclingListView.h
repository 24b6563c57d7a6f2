#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>

// A vertical list of rows of one height that keeps widgets only for the rows on screen: as the
// list scrolls, a row that leaves the view is hidden and bound again to a row that comes in. A
// list of thousands of rows so costs as many widgets as fit in its height, and a row out of view
// draws nothing and runs no timer. An optional footer follows the last row at its own height.
//
// Rows are positions (0, 1, 2, ...): the binder gives the row widget the record at its position,
// and after the records change the owner calls setRowCount() or rebindRows(). Selection belongs
// to the owner; the list only reports what the user chose (a click, or a key on the current row).
class RecyclingListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget *(QWidget *parent)>;
    using RowBinder = std::function<void(QWidget *row, int index)>;

    RecyclingListView(RowFactory factory, RowBinder binder, QWidget *parent = nullptr);

    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    void setRowSpacing(int spacing);
    int rowSpacing() const { return m_spacing; }

    // Taken over by the list and laid below the last row, as wide as the list.
    void setFooter(QWidget *footer);
    QWidget *footer() const { return m_footer; }

    // The number of rows; every row on screen is bound again.
    void setRowCount(int count);
    int rowCount() const { return m_count; }
    // Binds every row on screen again, for records changed in place.
    void rebindRows();

    // The widget showing a row, or null while the row is off screen.
    QWidget *rowWidget(int index) const { return m_bound.value(index); }
    QList<int> rowsOnScreen() const;
    // The row under a point of the viewport, or -1.
    int rowAt(int viewportY) const;
    // The row's place in viewport coordinates (it may lie outside the viewport).
    QRect rowRect(int index) const;
    // Scrolls as little as needed to show the whole row.
    void scrollToRow(int index);
    int contentHeight() const;

    // The row the keys move from; the owner sets it to the row it shows as selected.
    int currentRow() const { return m_current; }
    void setCurrentRow(int index);

    // Widgets made so far, for tests and benchmarks.
    int rowWidgetCount() const { return int(m_bound.size() + m_pool.size()); }

Q_SIGNALS:
    // The user chose a row: clicked it, or moved to it with the arrow, Home or End keys.
    void rowActivated(int index);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    int pitch() const { return m_rowHeight + m_spacing; }
    int footerHeight() const;
    void updateScrollBar();
    void layoutRows(bool rebindAll);
    void choose(int index);

    RowFactory m_factory;
    RowBinder m_binder;
    int m_rowHeight = 44;
    int m_spacing = 0;
    int m_count = 0;
    int m_current = -1;
    int m_pressedRow = -1;
    QHash<int, QWidget *> m_bound;
    QList<QWidget *> m_pool;
    QPointer<QWidget> m_footer;
};
