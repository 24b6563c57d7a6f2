/*
 * Runs a pager of portraits in which the page that settles in the middle becomes the selected
 * portrait in GlobalKeys. Steps and reloads only move the strip; its pageSettled signal leads to
 * setSelectedPageIndex(), which publishes the choice. They set the index to -1 beforehand, so
 * settling on the same position still counts as a change. The list belongs to the view model, and
 * followAvatars() mirrors it into the strip. Fetching and deleting are coroutines that hold weak
 * pointers, because the pager can be gone when a wait ends.
 */
#include "app/faceswap/UserAvatarPagingScrollview.h"

#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/KitIcon.h"
#include "UIKit/PagingStrip.h"
#include "UIKit/RemoteImageView.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/DeleteConfirmation.h"
#include "app/faceswap/FaceSwapLog.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/ImageUploadView.h"
#include "language/Localized.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal kRingWidth = 2.5;
constexpr qreal kDimmedOpacity = 0.3;
const QSize kChevronGlyph(11, 18); // a 17-point chevron
constexpr int kChevronPadding = 15;
constexpr int kSpinnerSide = 20;

// A chevron on no bezel, padded all round, drawn at 30 % while disabled.
class ChevronButton : public QAbstractButton
{
public:
    ChevronButton(QString symbol, QWidget *parent) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setFocusPolicy(Qt::NoFocus); // the strip itself takes the arrow keys
        setCursor(Qt::PointingHandCursor);
    }
    // The padding belongs to the button, so the area that takes clicks is 41 by 48 around a glyph
    // of 11 by 18.
    QSize sizeHint() const override { return kChevronGlyph + QSize(2 * kChevronPadding, 2 * kChevronPadding); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(isEnabled() ? (isDown() ? 0.6 : 1.0) : kDimmedOpacity);
        const QRect glyph(QPoint((width() - kChevronGlyph.width()) / 2, (height() - kChevronGlyph.height()) / 2),
                          kChevronGlyph);
        p.drawImage(glyph, kitIconImage(m_symbol, kChevronGlyph, devicePixelRatioF(), palette().color(QPalette::Text)));
    }

private:
    QString m_symbol;
};

// What a page shows while its picture loads: the control background and a spinner.
QWidget *loadingPlaceholder()
{
    auto *placeholder = new QWidget;
    // A plain child widget paints no background by itself; without this the Base role set next
    // would not show.
    placeholder->setAutoFillBackground(true);
    placeholder->setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ActivityIndicator(kSpinnerSide, placeholder), 0, Qt::AlignCenter);
    return placeholder;
}

} // namespace

// The ring that marks the middle slot, with a question mark in it while there are no portraits.
class UserAvatarPagingScrollview::SlotMark : public QWidget
{
public:
    explicit SlotMark(UserAvatarPagingScrollview *pager) : QWidget(pager), m_pager(pager)
    {
        // The mark covers the whole pager and lies over the strip, so it has to let the mouse
        // through for the pages below to be reached.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(QPointF((width() - pageLength) / 2, (height() - pageLength) / 2),
                            QSizeF(pageLength, pageLength));
        QPen ring(Color::appThemeColor(), kRingWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        ring.setMiterLimit(10);
        p.setPen(ring);
        p.drawEllipse(circle);
        if (m_pager->showsQuestionMark()) {
            // A third of 80 is about 26.7; moving back half of that from the centre centres the
            // glyph, and the icon is rendered at the rounded size of 27.
            const qreal side = pageLength / 3;
            const QRectF mark(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            p.drawImage(mark, kitIconImage(QStringLiteral("questionmark"), mark.size().toSize(), devicePixelRatioF(),
                                           QColor(Qt::gray)));
        }
        // The focus ring is 90 across, which still fits the pager's fixed height of 100.
        if (m_pager->hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5, Qt::DotLine));
            p.drawEllipse(circle.adjusted(-5, -5, 5, 5));
        }
    }

private:
    UserAvatarPagingScrollview *m_pager;
};

UserAvatarPagingScrollview::UserAvatarPagingScrollview(QWidget *parent)
    : UserAvatarPagingScrollview(CreateTaskViewModel::shared(), GlobalKeys::shared(), parent)
{
}

