/*
 * Keeps a tab strip and a stack of grids in step with the category list and the selected category,
 * both held by the view model. Tab clicks, shortcuts and swipes end in choose(), which only writes
 * the selection; the view model's change signal then moves the tabs and the stack and asks for a
 * refresh of the chosen category. Tabs, stack pages and m_grids share one index, the category's
 * position in the list. Showing the widget clears the selection first and loads the categories
 * after, because the end of the load checks for that cleared state.
 */
#include "app/faceswap/TempletGridSwitchView.h"

#include "UIKit/SmallViews.h"
#include "UIKit/TabStrip.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/TempletGridViewMac.h"
#include "app/shell/GlobalKeys.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"

#include <QAction>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Momentum after the fingers lift counts as more travel of the same swipe. Input without phases,
// such as a plain mouse wheel, maps to None.
SwipeRule::Phase swipePhase(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::ScrollBegin: return SwipeRule::Phase::Begin;
    case Qt::ScrollUpdate:
    case Qt::ScrollMomentum: return SwipeRule::Phase::Update;
    case Qt::ScrollEnd: return SwipeRule::Phase::End;
    case Qt::NoScrollPhase: break;
    }
    return SwipeRule::Phase::None;
}

// The app's own placeholder is named in the user's language; the service's names are shown as sent.
QString tabTitle(const JIN_Category &category)
{
    return category == JIN_Category::myBodys() ? localized(category.name) : category.name;
}

} // namespace

TempletGridSwitchView::TempletGridSwitchView(QWidget *parent)
    : TempletGridSwitchView(CreateTaskViewModel::shared(), GlobalKeys::shared(), parent)
{
}

// The view model and the keys are held by reference, so both must outlive the widget's event
// handling; only loadCategories() guards against their going away.
TempletGridSwitchView::TempletGridSwitchView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_keys(keys),
      m_backdrop(new EffectView(EffectView::Material::headerView, EffectView::BlendingMode::withinWindow, false, this)),
      m_tabs(new TabStrip(this)), m_pages(new QStackedWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_pages, 1);
    // The backdrop is not in the layout: it lies beneath the tabs and pages, and resizeEvent()
    // gives it its size.
    m_backdrop->lower();

    auto *previous = new QAction(this);
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    previous->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(previous, &QAction::triggered, this, [this] { step(-1); });
    auto *next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(next, &QAction::triggered, this, [this] { step(1); });
    // The shortcuts work while the focus is in this widget or a child of it, which requires the
    // actions to be added to the widget and not merely parented to it.
    addActions({previous, next});

    connect(m_tabs, &TabStrip::tabActivated, this, &TempletGridSwitchView::choose);
    connect(&m_viewModel, &CreateTaskViewModel::allJinCategotysChanged, this, &TempletGridSwitchView::rebuildPages);
    // The page is moved before the refresh is posted. The refresh is unforced, so a grid whose
    // category is cached shows that without a request.
    connect(&m_viewModel, &CreateTaskViewModel::selectedJinCatChanged, this, [this] {
        followSelection();
        m_viewModel.postRefreshJIN(m_viewModel.selectedJinCat(), false);
    });
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
    // The view model may hold categories already, and its signal tells only of later changes.
    rebuildPages();
}

TempletGridViewMac *TempletGridSwitchView::grid(int index) const
{
    return index >= 0 && index < m_grids.size() ? m_grids.at(index) : nullptr;
}

TempletGridViewMac *TempletGridSwitchView::currentGrid() const
{
    return grid(currentIndex());
}

// Gives -1 when the selected category is not in the list, as may be the case for the placeholder
// set in showEvent(); callers have to expect that.
int TempletGridSwitchView::currentIndex() const
{
    return m_viewModel.allJinCategotys().indexOf(m_viewModel.selectedJinCat());
}

