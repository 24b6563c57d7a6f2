/*
 * Builds the account panel and keeps it in step with the stored user. A change of that user
 * arrives through the settings observer in userChanged, which either rebuilds the tiles or only
 * updates their values. Tile presses come back through callbacks that copy the invitation link or
 * lay the service's page over the panel. Refreshing runs as a coroutine that may outlast the
 * panel, so it and the callbacks hold the panel through a QPointer. prepareAhead does part of the
 * drawing work before any panel exists.
 */
#include "AppAccountLogin/AccountPanel.h"

#include "AppAccountLogin/AccountAvatar.h"
#include "AppAccountLogin/AccountTile.h"
#include "AppAccountLogin/LoginSheets.h"
#include "AppAccountLogin/ModuleBundle.h"
#include "AppAccountLogin/ProfileEditor.h"
#include "AppBasic/RasterBands.h"
#include "UIKit/ActivityIndicator.h"
#include "UIKit/Color.h"
#include "UIKit/GlyphPrimer.h"
#include "UIKit/KitIcon.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "language/LanguageSettings.h"
#include "overlay/SheetHost.h"
#include "signin/AppEnviroment.h"
#include "signin/SettingsKeys.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kColumnMin = 135;
constexpr int kColumnGap = 30;
constexpr int kRowGap = 20;
constexpr int kGridPadding = 30;

// Created on first use and empty by default; runRefresh takes an empty function to mean the real
// session refresh.
AccountPanel::Refresher &refresher()
{
    static AccountPanel::Refresher r;
    return r;
}

