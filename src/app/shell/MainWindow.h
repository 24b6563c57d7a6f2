#pragma once

#include <QMainWindow>
#include <QString>

class AccountHooks;
class AirplaneLoadingLayer;
class AirplaneUploadingView;
class AppHUDGlobalKeys;
class GlobalKeys;
class IntroHintView;
class LoginSheet;
class MainWindowEvents;
class OverlayContainer;
class PageRegistry;
class QAction;
class QLabel;
class SettingsSheet;
class SidebarModel;
class ThreeColumnsSplitView;
class ThreeStore;
class UpdateAlert;

// The application's one window: the three-column split view with the five sidebar rows and the
// account section, and over it, in this order, the login sheet (while nobody is signed in), the
// first-run hint, the toast container "AppContainer", the upload layer and the loading layer; the
// settings sheet and the shared sheet host open over the window. Its menu holds About,
// "🚀检查更新…" (enabled while the updater can check) and Quit (Ctrl+Q). A sign-in moves the
// first-run hints on.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // With the process's shared store, state, registries and sheet model.
    explicit MainWindow(QWidget *parent = nullptr);
    MainWindow(ThreeStore &store, GlobalKeys &keys, PageRegistry &pages, AccountHooks &account,
               AppHUDGlobalKeys &sheets, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The text of a URL delivered to the window (its own command line or a second start): to the
    // URL handler, after the launch actions.
    void openURL(const QString &text);

    ThreeColumnsSplitView *splitView() const { return m_split; }
    SidebarModel *sidebarModel() const { return m_sidebar; }
    LoginSheet *loginSheet() const { return m_login; }
    MainWindowEvents *events() const { return m_events; }
    SettingsSheet *settingsSheet() const { return m_settings; }
    OverlayContainer *toastContainer() const { return m_toasts; }
    AirplaneUploadingView *uploadingView() const { return m_uploading; }
    AirplaneLoadingLayer *loadingView() const { return m_loading; }
    IntroHintView *introHint() const { return m_hint; }
    QAction *aboutAction() const { return m_about; }
    QAction *updateAction() const { return m_update; }
    UpdateAlert *updateAlert() const { return m_updateAlert; }
    QAction *quitAction() const { return m_quit; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    void buildMenu();
    QWidget *buildAccountSection();
    void followStoredUser();
    void fitToScreen();
    void showAbout();
    void retranslateUi();

    ThreeStore &m_store;
    GlobalKeys &m_keys;
    PageRegistry &m_pages;
    AccountHooks &m_account;
    AppHUDGlobalKeys &m_sheets;

    ThreeColumnsSplitView *m_split = nullptr;
    SidebarModel *m_sidebar = nullptr;
    LoginSheet *m_login = nullptr;
    OverlayContainer *m_toasts = nullptr;
    AirplaneUploadingView *m_uploading = nullptr;
    AirplaneLoadingLayer *m_loading = nullptr;
    IntroHintView *m_hint = nullptr;
    SettingsSheet *m_settings = nullptr;
    MainWindowEvents *m_events = nullptr;
    QLabel *m_accountHeader = nullptr;
    QMenu *m_appMenu = nullptr;
    QAction *m_about = nullptr;
    QAction *m_update = nullptr;
    UpdateAlert *m_updateAlert = nullptr;
    QAction *m_quit = nullptr;
    bool m_screenFollowed = false;
};