// Brings the number of grids to the number of categories. Going from 5 to 3 deletes the grids at 4
// and 3 and hands the other three their new categories; going from 3 to 5 creates two. Deleting a
// grid also takes it out of the stack, so the indices stay equal. The titles are set before the
// selection is followed, so that the tab to be marked exists.
void TempletGridSwitchView::rebuildPages()
{
    const QList<JIN_Category> &categories = m_viewModel.allJinCategotys();
    // Pages are matched by position: a page keeps what it shows for the category now at its place.
    while (m_grids.size() > categories.size())
        delete m_grids.takeLast();
    for (int i = 0; i < categories.size(); ++i) {
        if (i < m_grids.size()) {
            m_grids.at(i)->setCategory(categories.at(i));
            continue;
        }
        auto *grid = new TempletGridViewMac(categories.at(i), gridSpacing, gridSpacing, m_viewModel, m_keys, m_pages);
        grid->setBottomInset(bottomInset);
        m_pages->addWidget(grid);
        m_grids << grid;
    }
    retranslateUi();
    followSelection();
}

void TempletGridSwitchView::retranslateUi()
{
    QStringList titles;
    for (const JIN_Category &category : m_viewModel.allJinCategotys())
        titles << tabTitle(category);
    m_tabs->setTitles(titles);
}

// With no valid selection the tabs are given -1, while the stack stays on the page it has.
void TempletGridSwitchView::followSelection()
{
    const int index = currentIndex();
    m_tabs->setCurrentIndex(index);
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

void TempletGridSwitchView::choose(int index)
{
    const QList<JIN_Category> &categories = m_viewModel.allJinCategotys();
    if (index >= 0 && index < categories.size())
        m_viewModel.setSelectedJinCat(categories.at(index));
}

void TempletGridSwitchView::step(int delta)
{
    const int count = int(m_viewModel.allJinCategotys().size());
    if (count == 0)
        return;
    // No selection counts as position 0, so a step forward from there goes to 1. The ends do not
    // wrap: with 4 categories, a step of 1 from 3 is clamped back to 3. The clamp needs at least
    // one category, hence the return above.
    const int from = std::max(0, currentIndex());
    choose(std::clamp(from + delta, 0, count - 1));
}

void TempletGridSwitchView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window came back; the pager was on show all along
    m_viewModel.setSelectedJinCat(JIN_Category::placeholderNew());
    loadCategories(); // runs on by itself
}

// Nobody awaits this coroutine, so the widget, the view model or the keys may be destroyed while
// it is suspended. The guarded pointers live in the coroutine's own frame, and members are not
// touched after the wait.
QCoro::Task<> TempletGridSwitchView::loadCategories()
{
    const QPointer<TempletGridSwitchView> self(this);
    const QPointer<CreateTaskViewModel> viewModel(&m_viewModel);
    const QPointer<GlobalKeys> keys(&m_keys);
    auto loading = m_viewModel.fetchJinCategories(true);
    co_await loading;
    // The window's loading layer ends with the load, also when the pager went meanwhile (else it
    // would stay up over whatever page came next).
    if (keys)
        keys->setShowAirplaneLoadingView(false);
    if (!self || !viewModel)
        co_return;
    // A category chosen while the load ran is kept; the first one is taken only if the placeholder
    // is still selected.
    if (viewModel->selectedJinCat() == JIN_Category::placeholderNew() && !viewModel->allJinCategotys().isEmpty())
        viewModel->setSelectedJinCat(viewModel->allJinCategotys().first());
}

void TempletGridSwitchView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
}

void TempletGridSwitchView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel travel is preferred where the device reports it. Equal travel both ways counts as
    // vertical and is left to the base class.
    const bool sideways = !pixels.isNull() ? std::abs(pixels.x()) > std::abs(pixels.y())
                                           : std::abs(angle.x()) > std::abs(angle.y());
    // A gesture's beginning and end carry no travel, but they bound it.
    const bool bound = event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd;
    if (!sideways && !bound) {
        QWidget::wheelEvent(event);
        return;
    }
    // Angle travel is scaled down to stand in for pixels: one wheel notch of 120 becomes 30. Under
    // inverted scrolling the sign is turned back, so the same finger movement gives the same
    // direction on either setting.
    qreal delta = !pixels.isNull() ? pixels.x() : angle.x() / 4.0;
    if (event->inverted())
        delta = -delta;
    // The position is measured from the left edge of the pages, which is where the rule against
    // swipes starting at the edge applies.
    const SwipeRule::Event swipe{qint64(event->timestamp()), event->position().x() - m_pages->x(), delta,
                                 swipePhase(event->phase())};
    if (const int turn = m_swipe.feed(swipe))
        step(turn);
    // Accepted even when no page turned, so a swipe in progress does not also reach the parent.
    event->accept();
}
