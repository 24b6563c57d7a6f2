/*
 * Lays out the sidebar, the content page and, in the three-column form, a detail page in a
 * splitter, and keeps them in step with ThreeStore. A choice in the list goes through userChose()
 * to the store; when the store reports contentIDChanged, syncFromStore() shows the page and moves
 * the list's current row. m_syncing keeps that move from being taken for a new choice. The rows
 * arrive later through setSidebarModel(), so code that can run earlier has to cope with a list
 * that has no model.
 */
#include "app/shell/ThreeColumnsSplitView.h"

#include "app/shell/GlobalKeys.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeStore.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kSidebarMargin = 8;

// The sidebar's list; it tells a row chosen with the keyboard from a current row the view moved
// by itself (on focus, on a model change).
class SidebarList : public QListView
{
public:
    using QListView::QListView;
    bool isKeyNavigating() const { return m_keyNavigating; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The view changes its current row inside the base class call, so the currentChanged
        // handler runs while the flag is still true.
        m_keyNavigating = true;
        QListView::keyPressEvent(event);
        m_keyNavigating = false;
    }

private:
    bool m_keyNavigating = false;
};

} // namespace

std::optional<ThreeColumnsSplitView::Column> ThreeColumnsSplitView::columnFromRaw(int raw)
{
    // A raw number is compared, not cast, so one that matches neither column gives nullopt instead
    // of an invalid enum value.
    if (raw == int(Column::two))
        return Column::two;
    if (raw == int(Column::three))
        return Column::three;
    return std::nullopt;
}

ThreeColumnsSplitView::ThreeColumnsSplitView(Column column, ThreeStore &store, GlobalKeys &globalKeys, QWidget *parent)
    : QWidget(parent), m_column(column), m_store(store), m_globalKeys(globalKeys)
{
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    m_sidebar = new QWidget(m_splitter);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setBackgroundRole(QPalette::AlternateBase);
    m_sidebar->setAutoFillBackground(true);
    auto *side = new QVBoxLayout(m_sidebar);
    side->setContentsMargins(kSidebarMargin, kSidebarMargin, kSidebarMargin, kSidebarMargin);
    m_title = new QLabel(m_sidebar);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_title->setContentsMargins(4, 4, 4, 4);
    side->addWidget(m_title);
    m_list = new SidebarList(m_sidebar);
    // The view does not take ownership of a delegate; its parent, the list, deletes it.
    m_list->setItemDelegate(new SidebarItemView(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    // No scroll bars are needed, as fitListToRows() makes the list as tall as its rows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left unfilled so that the sidebar's AlternateBase background shows through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    side->addWidget(m_list);
    // Holds the footer's place between the list and the settings button, whenever
    // setSidebarFooter() supplies one.
    m_footerSlot = new QWidget(m_sidebar);
    auto *footer = new QVBoxLayout(m_footerSlot);
    footer->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_footerSlot);
    side->addStretch(1);
    m_settings = new QPushButton(m_sidebar);
    m_settings->setObjectName(QStringLiteral("settingsButton"));
    side->addWidget(m_settings);

    m_content = new PageHost(PageHost::Identity::ByHash, m_splitter);
    m_content->setMinimumWidth(contentMinimumWidth);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_content);
    // With factor 0 the sidebar keeps its width when the window grows; the other columns share the
    // extra space.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    if (column == Column::three) {
        m_detail = new PageHost(PageHost::Identity::ByEquality, m_splitter);
        m_splitter->addWidget(m_detail);
        m_splitter->setStretchFactor(2, 1);
        connect(&m_store, &ThreeStore::detailIDChanged, m_detail,
                [this](const std::optional<AppPage> &page) { m_detail->showPage(page); });
        // The signal reports later changes, so the page the store already holds is shown here.
        m_detail->showPage(m_store.detailID());
    }
    connect(&m_store, &ThreeStore::contentIDChanged, this, &ThreeColumnsSplitView::syncFromStore);
    connect(m_list, &QListView::clicked, this, &ThreeColumnsSplitView::userChose);
    connect(m_settings, &QPushButton::clicked, this, [this] { m_globalKeys.setShowSettings(true); });
    syncFromStore();
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

void ThreeColumnsSplitView::setSidebarModel(QAbstractItemModel *model)
{
    // Setting a model also gives the view a new selection model, so the connection below must come
    // after this and be made again for each model.
    m_list->setModel(model);
    // Keyboard choices come as current-row changes; mouse choices as clicks (which also cover a
    // click on the row already chosen). The view's own moves of the current row are no choice.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_syncing && current.isValid() && static_cast<SidebarList *>(m_list)->isKeyNavigating())
            userChose(current);
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, &ThreeColumnsSplitView::fitListToRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ThreeColumnsSplitView::fitListToRows);
    // Rows already in the model send no rowsInserted, so the list is measured once by hand; the
    // sync then marks the row of the page already open.
    fitListToRows();
    syncFromStore();
}

void ThreeColumnsSplitView::setSidebarFooter(QWidget *footer)
{
    footer->setParent(m_footerSlot);
    m_footerSlot->layout()->addWidget(footer);
}

void ThreeColumnsSplitView::setCenterContent(PageHost::ViewBuilder builder)
{
    m_content->setViewBuilder(std::move(builder));
}

void ThreeColumnsSplitView::setDetailContent(PageHost::ViewBuilder builder)
{
    if (m_detail)
        m_detail->setViewBuilder(std::move(builder));
}

void ThreeColumnsSplitView::syncFromStore()
{
    // Comes before the model check, so the content page appears even while the sidebar has no
    // rows.
    m_content->showPage(m_store.contentID());
    if (!m_list->model())
        return;
    // Follow the store without writing back to it.
    m_syncing = true;
    int row = -1;
    if (const std::optional<AppPage> &page = m_store.contentID()) {
        for (int r = 0; r < m_list->model()->rowCount() && row < 0; ++r) {
            if (SidebarItemView::page(m_list->model()->index(r, 0)) == *page)
                row = r;
        }
    }
    // A page that has no row clears both the selection and the current index; otherwise the
    // previous row would stay highlighted.
    if (row >= 0)
        m_list->setCurrentIndex(m_list->model()->index(row, 0));
    else
        m_list->selectionModel()->clear();
    m_syncing = false;
}

void ThreeColumnsSplitView::userChose(const QModelIndex &index)
{
    if (m_syncing)
        return;
    // The list is not updated here: its highlight is brought in line by syncFromStore() when the
    // store reports the change.
    m_store.selectFromSidebar(SidebarItemView::page(index));
}

void ThreeColumnsSplitView::fitListToRows()
{
    // Four rows of 34 without a frame give 136; with no model the height is the frame alone.
    int height = 2 * m_list->frameWidth();
    for (int r = 0; m_list->model() && r < m_list->model()->rowCount(); ++r)
        height += m_list->sizeHintForRow(r);
    m_list->setFixedHeight(height);
}

void ThreeColumnsSplitView::retranslateUi()
{
    // The row titles are not touched here; they belong to the model, which has its own
    // retranslate().
    m_title->setText(localized(QStringLiteral("首页")));
    m_settings->setText(localized(QStringLiteral("设置")));
}
