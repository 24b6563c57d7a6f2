#pragma once

#include "records/APIResonse.h"
#include "records/VelnoriaUser.h"
#include "signin/MainUser.h"

#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// A link's query items in order: the name and the value, a null text for an item written
// without "=" (as QUrlQuery::queryItems() gives them).
using URLQueryItems = QList<QPair<QString, QString>>;

// What the URL handler does to the rest of the app, one call per effect, so that a suite can put
// fakes in their place; AppAccountServices are the app's own. GUI thread.
class AccountServices
{
public:
    virtual ~AccountServices() = default;

    // A toast of 2.5 s in the current container: no subtitle, no picture, not loading.
    virtual void showToast(const QString &title) = 0;

    // The bearer token, kept in the keychain; never logged.
    virtual std::optional<QString> token() const = 0;
    virtual void storeToken(const QString &token) = 0;
    // The sign-in cookie "hanko" from the stored token, for the login host.
    virtual void setHankoCookie() = 0;

    // "/createUser" with invites 0 and tokens 0; nothing when the request failed, which the
    // service client has already shown.
    virtual QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> createUser(QString email,
                                                                           std::optional<QString> inviter) = 0;
    // Stores the signed-in user (announcing it), and refreshes it from the service.
    virtual void saveUser(const MainUserPtr &user) = 0;
    virtual QCoro::Task<> refreshUser() = 0;
    // Forgets the token, "hanko" and the captured cookies, then stores no user.
    virtual void signOut() = 0;

    // The shared sheet with the login page, the profile page.
    virtual void showLogin(bool show) = 0;
    virtual void showProfile(bool show) = 0;

    // "go_to_tasks" with the task's id; "go_to_emoji_tasks" with the link's items, or no object.
    virtual void postGoToTasks(const QString &id) = 0;
    virtual void postGoToEmojiTasks(const std::optional<URLQueryItems> &items) = 0;

    // Asks the person whether to sign in as `email`; `answer` is called once, later.
    virtual void confirmSignIn(const QString &email, std::function<void(bool accepted)> answer) = 0;
};

// The app's own: the keychain, the cookie store, the request executor, the stored user, the
// shared sheet, the app's notifications and a dialog over the window.
class AppAccountServices : public AccountServices
{
public:
    static constexpr double toastSeconds = 2.5;

    void showToast(const QString &title) override;
    std::optional<QString> token() const override;
    void storeToken(const QString &token) override;
    void setHankoCookie() override;
    QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> createUser(QString email,
                                                                   std::optional<QString> inviter) override;
    void saveUser(const MainUserPtr &user) override;
    QCoro::Task<> refreshUser() override;
    void signOut() override;
    void showLogin(bool show) override;
    void showProfile(bool show) override;
    void postGoToTasks(const QString &id) override;
    void postGoToEmojiTasks(const std::optional<URLQueryItems> &items) override;
    void confirmSignIn(const QString &email, std::function<void(bool accepted)> answer) override;
};