QFont labelFont(QFont font, int pixelSize, QFont::Weight weight)
{
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel *label(int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFont(labelFont(l->font(), pixelSize, weight));
    return l;
}

constexpr int kTitleSize = 22;
constexpr int kNameSize = 25;
constexpr int kMarkSide = 28;
const QString kVerifiedSymbol = QStringLiteral("checkmark.circle.fill");

// The picture behind the avatar: a soft backdrop of the app's colours.
class AvatarBackdrop : public QWidget
{
public:
    explicit AvatarBackdrop(QWidget *parent) : QWidget(parent) { setFixedSize(270, 204); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Drawn once and copied: an antialiased ellipse goes to Qt's pool (see RasterBands.h).
        const QColor middle = Color::appThemeColor(), edge = Color::appDeepTeal();
        // Both colours are part of the key, so a change of either one leads to a new picture
        // instead of the stored one.
        const QString key = QStringLiteral("avatar backdrop %1 %2").arg(middle.name(QColor::HexArgb), edge.name(QColor::HexArgb));
        QPainter p(this);
        RasterBands::drawShapesPicture(p, key, size(), devicePixelRatioF(), [&](QPainter &q) {
            q.setRenderHint(QPainter::Antialiasing);
            // The radius of 135 is half the width of 270, so the glow has faded out at the left
            // and right ends. The ellipse cuts it off 102 pixels above and below the centre, about
            // 0.76 of the way out.
            QRadialGradient glow(rect().center(), 135);
            glow.setColorAt(0, middle);
            glow.setColorAt(0.55, edge);
            glow.setColorAt(1, QColor(0, 0, 0, 0));
            q.setPen(Qt::NoPen);
            q.setBrush(glow);
            q.drawEllipse(rect());
        });
    }
};

// Two missing users count as the same and one missing user as a change; otherwise the MainUser
// values are compared, not the pointers.
bool sameUser(const MainUserPtr &a, const MainUserPtr &b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

AccountPanel::AccountPanel(QList<AccountTileModel> extraModels, const QIcon &logo, QWidget *parent)
    : QWidget(parent), m_extraModels(std::move(extraModels)), m_logo(logo)
{
    qDebug().noquote() << "UserView init";
    setObjectName(QStringLiteral("AccountPanel"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Color::appNavy());
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Color::appThemeColor());
    // The panel is dark in either scheme, its scroll bar too.
    palette.setColor(QPalette::Button, Color::appDeepTeal());
    palette.setColor(QPalette::Base, Color::appNavy());
    palette.setColor(QPalette::Light, Color::appDeepTeal());
    palette.setColor(QPalette::Dark, Color::appNavy());
    setPalette(palette);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_close = new QPushButton(this);
    m_close->setFlat(true);
    m_refresh = new QPushButton(this);
    m_refresh->setFlat(true);
    // Keeps the button wide enough for the spinner while setRefreshing has emptied its text.
    m_refresh->setMinimumWidth(60);
    m_spinner = new ActivityIndicator(20, m_refresh);
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    auto *title = label(kTitleSize, QFont::Bold, this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    top->addWidget(m_close);
    top->addWidget(title, 1);
    top->addWidget(m_refresh);
    outer->addLayout(top);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setSpacing(10);
    auto *backdrop = new AvatarBackdrop(content);
    m_avatar = new AccountAvatar(120, true, logo, backdrop);
    // The avatar is a child of the backdrop and in no layout, so it is centred by hand in the
    // backdrop's coordinates.
    m_avatar->move((backdrop->width() - m_avatar->width()) / 2, (backdrop->height() - m_avatar->height()) / 2);
    column->addWidget(backdrop, 0, Qt::AlignHCenter);
    auto *nameRow = new QHBoxLayout;
    m_name = label(kNameSize, QFont::Medium, content);
    m_name->setAlignment(Qt::AlignCenter);
    m_mark = new QLabel(content);
    m_mark->setFixedSize(kMarkSide, kMarkSide);
    nameRow->addStretch(1);
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_mark);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    m_grid = new QWidget(content);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(kGridPadding, kGridPadding, kGridPadding, kGridPadding);
    m_gridLayout->setHorizontalSpacing(kColumnGap);
    m_gridLayout->setVerticalSpacing(kRowGap);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_close, &QPushButton::clicked, this, [] { AppHUDGlobalKeys::shared().dismissSheet(); });
    connect(m_refresh, &QPushButton::clicked, this, &AccountPanel::refreshUser);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    // F5 acts only while the focus is in the panel or its children, so not from a web page lying
    // beside the panel.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &AccountPanel::refreshUser);
    connect(m_avatar, &AccountAvatar::editRequested, this, &AccountPanel::openEditor);
    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { userChanged(); });
    const auto retranslate = [this, title] {
        title->setText(accountLocalized(QStringLiteral("个人资料")));
        m_close->setText(accountLocalized(QStringLiteral("取消")));
        // Passing the current state back in sets the caption in the new language without ending a
        // refresh that is still running.
        setRefreshing(m_refreshing);
        rebuildTiles();
        showUser();
    };
    retranslateOnLanguageChange(this, retranslate);
    // The starting point for userChanged: without it, the first notice about the same user would
    // look like a change and rebuild the tiles.
    m_shownUser = SettingsKeys::mainUser();
    retranslate();
}

// With a parent, the panel has the web page as a sibling, so deleting the panel's children would
// not reach it. The QPointer is null once the page is gone, which rules out a second delete.
AccountPanel::~AccountPanel()
{
    qDebug().noquote() << "UserView deinit";
    // The page beside the panel goes with it.
    delete m_web.data();
}

void AccountPanel::prepareAhead()
{
    // What the first panel's frame would load afresh: its symbols now, its fonts and their glyphs
    // after, a text a turn.
    const QFont base = QApplication::font();
    QString captions;
    QStringList symbols;
    // Only captions and icon names are read from these models, so both actions can stay empty.
    for (const AccountTileModel &model : accountTileModels(SettingsKeys::mainUser(), {}, {}, {})) {
        captions += model.name;
        if (!model.iconName.isEmpty())
            symbols << model.iconName;
    }
    const int side = AccountTile::symbolSide(base);
    for (const QString &symbol : std::as_const(symbols))
        kitIcon(symbol, Qt::white).pixmap(side, side);
    // These must match the symbol, tints and size that showUser asks for, or the work done here
    // does not serve the panel.
    for (const QColor &tint : {Color::appGreen(), Color::appGray183()})
        kitIcon(kVerifiedSymbol, tint).pixmap(kMarkSide, kMarkSide);
    // The tiles are drawn into pictures of their own (see AccountTile::paintEvent).
    primeGlyphs({{AccountTile::captionFont(base), captions, true},
                 {AccountTile::valueFontAt(base, AccountTile::fullValueSize), QStringLiteral("0123456789"), true},
                 {labelFont(base, kTitleSize, QFont::Bold), accountLocalized(QStringLiteral("个人资料"))},
                 {labelFont(base, kNameSize, QFont::Medium), accountLocalized(QStringLiteral("昵称"))}});
}