UserAvatarPagingScrollview::UserAvatarPagingScrollview(CreateTaskViewModel &viewModel, GlobalKeys &keys,
                                                       QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_keys(keys),
      m_strip(new PagingStrip(
          [this](int index, QWidget *frame) -> QWidget * {
              // Runs whenever the strip needs a page, so it reads the list as it is then. An index
              // past the end gives a page without an address instead of a read out of range.
              const QList<JIN> &avatars = m_viewModel.myAvatars();
              const std::optional<QUrl> url = index < avatars.size() ? pageAddress(avatars.at(index)) : std::nullopt;
              return new ImageUploadView(url, QSizeF(pageLength, pageLength), true, loadingPlaceholder(), false,
                                         Qt::white, frame);
          },
          this)),
      m_mark(new SlotMark(this)), m_back(new ChevronButton(QStringLiteral("chevron.left"), this)),
      m_forward(new ChevronButton(QStringLiteral("chevron.right"), this))
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(stripHeight + 2 * stripPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_strip->setSnap(PagerSnap{pageLength, pageSpacing});
    m_back->resize(m_back->sizeHint());
    m_forward->resize(m_forward->sizeHint());
    // From bottom to top the order is strip, mark, chevrons: the ring shows over the pages, and
    // the chevrons take the clicks where pages lie beneath them.
    m_mark->raise();
    m_back->raise();
    m_forward->raise();

    connect(m_strip, &PagingStrip::pageSettled, this, &UserAvatarPagingScrollview::setSelectedPageIndex);
    connect(m_back, &QAbstractButton::clicked, this, &UserAvatarPagingScrollview::stepBack);
    connect(m_forward, &QAbstractButton::clicked, this, &UserAvatarPagingScrollview::stepForward);
    connect(&m_viewModel, &CreateTaskViewModel::myAvatarsChanged, this, &UserAvatarPagingScrollview::followAvatars);
    // Takes over portraits the view model already holds, since the signal covers later changes
    // only.
    followAvatars();
}

std::optional<QUrl> UserAvatarPagingScrollview::pageAddress(const JIN &portrait)
{
    // The service's address wins over the local file, which serves while there is none. With
    // neither, the page has no address.
    return portrait.imageUrl ? portrait.imageUrl : portrait.localUrl;
}

ImageUploadView *UserAvatarPagingScrollview::page(int index) const
{
    // Null when there is no upload view at this index, so callers test the result before using it.
    return qobject_cast<ImageUploadView *>(m_strip->content(index));
}

bool UserAvatarPagingScrollview::showsQuestionMark() const
{
    return m_viewModel.myAvatars().isEmpty();
}

void UserAvatarPagingScrollview::followAvatars()
{
    const QList<JIN> &avatars = m_viewModel.myAvatars();
    m_strip->setCount(int(avatars.size()));
    // Pages are matched by position: each shows whatever portrait the list now holds there.
    for (int i = 0; i < avatars.size(); ++i) {
        // Only a page whose address differs gets a new one. A page not built yet is skipped,
        // because the strip's builder reads the list when it makes it.
        if (ImageUploadView *view = page(i); view && view->url() != pageAddress(avatars.at(i)))
            view->setUrl(pageAddress(avatars.at(i)));
    }
    updateChevrons();
    // The question mark depends on whether the list is empty, so the mark is repainted along with
    // it.
    m_mark->update();
}

void UserAvatarPagingScrollview::setSelectedPageIndex(int index)
{
    // A repeated index publishes nothing. To have the portrait at an unchanged position published
    // again, callers first set -1.
    if (index == m_selectedPageIndex)
        return;
    m_selectedPageIndex = index;
    const QList<JIN> &avatars = m_viewModel.myAvatars();
    // An index outside the list, such as the -1 of a step, leaves the previous portrait selected
    // until a page settles.
    if (index >= 0 && index < avatars.size())
        m_keys.setSelectedMe(avatars.at(index));
    qCInfo(lcFaceSwap).noquote() << QString::number(index);
    m_strip->setSharpIndex(index);
    updateChevrons();
}

void UserAvatarPagingScrollview::updateChevrons()
{
    // With three portraits last is 2: index 0 disables back and index 2 disables forward. The -1
    // of a step matches neither end, so both are enabled until the page settles.
    const int last = int(m_viewModel.myAvatars().size()) - 1;
    m_back->setEnabled(m_selectedPageIndex != 0);
    m_forward->setEnabled(m_selectedPageIndex != last);
    m_back->update();
    m_forward->update();
}

void UserAvatarPagingScrollview::stepBack()
{
    // Saved first, because the reset to -1 overwrites it. From 2 the strip moves to 1; from 0 it
    // stays at 0, and that portrait is published again.
    const int current = m_selectedPageIndex;
    setSelectedPageIndex(-1);
    m_strip->moveTo(std::max(0, current - 1));
}

void UserAvatarPagingScrollview::stepForward()
{
    const int current = m_selectedPageIndex;
    setSelectedPageIndex(-1);
    const int count = int(m_viewModel.myAvatars().size());
    // Of three portraits, 1 leads to 2, and 2 stays at 2 because count - 1 is the limit.
    m_strip->moveTo(std::min(count - 1, current + 1));
}

void UserAvatarPagingScrollview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they neither load nor move the strip.
    if (!event->spontaneous())
        loadOnShow(); // runs on by itself; what follows the load needs the pager still there
}

QCoro::Task<> UserAvatarPagingScrollview::loadOnShow()
{
    // The coroutine can outlive the pager, so after the wait this pointer is tested before any
    // member is touched.
    const QPointer<UserAvatarPagingScrollview> self(this);
    auto loading = m_viewModel.fetchMyAvatars(true);
    co_await loading;
    if (!self)
        co_return;
    m_strip->moveTo(0);
}

