#pragma once

#include "UIKit/MosaicLayout.h"
#include "app/shell/JIN.h"
#include "app/shell/JIN_Category.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

class CreateTaskViewModel;
class GlobalKeys;
class MosaicGridView;

// One category's templates as a mosaic of four columns, cells at even positions two tracks each
// way. It shows the view model's cached page of the category and fetches the first page only when
// told to: the refresh request for its category, a new own-bodies trigger (the own-bodies grid
// only), or refresh(). A click or Enter makes a template the chosen one (outlined in the theme
// colour). The user's own bodies also offer "删除" in their context menu, which asks first.
class TempletGridViewMac : public QWidget
{
    Q_OBJECT
public:
    TempletGridViewMac(JIN_Category category, qreal vSpacing, qreal hSpacing, QWidget *parent = nullptr);
    TempletGridViewMac(JIN_Category category, qreal vSpacing, qreal hSpacing, CreateTaskViewModel &viewModel,
                       GlobalKeys &keys, QWidget *parent = nullptr);

    const JIN_Category &category() const { return m_category; }
    // A page matched by position shows another category: what is shown stays until the next load.
    void setCategory(const JIN_Category &category);
    const QList<JIN> &jins() const { return m_jins; }
    bool isFetching() const { return m_fetching; }
    MosaicGridView *mosaic() const { return m_grid; }
    // A clear band along the bottom, for what lies over the grid there.
    void setBottomInset(qreal inset);

    // Shows the cache, then (forced, or with nothing cached) fetches the first page.
    QCoro::Task<> loadJins(bool force);
    // The refresh action: a forced load.
    void refresh();

    // Cells at even positions span two columns and two rows, the others one.
    static MosaicLayout::Span spanAt(int index);
    static constexpr int columns = 4;
    static constexpr qreal loadingHeight = 200;
    // The delete runs this long after the menu item (and its confirmation).
    static constexpr double deleteDelay = 0.5;

Q_SIGNALS:
    void jinsChanged();
    void fetchingChanged(bool fetching);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setJins(const QList<JIN> &jins);
    void setFetching(bool fetching);
    void refreshRequested(const QVariant &object);
    void updateSelection();
    void showCellMenu(int index, const QPoint &globalPos);
    void updateBackground();
    static void deleteOwnBody(CreateTaskViewModel *viewModel, GlobalKeys *keys, JIN_Category category, JIN jin);
    static QCoro::Task<> sendDelete(JIN jin, CreateTaskViewModel *viewModel);

    JIN_Category m_category;
    CreateTaskViewModel &m_viewModel;
    GlobalKeys &m_keys;
    QList<JIN> m_jins;
    bool m_fetching = false;
    MosaicGridView *m_grid;
    QWidget *m_loading;
};
