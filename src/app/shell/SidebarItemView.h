#pragma once

#include "app/shell/AppPage.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>

// One sidebar row: the page's symbol tinted with the theme colour, its title looked up through
// localized(), a spacer and the count, always shown, in plain decimal at 60 % opacity.
class SidebarItemView : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role { PageRole = Qt::UserRole + 1, CountRole, IconRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    // A row tagged with its page; the title is the page's, looked up at every retranslate().
    static QStandardItem *makeItem(const QString &icon, int count, const AppPage &page);
    static std::optional<AppPage> page(const QModelIndex &index);
    static QString countText(int count) { return QString::number(count); }
    // The count's font: the row's size, medium weight.
    static QFont countFont(const QFont &base);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int rowHeight = 34;
    static constexpr int iconSize = 18;
};

// The rows of the sidebar, in order, with their counts; titles follow the interface language.
class SidebarModel : public QStandardItemModel
{
    Q_OBJECT
public:
    struct Row {
        AppPage page;
        QString icon;
    };
    explicit SidebarModel(const QList<Row> &rows, QObject *parent = nullptr);

    void setCount(AppPage::Kind kind, int count);
    int count(AppPage::Kind kind) const;
    // The row of a page, or -1.
    int rowOf(const AppPage &page) const;
    void retranslate();
};