QCoro::Task<> UserAvatarPagingScrollview::reload()
{
    const QPointer<UserAvatarPagingScrollview> self(this);
    // A copy, because a reference would follow the list through the fetch and always compare
    // equal.
    const QList<JIN> before = m_viewModel.myAvatars();
    auto loading = m_viewModel.fetchMyAvatars(false);
    co_await loading;
    // The pager is tested first: m_viewModel is its member and may not be read once it is gone.
    if (!self || m_viewModel.myAvatars() == before)
        co_return;
    // The list changed under the middle slot: choose what rests there now.
    const int count = int(m_viewModel.myAvatars().size());
    // Keeps the position where it can: index 4 with three portraits left becomes 2, and -1 becomes
    // 0. An empty list is handled apart because clamp needs its lower bound not to exceed the
    // upper.
    const int index = count == 0 ? 0 : std::clamp(m_selectedPageIndex, 0, count - 1);
    setSelectedPageIndex(-1);
    m_strip->moveTo(index);
}

void UserAvatarPagingScrollview::requestDelete(int index)
{
    const QList<JIN> &avatars = m_viewModel.myAvatars();
    // During a step the index is -1, so the Delete key then asks nothing.
    if (index >= 0 && index < avatars.size())
        askToDelete(avatars.at(index), index);
}

// The portrait is taken by value because the answer may come after the list has changed. The index
// serves only to find the preview picture; the deletion goes by the portrait.
void UserAvatarPagingScrollview::askToDelete(JIN portrait, int index)
{
    const ImageUploadView *view = page(index);
    // Stays a null image when the page is not built or does not show its picture yet.
    const QImage picture = view && view->showsPicture() ? view->imageView()->image() : QImage();
    const QPointer<UserAvatarPagingScrollview> self(this);
    DeleteConfirmation::ask(this, picture, [self, portrait](bool confirmed) {
        if (confirmed && self)
            self->deletePortrait(portrait); // runs on by itself
    });
}

// The parameter has to be a value: the coroutine keeps it across its waits, while a reference
// could dangle once the caller's callback is gone.
QCoro::Task<> UserAvatarPagingScrollview::deletePortrait(JIN portrait)
{
    const QPointer<UserAvatarPagingScrollview> self(this);
    // Watched apart from the pager, so the list is still fetched again when only the pager has
    // gone.
    const QPointer<CreateTaskViewModel> viewModel(&m_viewModel);
    // The view model owns the request, so it completes even when the page goes meanwhile.
    auto removing = NetworkAPIInteractor::shared().deleteAvatarBody(portrait.uuid,
                                                                   NetworkAPIUploadAvatarBodyType::Avatar, viewModel);
    co_await removing;
    if (!viewModel)
        co_return;
    auto loading = viewModel->fetchMyAvatars(false);
    co_await loading;
    if (self)
        self->stepBack();
}

void UserAvatarPagingScrollview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Strip and mark share one rectangle, so the ring painted at the mark's centre is also at the
    // strip's centre.
    m_strip->setGeometry(rect());
    m_mark->setGeometry(rect());
    const int middle = height() / 2;
    m_back->move(0, middle - m_back->height() / 2);
    m_forward->move(width() - m_forward->width(), middle - m_forward->height() / 2);
}

void UserAvatarPagingScrollview::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened by keyboard has no page under a pointer, so it is for the middle one. A mouse
    // position is converted to the strip's coordinates first.
    const int index = event->reason() == QContextMenuEvent::Keyboard ? m_selectedPageIndex
                                                                     : m_strip->pageAt(m_strip->mapFrom(this, event->pos()));
    if (index < 0 || index >= m_viewModel.myAvatars().size()) {
        // With no portrait there, ignoring the event lets it go on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this method; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(kitIcon(QStringLiteral("trash")), localized(QStringLiteral("删除")));
    const QPointer<UserAvatarPagingScrollview> self(this);
    // The portrait of the page the menu is for, whatever the list holds by the time it is chosen.
    const JIN portrait = m_viewModel.myAvatars().at(index);
    connect(remove, &QAction::triggered, this, [self, portrait, index] {
        if (self)
            self->askToDelete(portrait, index);
    });
    // The strip fills the pager from its origin, so a point in the strip is the same point in the
    // pager and can be mapped from here.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? mapToGlobal(m_strip->pageRect(index).center())
        : event->globalPos();
    menu->popup(at);
}

void UserAvatarPagingScrollview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // The chevron's enabled state doubles as the range check for the keys. At an end the key
        // does nothing but is still accepted, so it does not reach the parent.
        if (m_back->isEnabled())
            stepBack();
        break;
    case Qt::Key_Right:
        if (m_forward->isEnabled())
            stepForward();
        break;
    case Qt::Key_Delete:
        requestDelete(m_selectedPageIndex);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before accept(), leaving the base class's decision on the event in place.
        return;
    }
    event->accept();
}

void UserAvatarPagingScrollview::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The focus ring is painted by the mark, a separate widget, so that is the one to repaint.
    m_mark->update();
}

void UserAvatarPagingScrollview::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_mark->update();
}
