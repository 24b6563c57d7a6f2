#pragma once

#include "UIKit/SwipeRule.h"

#include <QList>
#include <QWidget>

#include <QCoroTask>

class CreateTaskViewModel;
class EffectView;
class GlobalKeys;
class QStackedWidget;
class TabStrip;
class TempletGridViewMac;

// The template chooser: a tab per template category of the view model, over a page per category
// holding that category's grid. The chosen tab is the view model's selectedJinCat, both ways: a
// click on a tab, a sideways swipe over the pages (not one that starts at their left edge) or
// Ctrl+PgUp/PgDn choose a category, and a choice made elsewhere moves the pager. Every change of
// the choice asks the chosen category's grid to show its templates, unforced. Each time it is
// shown it starts from no choice, loads the categories if none are held, then chooses the first.
class TempletGridSwitchView : public QWidget
{
    Q_OBJECT
public:
    explicit TempletGridSwitchView(QWidget *parent = nullptr);
    TempletGridSwitchView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent = nullptr);

    TabStrip *tabBar() const { return m_tabs; }
    int pageCount() const { return int(m_grids.size()); }
    TempletGridViewMac *grid(int index) const;
    // The page on show, or null while there is none.
    TempletGridViewMac *currentGrid() const;
    int currentIndex() const;

    // The clear band along the bottom of every page, where the status bar lies over the grid.
    static constexpr qreal bottomInset = 93;
    static constexpr qreal gridSpacing = 10;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QCoro::Task<> loadCategories();
    void rebuildPages();
    void followSelection();
    void choose(int index);
    void step(int delta);
    void retranslateUi();

    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    EffectView *m_backdrop;
    TabStrip *m_tabs;
    QStackedWidget *m_pages;
    QList<TempletGridViewMac *> m_grids;
    SwipeRule m_swipe;
};
