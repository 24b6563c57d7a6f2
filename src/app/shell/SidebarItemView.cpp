/*
 * Draws the sidebar's rows and holds their model. makeItem() stores page, count and symbol name
 * under separate roles; paint() and sizeHint() read the last two back, while SidebarModel finds
 * its rows by the stored page. The model's methods dereference the result of page() directly, so
 * each row must come from makeItem(), as the constructor's do.
 */
#include "app/shell/SidebarItemView.h"

#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "language/Localized.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kPadding = 10;
constexpr int kSpacing = 8;
constexpr qreal kCountOpacity = 0.6;
} // namespace

QStandardItem *SidebarItemView::makeItem(const QString &icon, int count, const AppPage &page)
{
    auto *item = new QStandardItem(localized(page.title()));
    item->setData(QVariant::fromValue(page), PageRole);
    item->setData(count, CountRole);
    item->setData(icon, IconRole);
    item->setEditable(false);
    return item;
}

std::optional<AppPage> SidebarItemView::page(const QModelIndex &index)
{
    // An invalid index, or an item without a page, yields a variant that does not convert, hence
    // nullopt.
    const QVariant value = index.data(PageRole);
    if (!value.canConvert<AppPage>())
        return std::nullopt;
    return value.value<AppPage>();
}

QFont SidebarItemView::countFont(const QFont &base)
{
    // The design's 13 points are its body size: here the count takes the desktop's body size.
    QFont font = base;
    font.setWeight(QFont::Medium);
    return font;
}

void SidebarItemView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The title is taken out and the text and icon cleared, so that the style paints just the
    // row's background; otherwise the title would appear twice.
    const QString title = opt.text;
    opt.text.clear();
    opt.icon = QIcon();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget); // background and selection

    const bool selected = opt.state & QStyle::State_Selected;
    const QColor text = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect r = opt.rect.adjusted(kPadding, 0, -kPadding, 0);
    // The 1 makes up for center() rounding down: in a row 34 high at y 0 the centre is 16, the
    // icon starts at 16 - 9 + 1 = 8 and leaves 8 pixels above and below.
    const QRect iconRect(r.left(), r.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    const QColor tint = selected ? text : Color::appThemeColor();
    kitIcon(index.data(IconRole).toString(), tint).paint(painter, iconRect);

    // The view uses one painter for its rows, so the font and pen set below must not leak into the
    // next one.
    painter->save();
    const QString count = countText(index.data(CountRole).toInt());
    const QFont countF = countFont(opt.font);
    const int countWidth = QFontMetrics(countF).horizontalAdvance(count);
    const QRect countRect(r.right() - countWidth, r.top(), countWidth, r.height());
    painter->setFont(countF);
    QColor faded = text;
    faded.setAlphaF(kCountOpacity);
    painter->setPen(faded);
    painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

    // The title gets what icon and count leave. In a row 200 wide at x 0 with a count 16 wide, the
    // icon ends at 27, the count starts at 173, and the title runs from 35 for 130 pixels.
    const QRect titleRect(iconRect.right() + kSpacing, r.top(), countRect.left() - kSpacing - iconRect.right() - kSpacing,
                          r.height());
    painter->setFont(opt.font);
    painter->setPen(text);
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading,
                      opt.fontMetrics.elidedText(title, Qt::ElideRight, titleRect.width()));
    painter->restore();
}

QSize SidebarItemView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int count = QFontMetrics(countFont(opt.font)).horizontalAdvance(countText(index.data(CountRole).toInt()));
    const int width = kPadding + iconSize + kSpacing + opt.fontMetrics.horizontalAdvance(opt.text) + kSpacing + count
        + kPadding;
    // Large fonts outgrow the fixed height: a font 30 high gives a row of 38, not 34.
    return {width, std::max(rowHeight, opt.fontMetrics.height() + 8)};
}

SidebarModel::SidebarModel(const QList<Row> &rows, QObject *parent) : QStandardItemModel(parent)
{
    for (const Row &row : rows)
        appendRow(SidebarItemView::makeItem(row.icon, 0, row.page));
}

// Matches by kind alone, so several rows of one kind would all change, whereas count() reads the
// first of them.
void SidebarModel::setCount(AppPage::Kind kind, int count)
{
    for (int r = 0; r < rowCount(); ++r) {
        QStandardItem *it = item(r);
        if (SidebarItemView::page(it->index())->kind() == kind)
            it->setData(count, SidebarItemView::CountRole);
    }
}

int SidebarModel::count(AppPage::Kind kind) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (SidebarItemView::page(index(r, 0))->kind() == kind)
            return index(r, 0).data(SidebarItemView::CountRole).toInt();
    }
    // A kind without a row reads the same as a count of zero.
    return 0;
}

int SidebarModel::rowOf(const AppPage &page) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (SidebarItemView::page(index(r, 0)) == page)
            return r;
    }
    return -1;
}

void SidebarModel::retranslate()
{
    for (int r = 0; r < rowCount(); ++r)
        item(r)->setText(localized(SidebarItemView::page(index(r, 0))->title()));
}