// Passing an empty function brings the real session refresh back.
void AccountPanel::setRefresherForTesting(Refresher r)
{
    refresher() = std::move(r);
}

void AccountPanel::showUser()
{
    const MainUserPtr user = SettingsKeys::mainUser();
    m_avatar->setAddress(accountAvatarAddress(user));
    const std::optional<QString> name = user ? user->velnoriaUser().UserName : std::nullopt;
    m_name->setText(name.value_or(accountLocalized(QStringLiteral("昵称"))));
    const std::optional<bool> verified = user ? user->hankoUser().verified : std::nullopt;
    m_mark->setVisible(verified.has_value());
    if (verified) {
        const QColor tint = *verified ? Color::appGreen() : Color::appGray183();
        m_mark->setPixmap(kitIcon(kVerifiedSymbol, tint).pixmap(kMarkSide, kMarkSide));
        // Records the colour beside the pixmap, from which it could not easily be read back.
        m_mark->setProperty("tint", tint);
    }
}

void AccountPanel::userChanged()
{
    const MainUserPtr user = SettingsKeys::mainUser();
    // Compared before m_shownUser is overwritten; afterwards every change would look like none.
    const bool renew = !sameUser(user, m_shownUser);
    m_shownUser = user;
    showUser();
    if (renew && !user) {
        // Signing out closes the sheet holding the panel in the same call, most often: the tiles
        // for nobody are made a turn later, and only if the panel still shows by then.
        m_tilesStale = true;
        // With the panel as context, Qt drops the queued call if the panel is destroyed first. If
        // a rebuild has happened meanwhile, the flag is down and the call does nothing; if the
        // panel is hidden, the flag stays up for showEvent.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_tilesStale && isVisible())
                    rebuildTiles();
            },
            Qt::QueuedConnection);
        return;
    }
    if (renew) {
        rebuildTiles();
        return;
    }
    // Kept tiles keep their counts and dots but show the values of now.
    const QList<AccountTileModel> models = accountTileModels(user, m_extraModels, {}, {});
    for (AccountTile *tile : std::as_const(m_tiles)) {
        for (const AccountTileModel &model : models) {
            // Tiles are matched by caption, so captions should be unique: with duplicates the last
            // model's text wins. Models with an icon are skipped because they show no value.
            if (model.name == tile->model().name && model.iconName.isEmpty())
                tile->setShownText(model.text);
        }
    }
}

void AccountPanel::rebuildTiles()
{
    m_tilesStale = false;
    // Deleting a widget also takes it out of its layout, so the grid needs no clearing of its own.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // The callbacks are handed to the tiles and check this pointer, so they never touch a panel
    // that has been destroyed.
    const QPointer<AccountPanel> self(this);
    const QList<AccountTileModel> models = accountTileModels(
        SettingsKeys::mainUser(), m_extraModels,
        [self] {
            // The link is copied whether or not the panel still exists; only remembering it needs
            // the panel.
            if (const std::optional<QString> link = copyAccountInviteLink(); link && self)
                self->m_shareLink = link;
        },
        [self] {
            if (self)
                self->openWebPage(profilePageURL());
        });
    for (const AccountTileModel &model : models)
        m_tiles << new AccountTile(model, m_grid);
    // placeTiles returns early when the column count is unchanged. Its result is at least 1, so 0
    // forces the new tiles to be placed.
    m_columns = 0;
    placeTiles();
}

