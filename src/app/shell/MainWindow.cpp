/*
 * Assembles the application's window and keeps it in step with the stored user, the screen and the
 * language. The constructor builds the split view first, because the overlays are laid over its
 * host and the later steps reach into it. Page counts flow from the registry into the sidebar
 * model, while the pages themselves are made by the registry when a column asks for one. Showing
 * the window the first time starts the launch work in MainWindowEvents, which also receives the
 * URLs.
 */
#include "app/shell/MainWindow.h"

#include "app/shell/AccountHooks.h"
#include "app/shell/AirplaneLoadingLayer.h"
#include "app/shell/AirplaneUploadingView.h"
#include "app/shell/AppLogo.h"
#include "app/shell/AppPageManager.h"
#include "app/shell/CheckForUpdatesViewModel.h"
#include "app/shell/GlobalKeys.h"
#include "app/shell/IntroHintView.h"
#include "app/shell/IntroStep.h"
#include "app/shell/LoginSheet.h"
#include "app/shell/MainWindowEvents.h"
#include "app/shell/PageRegistry.h"
#include "app/shell/SettingsSheet.h"
#include "app/shell/SidebarItemView.h"
#include "app/shell/ThreeColumnsSplitView.h"
#include "app/shell/ThreeStore.h"
#include "app/shell/UpdateAlert.h"
#include "app/shell/WindowGeometry.h"
#include "AppBasic/AfterFirstPaint.h"
#include "UIKit/LanguageManagerView.h"
#include "language/LanguageSettings.h"
#include "language/Localized.h"
#include "overlay/HUDContainerConfiguration.h"
#include "overlay/OverlayContainer.h"
#include "overlay/SheetHost.h"
#include "platform/Prefault.h"
#include "platform/Updater.h"
#include "signin/SettingsKeys.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The sidebar's rows, in order, with their symbols. The detail pages have none.
const QList<SidebarModel::Row> &sidebarPages()
{
    // Both the sidebar model and the loop that fills its first counts read this list, so a row
    // added here gets its count as well.
    static const QList<SidebarModel::Row> rows{
        {AppPage(AppPage::Kind::createNew), QStringLiteral("sparkles.rectangle.stack.fill")},
        {AppPage(AppPage::Kind::tasklist), QStringLiteral("tray.2.fill")},
        {AppPage(AppPage::Kind::createEmoji), QStringLiteral("sparkles")},
        {AppPage(AppPage::Kind::emojilist), QStringLiteral("bubbles.and.sparkles.fill")},
        {AppPage(AppPage::Kind::publicemoji), QStringLiteral("hands.sparkles.fill")},
    };
    return rows;
}

} // namespace

// Even with other objects passed to the second constructor, the updater and the stored user are
// still reached through their own process-wide access.
MainWindow::MainWindow(QWidget *parent)
    : MainWindow(AppPageManager::shared().threeStore(), GlobalKeys::shared(), PageRegistry::shared(),
                 AccountHooks::shared(), AppHUDGlobalKeys::shared(), parent)
{
}

// The five objects are kept as references, so they must outlive the window.
MainWindow::MainWindow(ThreeStore &store, GlobalKeys &keys, PageRegistry &pages, AccountHooks &account,
                       AppHUDGlobalKeys &sheets, QWidget *parent)
    : QMainWindow(parent), m_store(store), m_keys(keys), m_pages(pages), m_account(account), m_sheets(sheets)
{
    setObjectName(QStringLiteral("MainWindow"));
    // Rendering the logo at each of the desktop's icon sizes takes milliseconds, and the first
    // frame does not show it: it is drawn off the GUI thread once the frame is out.
    afterFirstPaint(this, [this] { renderWindowLogo(this, [this](const QIcon &icon) { setWindowIcon(icon); }); });
    // The root puts the app's style and palette in place before it asks for its content, so each
    // widget is polished once, in its final style, rather than again when the style changes.
    auto *root = new LanguageManagerView([this] { return buildContent(); }, this);
    setCentralWidget(root);
    // From here on m_split, m_sidebar and m_accountHeader must exist: followStoredUser() and
    // retranslateUi() use them without a null check.
    QWidget *host = root->content();
    m_login = new LoginSheet(host, [this](QWidget *parent) { return m_account.createLoginPage(parent); });
    m_toasts = installAppContainer(host);
    m_hint = new IntroHintView(host);
    m_uploading = new AirplaneUploadingView(host, keys, pages.uploadPanelBuilder());
    m_loading = new AirplaneLoadingLayer(host, keys);
    m_settings = new SettingsSheet(this, keys);
    sheetHost(this, sheets);
    m_events = new MainWindowEvents(this, store, pages, account, sheets);
    connect(m_events, &MainWindowEvents::signedInUserChanged, this, [] { advanceIntroStep(); });

    // The menu must be there before retranslateUi() can run, since its titles are created empty
    // and filled in there.
    buildMenu();
    SettingsKeys::observe(SettingsKeys::Key::mainUser, this, [this] { followStoredUser(); });
    // The observer above serves later changes; this call puts the sheet and the split view in the
    // right state for the user stored now.
    followStoredUser();
    fitToScreen();
    retranslateOnLanguageChange(this, [this] { retranslateUi(); });
}

MainWindow::~MainWindow() = default;

