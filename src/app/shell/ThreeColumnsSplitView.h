#pragma once

#include "app/shell/PageHost.h"

#include <QWidget>

#include <optional>

class GlobalKeys;
class QAbstractItemModel;
class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class ThreeStore;

// The window's frame: a sidebar list bound to the store's content page, a content column and a
// detail column, each showing the empty placeholder without a page, and the settings button at the
// foot of the sidebar. Choosing a row empties the detail column before the content column changes;
// a selection made in code (launch, deep links) only moves the list's highlight.
class ThreeColumnsSplitView : public QWidget
{
    Q_OBJECT
public:
    enum class Column { two = 2, three = 3 };
    static std::optional<Column> columnFromRaw(int raw);

    ThreeColumnsSplitView(Column column, ThreeStore &store, GlobalKeys &globalKeys, QWidget *parent = nullptr);

    // The sidebar's rows: each carries its page under SidebarItemView::PageRole.
    void setSidebarModel(QAbstractItemModel *model);
    // Shown under the rows, above the settings button (the account section).
    void setSidebarFooter(QWidget *footer);
    void setCenterContent(PageHost::ViewBuilder builder);
    // Not used in the two-column layout.
    void setDetailContent(PageHost::ViewBuilder builder);

    Column column() const { return m_column; }
    QSplitter *splitter() const { return m_splitter; }
    QListView *sidebarList() const { return m_list; }
    QLabel *sidebarTitle() const { return m_title; }
    QPushButton *settingsButton() const { return m_settings; }
    PageHost *contentHost() const { return m_content; }
    // Null in the two-column layout.
    PageHost *detailHost() const { return m_detail; }

    static constexpr int sidebarMinimumWidth = 240;
    static constexpr int contentMinimumWidth = 340;

private:
    void syncFromStore();
    void userChose(const QModelIndex &index);
    void fitListToRows();
    void retranslateUi();

    Column m_column;
    ThreeStore &m_store;
    GlobalKeys &m_globalKeys;
    QSplitter *m_splitter;
    QWidget *m_sidebar;
    QLabel *m_title;
    QListView *m_list;
    QWidget *m_footerSlot;
    QPushButton *m_settings;
    PageHost *m_content;
    PageHost *m_detail = nullptr;
    bool m_syncing = false;
};
