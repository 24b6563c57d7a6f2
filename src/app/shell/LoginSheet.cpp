#include "app/shell/LoginSheet.h"

#include "AppBasic/RasterBands.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 24;
} // namespace

LoginSheet::LoginSheet(QWidget *host, PageBuilder page) : FadingOverlay(host, layer), m_builder(std::move(page))
{
    setObjectName(QStringLiteral("LoginSheet"));
    setFocusPolicy(Qt::StrongFocus);
    // Signed in, nobody looks at the page any more: its fade-out need not draw the web view again.
    holdPictureWhileFadingOut();
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("loginCard"));
    m_card->setFrameShape(QFrame::StyledPanel);
    m_card->setAutoFillBackground(true);
    m_card->setBackgroundRole(QPalette::Window);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
}

void LoginSheet::setPresented(bool presented)
{
    if (presented == isPresented())
        return;
    if (presented) {
        // A page still fading out from the last time shows where it was left: a fresh one comes.
        releasePage();
        // Over a window on screen (signed out, say) the card fades in first and the page, a web
        // view that takes several milliseconds to make, comes in a turn of its own.
        if (window()->isVisible())
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
                if (isPresented() && !m_page)
                    buildPage();
            });
        else
            buildPage();
    }
    setShown(presented);
    if (presented) {
        placeCard();
        setFocus(Qt::OtherFocusReason);
    }
}

void LoginSheet::buildPage()
{
    if (m_builder)
        m_page = m_builder(m_card);
    if (m_page)
        m_cardLayout->addWidget(m_page);
}

void LoginSheet::hideEvent(QHideEvent *event)
{
    FadingOverlay::hideEvent(event);
    // The page fades out with the card; once the sheet is gone, so is the page, and the web
    // engine's memory it holds.
    if (!isPresented())
        releasePage();
}

void LoginSheet::releasePage()
{
    if (!m_page)
        return;
    m_page->hide();
    m_page->deleteLater();
    m_page = nullptr;
}

void LoginSheet::keyPressEvent(QKeyEvent *event)
{
    // The sheet stays until a user is stored; Esc must not reach the window behind it either.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    FadingOverlay::keyPressEvent(event);
}

void LoginSheet::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void LoginSheet::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QColor dim(Qt::black);
    dim.setAlphaF(dimmingOpacity);
    RasterBands::fillRect(p, event->rect(), dim);
}

void LoginSheet::resizeEvent(QResizeEvent *event)
{
    FadingOverlay::resizeEvent(event);
    placeCard();
}

void LoginSheet::placeCard()
{
    const QSize available = size() - QSize(2 * kMargin, 2 * kMargin);
    QSize card = (QSizeF(size()) / sizeDivisor).toSize().boundedTo(available);
    if (m_page)
        card = card.expandedTo(m_page->minimumSizeHint()).boundedTo(available);
    m_card->setGeometry(QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2), card));
}