// The window's layers under the overlays: the split view with its sidebar and account section.
QWidget *MainWindow::buildContent()
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("windowLayers"));
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);

    m_split = new ThreeColumnsSplitView(ThreeColumnsSplitView::Column::three, m_store, m_keys, host);
    m_sidebar = new SidebarModel(sidebarPages(), this);
    // Counts the registry already holds are fetched once here; the connection below brings the
    // changes after that. Both leave out createEmoji.
    for (const SidebarModel::Row &row : sidebarPages()) {
        if (row.page.kind() != AppPage::Kind::createEmoji)
            m_sidebar->setCount(row.page.kind(), m_pages.count(row.page.kind()));
    }
    connect(&m_pages, &PageRegistry::countChanged, this, [this](AppPage::Kind kind, int count) {
        if (kind != AppPage::Kind::createEmoji) // its badge is always 0
            m_sidebar->setCount(kind, count);
    });
    m_split->setSidebarModel(m_sidebar);
    m_split->setSidebarFooter(buildAccountSection());
    // One builder serves the centre and the detail column: the page's kind, not the column,
    // decides what the registry makes.
    const auto build = [this](const AppPage &page, QWidget *parent) { return m_pages.createPage(page, parent); };
    m_split->setCenterContent(build);
    m_split->setDetailContent(build);
    layout->addWidget(m_split);
    return host;
}

void MainWindow::openURL(const QString &text)
{
    m_events->openURL(text);
}

void MainWindow::setVisible(bool visible)
{
    // Made first of all, the window's backing store is mapped in while showing lays the window out
    // and polishes it, not in its first frame.
    if (visible && !testAttribute(Qt::WA_WState_Created)) {
        // The native window has to exist before its backing store can be touched, and both must
        // come before the base class shows anything. Later showings find the window created and
        // skip this.
        create();
        prefaultBackingStore(this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The native handle is needed for the screen's signal, and the flag keeps repeated showings
    // from connecting twice. The widget already counts as visible here, so fitToScreen() limits
    // the current size instead of going back to the initial one.
    if (!m_screenFollowed && windowHandle()) {
        m_screenFollowed = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { fitToScreen(); });
        fitToScreen();
    }
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored, and are no launch.
    if (!event->spontaneous())
        m_events->windowShown();
}

void MainWindow::buildMenu()
{
    m_appMenu = menuBar()->addMenu(QString());
    m_about = m_appMenu->addAction(QString(), this, &MainWindow::showAbout);
    // The action has no text yet and its later text is translated, so the role is given outright
    // instead of leaving Qt to guess it from the text on macOS.
    m_about->setMenuRole(QAction::AboutRole);
    Updater &updater = Updater::shared();
    m_update = new CheckForUpdatesView(*new CheckForUpdatesViewModel(updater, this), updater, this);
    m_appMenu->addAction(m_update);
    m_updateAlert = new UpdateAlert(this, updater);
    m_appMenu->addSeparator();
    m_quit = m_appMenu->addAction(QString(), qApp, &QApplication::quit);
    m_quit->setMenuRole(QAction::QuitRole);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Also while a sheet is up over the window.
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
}

QWidget *MainWindow::buildAccountSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(4, 12, 4, 0);
    m_accountHeader = new QLabel(section);
    // A palette role rather than a fixed colour, so the header follows a change of palette.
    m_accountHeader->setForegroundRole(QPalette::PlaceholderText);
    QFont font = m_accountHeader->font();
    font.setWeight(QFont::DemiBold);
    m_accountHeader->setFont(font);
    column->addWidget(m_accountHeader);
    column->addWidget(m_account.createBanner(section));
    return section;
}

void MainWindow::followStoredUser()
{
    // Runs at start and at each change of the stored user, and sets both states from scratch, so
    // repeated calls do no harm.
    const bool signedOut = !SettingsKeys::mainUser();
    m_login->setPresented(signedOut);
    // Nothing behind the sheet takes keys or clicks while it is up.
    m_split->setEnabled(!signedOut);
}

void MainWindow::fitToScreen()
{
    // Before the native window exists there is no screen of its own to ask, and the primary one
    // stands in.
    const QScreen *screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QSize minimum = WindowGeometry::minimumSize(screen);
    setMinimumSize(minimum);
    // Not yet shown, the window takes its initial size; once visible, it keeps the user's size as
    // far as the screen allows.
    if (!isVisible()) {
        resize(WindowGeometry::initialSize(screen));
    } else if (screen) {
        // The minimum is applied last and wins over the screen. With 1440x860 available and a
        // minimum of 900x600, a window of 1600x500 becomes 1440x500 and then 1440x600.
        resize(size().boundedTo(screen->availableGeometry().size()).expandedTo(minimum));
    }
}

void MainWindow::showAbout()
{
    // The three texts go into one arg() call, which replaces all the places in a single pass: a
    // "%1" inside a translated text is not filled in again.
    QMessageBox::about(this, localized(QStringLiteral("menu_about")),
                       QStringLiteral("<b>%1</b> %2<p>%3</p>")
                           .arg(localized(QStringLiteral("app_name")), QApplication::applicationVersion(),
                                localized(QStringLiteral("about_text"))));
}

void MainWindow::retranslateUi()
{
    // Texts set once at construction would keep the old language, so a new label or action of this
    // window needs a line here.
    setWindowTitle(localized(QStringLiteral("app_name")));
    m_appMenu->setTitle(localized(QStringLiteral("app_name")));
    m_about->setText(localized(QStringLiteral("menu_about")));
    m_quit->setText(localized(QStringLiteral("menu_quit")));
    m_accountHeader->setText(localized(QStringLiteral("用户信息")));
    m_sidebar->retranslate();
}