void AccountPanel::placeTiles()
{
    // For a panel 660 wide this leaves 660 - 60 - 40 = 560. The floor keeps the value positive
    // when the panel is very narrow.
    const int available = qMax(width() - 2 * kGridPadding - 40, kColumnMin);
    // A row of n tiles has n - 1 gaps, so one gap is added to the width before dividing by tile
    // plus gap. The bounds hold the result between 1 and 4 columns.
    const int columns = qBound(1, (available + kColumnGap) / (AccountTile::side + kColumnGap), 4);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_gridLayout->removeWidget(m_tiles[i]);
        // Fills row by row: with 3 columns, the tile at index 4 goes to row 1, column 1.
        m_gridLayout->addWidget(m_tiles[i], i / columns, i % columns);
        // A child created after its parent is visible stays hidden until it is shown explicitly.
        m_tiles[i]->show();
    }
}

void AccountPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTiles();
    // No layout manages the web page, so it has to follow the panel's size from here.
    placeWebPage();
}

void AccountPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on the rebuild that userChanged left undone because the panel was hidden.
    if (m_tilesStale)
        rebuildTiles();
}

void AccountPanel::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_refresh->setText(refreshing ? QString() : accountLocalized(QStringLiteral("刷新")));
    // Centred again on each call, since the button may have changed size since the last one.
    m_spinner->move((m_refresh->width() - m_spinner->width()) / 2, (m_refresh->height() - m_spinner->height()) / 2);
    m_spinner->setVisible(refreshing);
}

void AccountPanel::refreshUser()
{
    // The returned task is dropped: a QCoro task starts at once and runs on to its end without its
    // handle.
    runRefresh(QPointer<AccountPanel>(this));
}

// Static, with the pointer taken by value, so the coroutine frame holds its own QPointer and no
// implicit this. The panel is used unchecked before the first co_await, where the caller
// guarantees it, and must be checked after.
QCoro::Task<> AccountPanel::runRefresh(QPointer<AccountPanel> panel)
{
    panel->setRefreshing(true);
    if (const Refresher &r = refresher()) {
        auto call = r();
        co_await call;
    } else {
        auto call = MainUserSession::refresh();
        co_await call;
    }
    if (panel)
        panel->setRefreshing(false);
}

void AccountPanel::openEditor()
{
    // One editor at a time; the QPointer clears itself when the dialog is destroyed, so it can
    // then be opened again.
    if (m_editor)
        return;
    m_editor = ProfileEditor::present(this, m_logo);
}

void AccountPanel::openWebPage(const QString &address)
{
    // Puts away an earlier page first, since m_web can track only one.
    closeWebPage();
    // The page covers the panel inside the panel's window rather than opening a window of its own:
    // no second window to make and map, and the covered panel is not painted. It sits beside the
    // panel when the panel has a parent, so it keeps the window's colours, not the panel's dark ones.
    QWidget *host = parentWidget() ? parentWidget() : this;
    const QPointer<AccountPanel> self(this);
    QWidget *page = makeAccountWebPage(QUrl(address, QUrl::StrictMode), AppEnviroment::AvaliableSchemes(),
                                       [self] {
                                           if (self)
                                               self->closeWebPage();
                                       },
                                       host);
    // Lets the close() in closeWebPage free the page as well.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setAutoFillBackground(true);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &AccountPanel::closeWebPage);
    m_web = page;
    // Placed before it is shown, so the page appears at its final position and size.
    placeWebPage();
    // Covered, the panel's controls stay out of reach of the keyboard too.
    if (host != this)
        setEnabled(false);
    page->show();
    page->raise();
    // The Escape shortcut works only with the focus inside the page, so the focus has to move
    // there.
    page->setFocus(Qt::OtherFocusReason);
}

void AccountPanel::closeWebPage()
{
    if (!m_web)
        return;
    // m_web is cleared before close(), so a nested call ends at the guard above.
    const QPointer<QWidget> page = std::exchange(m_web, nullptr);
    setEnabled(true);
    page->close();
}

void AccountPanel::placeWebPage()
{
    // A child is placed in the panel's own coordinates, a sibling in those of the shared parent.
    // For a panel of 660 by 900 at (20, 10), the child starts at (0, 0) and the sibling at (20,
    // 10).
    if (m_web)
        m_web->setGeometry(m_web->parentWidget() == this ? rect() : geometry());
}
