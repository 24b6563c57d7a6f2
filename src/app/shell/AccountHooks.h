#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The account module's parts of the window, installed by main(). Until it installs them, the
// window uses its own: the login page of Config::loginURL() on the login sheet, presenting that
// page through the sheet host for showLogin, a URL handler that logs only the URL's scheme and host
// (its query can hold a token), and a plain banner of the stored user. GUI thread only.
//
// A URL reaches the handler as the text it came as: QUrl lowers a scheme's letters, and the
// handler compares the scheme as written.
class AccountHooks : public QObject
{
    Q_OBJECT
public:
    static AccountHooks &shared();
    explicit AccountHooks(QObject *parent = nullptr);

    // The page of the sheet that covers the window while nobody is signed in.
    using LoginPageBuilder = std::function<QWidget *(QWidget *parent)>;
    void setLoginPageBuilder(LoginPageBuilder builder);
    QWidget *createLoginPage(QWidget *parent) const;

    // Presents (true) or closes (false) the login page through the shared sheet host.
    using ShowLogin = std::function<void(bool show)>;
    void setShowLogin(ShowLogin action);
    void showLogin(bool show) const;

    // Handles the text of a URL delivered to the window, with the schemes it may act on; true
    // when handled.
    using URLHandler = std::function<bool(const QString &text, const QStringList &schemes)>;
    void setURLHandler(URLHandler handler);
    bool handleURL(const QString &text, const QStringList &schemes) const;
    // The schemes the window's URLs are handled with: the app's own, then "https".
    void setAcceptedSchemes(QStringList schemes);
    QStringList acceptedSchemes() const;

    // The account banner at the foot of the sidebar, bound to the stored user.
    using BannerBuilder = std::function<QWidget *(QWidget *parent)>;
    void setBannerBuilder(BannerBuilder builder);
    QWidget *createBanner(QWidget *parent) const;

private:
    LoginPageBuilder m_loginPage;
    ShowLogin m_showLogin;
    URLHandler m_urlHandler;
    QStringList m_acceptedSchemes;
    BannerBuilder m_banner;
};
