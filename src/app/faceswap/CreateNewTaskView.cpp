/*
 * Builds the new-task page from two pagers in a column layout, with a notch, four corner pieces
 * and the status bar laid over them by hand. The overlays are outside the layout, so
 * placeOverlays() derives the notch and corners from the template tabs' geometry and the bar from
 * the page's own size, on resize and on show. Reloading runs as a coroutine that may outlast the
 * page, so it checks that its objects still exist before going on.
 */
#include "app/faceswap/CreateNewTaskView.h"

#include "AppBasic/RasterBands.h"
#include "UIKit/SmallViews.h"
#include "app/faceswap/CreateNewStackStatusBarView.h"
#include "app/faceswap/CreateTaskViewModel.h"
#include "app/faceswap/TempletGridSwitchView.h"
#include "app/faceswap/TempletGridViewMac.h"
#include "app/faceswap/UserAvatarPagingScrollview.h"
#include "app/shell/GlobalKeys.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

// The triangle on the template tabs' top edge, in their backdrop's material, pointing up.
class CreateNewTaskView::Notch : public EffectView
{
public:
    explicit Notch(QWidget *parent) : EffectView(Material::headerView, BlendingMode::withinWindow, false, parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(notchSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        // For the size of 30 by 15 the points are (15, 0), (0, 15) and (30, 15), so the base lies
        // flush on the tabs' top edge.
        triangle.moveTo(width() / 2.0, 0);
        triangle.lineTo(0, height());
        triangle.lineTo(width(), height());
        triangle.closeSubpath();
        p.fillPath(triangle, fillColor());
    }
};

// The template tabs' rounded corners: each corner's outside painted in the page's background.
class CreateNewTaskView::Corners : public QObject
{
public:
    explicit Corners(QWidget *page) : QObject(page)
    {
        // The numbering is shared by place() and the painting: odd numbers are on the right, 2 and
        // 3 at the bottom.
        for (int i = 0; i < 4; ++i)
            m_pieces[i] = new Piece(i, page);
    }
    void place(const QRect &around)
    {
        const int r = int(pagerCornerRadius);
        m_pieces[0]->setGeometry(around.left(), around.top(), r, r);
        // QRect::right() is the last column inside the rectangle, hence the + 1. For a rectangle
        // from 0 to 99 and a radius of 10 the piece starts at 90 and covers 90 to 99.
        m_pieces[1]->setGeometry(around.right() - r + 1, around.top(), r, r);
        m_pieces[2]->setGeometry(around.left(), around.bottom() - r + 1, r, r);
        m_pieces[3]->setGeometry(around.right() - r + 1, around.bottom() - r + 1, r, r);
        for (QWidget *piece : m_pieces)
            piece->raise();
    }

private:
    class Piece : public QWidget
    {
    public:
        Piece(int corner, QWidget *parent) : QWidget(parent), m_corner(corner)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            // The page repaints under every fading layer: the shape is cut and filled once per
            // colour and copied after.
            const QColor fill = palette().color(QPalette::Window);
            const qreal r = pagerCornerRadius;
            QPainter p(this);
            // The key names what the shape depends on: corner, radius and colour. Anything new
            // that changes the drawing has to go into it as well, or a picture made for other
            // values could be copied.
            RasterBands::drawShapesPicture(p, QStringLiteral("pager corner %1 r%2 %3").arg(m_corner).arg(r).arg(fill.name(QColor::HexArgb)),
                                           size(), devicePixelRatioF(), [&](QPainter &q) {
                q.setRenderHint(QPainter::Antialiasing);
                // The quarter circle's centre lies at the corner of this piece facing the pager's middle.
                const QPointF centre(m_corner % 2 == 0 ? r : 0, m_corner < 2 ? r : 0);
                // What gets painted is the square minus the circle. Piece 0 has its centre at (10,
                // 10), so only the sliver near its top left corner, more than 10 away from that
                // point, is filled.
                QPainterPath outside;
                outside.addRect(rect());
                QPainterPath round;
                round.addEllipse(centre, r, r);
                q.fillPath(outside.subtracted(round), fill);
            });
        }

    private:
        int m_corner;
    };
    QWidget *m_pieces[4];
};

CreateNewTaskView::CreateNewTaskView(QWidget *parent)
    : CreateNewTaskView(CreateTaskViewModel::shared(), GlobalKeys::shared(), parent)
{
}

CreateNewTaskView::CreateNewTaskView(CreateTaskViewModel &viewModel, GlobalKeys &keys, QWidget *parent)
    : QWidget(parent), m_viewModel(viewModel), m_keys(keys),
      m_avatars(new UserAvatarPagingScrollview(viewModel, keys, this)),
      m_templates(new TempletGridSwitchView(viewModel, keys, this)),
      m_statusBar(new CreateNewStackStatusBarView(viewModel, keys, this)), m_notch(new Notch(this)),
      m_corners(new Corners(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_avatars);
    column->addWidget(m_templates, 1);

    auto *reload = new QAction(this);
    reload->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
    // The keys work while the focus is on this page or a widget inside it, so other pages can use
    // F5 for themselves.
    reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QAction::triggered, this, [this] { refresh(); }); // runs on by itself
    addAction(reload);
}

QRect CreateNewTaskView::notchRect() const
{
    return m_notch->geometry();
}

void CreateNewTaskView::placeOverlays()
{
    const QRect pager = m_templates->geometry();
    // QRect::center() rounds down, hence the + 1: for tabs from 0 to 99 it gives 49, and 49 - 15 +
    // 1 = 35 lets the notch cover 35 to 64, the exact middle.
    m_notch->move(pager.center().x() - notchSize.width() / 2 + 1, pager.top() - notchSize.height());
    m_notch->raise();
    m_corners->place(pager);
    const int barHeight = m_statusBar->sizeHint().height();
    m_statusBar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_statusBar->raise(); // in front of everything else
}

void CreateNewTaskView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout places the two pagers first; the overlays follow them.
    layout()->activate();
    placeOverlays();
}

void CreateNewTaskView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not bring the loading layer up again.
    if (event->spontaneous())
        return;
    // The window's loading layer shows until the template tabs have their categories.
    if (m_viewModel.allJinCategotys().isEmpty())
        m_keys.setShowAirplaneLoadingView(true);
    placeOverlays();
}

QCoro::Task<> CreateNewTaskView::refresh()
{
    const QPointer<CreateNewTaskView> self(this);
    const QPointer<CreateTaskViewModel> viewModel(&m_viewModel);
    // Started before the categories and awaited last, so both requests run side by side.
    auto portraits = m_avatars->reload();
    auto categories = m_viewModel.fetchJinCategories(false);
    co_await categories;
    if (!self || !viewModel)
        co_return;
    const QList<JIN_Category> &all = viewModel->allJinCategotys();
    // The selected category may be missing from the new list. The first one then takes over,
    // before the current grid is looked up and refreshed.
    if (!all.isEmpty() && !all.contains(viewModel->selectedJinCat()))
        viewModel->setSelectedJinCat(all.first());
    if (TempletGridViewMac *grid = m_templates->currentGrid())
        grid->refresh();
    co_await portraits;
}
