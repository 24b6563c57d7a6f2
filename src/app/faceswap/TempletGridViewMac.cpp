/*
 * Shows one category's templates from the view model's cache in a mosaic and fetches them when
 * asked. A refresh leads to loadJins(), which shows the cached list, waits for a fetch if one is
 * needed, and reads the cache again; setJins() passes the result to the mosaic. A cell's index is
 * its template's index in m_jins, and clicks, menus and the outline rely on that. The chosen
 * template lives in GlobalKeys: a click writes it there, and the change signal brings the outline
 * back. Deleting an own body works on copies and can finish without the grid.
 */
#include "app/faceswap/TempletGridViewMac.h"

#include "AppBasic/AppNotifications.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/KitIcon.h"
#include "UIKit/MosaicGridView.h"
#include "UIKit/SmallViews.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/DeleteConfirmation.h"
#include "app/faceswap/FaceSwapLog.h"
#include "app/shell/GlobalKeys.h"
#include "language/Localized.h"
#include "records/URLImageVariant.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kSpinnerSide = 48;

// A template without an image gives an empty address rather than being left out, so cells and
// templates keep the same positions.
std::optional<QUrl> cellAddress(const JIN &jin)
{
    return jin.imageUrl ? mediumVariant(*jin.imageUrl) : std::nullopt;
}

// A translucent fill laid over an opaque one, as one opaque colour.
QColor over(const QColor &base, const QColor &fill)
{
    // Each channel is weighted by the fill's alpha: a fill of 0 at alpha 0.25 over a base of 1
    // gives 0.75. The base's own alpha is not considered.
    const qreal a = fill.alphaF();
    return QColor::fromRgbF(float(fill.redF() * a + base.redF() * (1 - a)),
                            float(fill.greenF() * a + base.greenF() * (1 - a)),
                            float(fill.blueF() * a + base.blueF() * (1 - a)));
}

} // namespace

TempletGridViewMac::TempletGridViewMac(JIN_Category category, qreal vSpacing, qreal hSpacing, QWidget *parent)
    : TempletGridViewMac(std::move(category), vSpacing, hSpacing, CreateTaskViewModel::shared(), GlobalKeys::shared(),
                         parent)
{
}

TempletGridViewMac::TempletGridViewMac(JIN_Category category, qreal vSpacing, qreal hSpacing,
                                       CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_viewModel(viewModel), m_keys(keys),
      m_grid(new MosaicGridView(this)), m_loading(new QWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->setColumns(columns);
    m_grid->setSpacing(hSpacing, vSpacing);
    m_grid->setSpanRule(&TempletGridViewMac::spanAt);
    updateBackground();

    // The spinner's panel lies over the grid outside the layout; clicks pass through it, so cells
    // can be chosen during a load.
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->setFixedSize(int(loadingHeight), int(loadingHeight));
    auto *spinner = new QVBoxLayout(m_loading);
    spinner->addWidget(new ActivityIndicator(kSpinnerSide, m_loading), 0, Qt::AlignCenter);
    m_loading->hide();

    connect(m_grid, &MosaicGridView::cellActivated, this, [this](int index) {
        if (index >= 0 && index < m_jins.size())
            m_keys.setSelectedJin(m_jins.at(index)); // also when it is the chosen one already
    });
    connect(m_grid, &MosaicGridView::cellContextMenuRequested, this, &TempletGridViewMac::showCellMenu);
    connect(&m_keys, &GlobalKeys::selectedJinChanged, this, &TempletGridViewMac::updateSelection);
    // Each grid hears each refresh request and picks out its own by category id in
    // refreshRequested().
    connect(&AppNotifications::shared(), &AppNotifications::RefreshJINNotificationName, this,
            &TempletGridViewMac::refreshRequested);
    // The category is checked when the signal arrives, not when connecting, because setCategory()
    // can change it.
    connect(&m_viewModel, &CreateTaskViewModel::myBodysTriggerChanged, this, [this] {
        if (m_category == JIN_Category::myBodys())
            loadJins(true); // runs on by itself
    });
}

MosaicLayout::Span TempletGridViewMac::spanAt(int index)
{
    return index % 2 == 0 ? MosaicLayout::Span{2, 2} : MosaicLayout::Span{1, 1};
}

// A load still waiting when the category changes ends by reading the cache under the new id, since
// loadJins() looks the id up again after the wait.
void TempletGridViewMac::setCategory(const JIN_Category &category)
{
    m_category = category;
}

void TempletGridViewMac::setBottomInset(qreal inset)
{
    m_grid->setBottomInset(inset);
}

// An equal list returns early, leaving the cells and their pictures alone and sending no signal.
// Otherwise the selection is worked out anew after the addresses are set, because its indices
// refer to the new list.
void TempletGridViewMac::setJins(const QList<JIN> &jins)
{
    if (jins == m_jins)
        return;
    m_jins = jins;
    QList<std::optional<QUrl>> urls;
    urls.reserve(m_jins.size());
    for (const JIN &jin : std::as_const(m_jins))
        urls << cellAddress(jin);
    m_grid->setUrls(urls);
    updateSelection();
    Q_EMIT jinsChanged();
}

// The signal is sent on each call, also when the value stays the same. The panel is raised so that
// the grid does not cover it.
void TempletGridViewMac::setFetching(bool fetching)
{
    m_fetching = fetching;
    m_loading->setVisible(fetching);
    if (fetching)
        m_loading->raise();
    Q_EMIT fetchingChanged(fetching);
}

// The cached list is shown before any request, and a category with no cache entry gives an empty
// one. An unforced load with something cached stops there, having signalled fetching on and off
// again. Otherwise the first page is fetched from offset 0.
QCoro::Task<> TempletGridViewMac::loadJins(bool force)
{
    const QPointer<TempletGridViewMac> self(this);
    setFetching(true);
    setJins(m_viewModel.jinsCache().value(m_category.id));
    if (!force && !m_jins.isEmpty()) {
        setFetching(false);
        co_return;
    }
    const qint64 limit = m_category.id == JIN_Category::myBodys().id ? CreateTaskViewModel::myBodysLimit
                                                                     : CreateTaskViewModel::templatesLimit;
    auto fetching = m_viewModel.fetchLatesJINs(0, limit, m_category);
    co_await fetching;
    // The grid may have been deleted during the wait; members must not be used before this check.
    if (!self)
        co_return;
    // What the cache holds now is what shows: the page just stored, or, when the request failed or
    // was dropped, what was there (so the cells on screen keep their pictures).
    setJins(m_viewModel.jinsCache().value(m_category.id));
    setFetching(false);
}

void TempletGridViewMac::refresh()
{
    loadJins(true); // runs on by itself
}

void TempletGridViewMac::refreshRequested(const QVariant &object)
{
    // The notification carries a generic value; one that holds no refresh request is ignored.
    if (!object.canConvert<RefreshJINRequest>())
        return;
    const RefreshJINRequest request = object.value<RefreshJINRequest>();
    if (request.category.id != m_category.id)
        return;
    qCInfo(lcFaceSwap).noquote() << QStringLiteral("grid refersh:") + m_category.name + QStringLiteral(", force:")
                                        + (request.force ? QStringLiteral("true") : QStringLiteral("false"));
    loadJins(request.force); // runs on by itself
}

// Compares by value and marks each equal template, so duplicates are outlined together. With
// nothing chosen, or the chosen template in another category, the set is empty and the outline is
// cleared.
void TempletGridViewMac::updateSelection()
{
    QSet<int> selected;
    if (const std::optional<JIN> &chosen = m_keys.selectedJin()) {
        for (int i = 0; i < m_jins.size(); ++i) {
            if (m_jins.at(i) == *chosen)
                selected.insert(i);
        }
    }
    m_grid->setSelectedIndices(selected);
}

void TempletGridViewMac::showCellMenu(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= m_jins.size())
        return;
    // The body, the category and the picture are copied now, because the menu and the question
    // stay open while the event loop runs and a load may replace the list meanwhile.
    const JIN jin = m_jins.at(index);
    // Only the user's own bodies can be deleted.
    if (jin.categoryID != JIN_Category::myBodys().id)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(kitIcon(QStringLiteral("trash")), localized(QStringLiteral("删除")));
    const QPointer<TempletGridViewMac> self(this);
    const JIN_Category category = m_category;
    const QImage picture = m_grid->picture(index);
    connect(remove, &QAction::triggered, this, [self, category, jin, picture] {
        if (!self)
            return;
        // The answer's callback holds guarded pointers to the view model and the keys instead of
        // the grid, so a confirmed delete goes ahead even if the grid is gone by then.
        QPointer<CreateTaskViewModel> viewModel(&self->m_viewModel);
        QPointer<GlobalKeys> keys(&self->m_keys);
        DeleteConfirmation::ask(self, picture, [viewModel, keys, category, jin](bool confirmed) {
            if (confirmed && viewModel && keys)
                deleteOwnBody(viewModel, keys, category, jin);
        });
    });
    menu->popup(globalPos);
}

void TempletGridViewMac::deleteOwnBody(CreateTaskViewModel *viewModel, GlobalKeys *keys, JIN_Category category, JIN jin)
{
    // Runs with the category and the body as they were when the item was chosen, whether or not
    // the grid is still there.
    const QPointer<CreateTaskViewModel> model(viewModel);
    const QPointer<GlobalKeys> globalKeys(keys);
    delay(deleteDelay, [model, globalKeys, category, jin] {
        if (!model || !globalKeys)
            return;
        // The request is only started here; the selection and the cache entry are dropped without
        // waiting for the reply. The selection is compared at this moment, so another template
        // chosen during the delay stays chosen.
        sendDelete(jin, model); // runs on by itself
        if (globalKeys->selectedJin() && *globalKeys->selectedJin() == jin)
            globalKeys->setSelectedJin(std::nullopt);
        model->removeCachedJIN(category.id, jin);
    });
}

// Static and given its own copy of the body, so it does not depend on the grid while the request
// runs. The reply's data is shown as a toast; a failed call or a reply without data shows nothing.
QCoro::Task<> TempletGridViewMac::sendDelete(JIN jin, CreateTaskViewModel *viewModel)
{
    auto call = NetworkAPIInteractor::shared().deleteAvatarBody(jin.uuid, NetworkAPIUploadAvatarBodyType::Body,
                                                                viewModel);
    const auto reply = co_await call;
    if (reply && reply->data)
        showKitToast(*reply->data);
}

// The material's colour depends on the palette and on whether the window is active, so
// changeEvent() calls this again when either changes.
void TempletGridViewMac::updateBackground()
{
    // The grid paints its backdrop itself, opaque, so scrolling moves pixels instead of painting.
    const QColor material = EffectView::fillColor(EffectView::Material::headerView,
                                                  EffectView::BlendingMode::withinWindow, false, palette(),
                                                  isActiveWindow());
    m_grid->setBackgroundColor(over(palette().color(QPalette::Window), material));
}

void TempletGridViewMac::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Centres the fixed 200 by 200 panel: in a grid of 800 by 600 it goes to 300, 200. In a
    // smaller grid the offsets turn negative and the panel overhangs evenly on both sides.
    m_loading->move((width() - m_loading->width()) / 2, (height() - m_loading->height()) / 2);
}

void TempletGridViewMac::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
        updateBackground();
}
