/*
 * Connects the URL handler's effects to the app's real services. Each method passes its call to
 * one shared service or free function and the object holds no state, so the order of calls and the
 * decisions stay with the caller. The asynchronous methods hand back the service's task as it is,
 * without a coroutine of their own.
 */
#include "AppAccountLogin/AccountServices.h"

#include "AppAccountLogin/LoginSheets.h"
#include "AppAccountLogin/SignInConfirmationDialog.h"
#include "AppBasic/AppNotifications.h"
#include "VelnoriaAPI/MainUserSession.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "overlay/ContainerManager.h"

#include <QImage>
#include <QVariant>

void AppAccountServices::showToast(const QString &title)
{
    ContainerManager::showHUD(title, std::nullopt, QImage(), false, toastSeconds);
}

std::optional<QString> AppAccountServices::token() const
{
    return MainUser::token();
}

void AppAccountServices::storeToken(const QString &token)
{
    MainUser::setToken(token);
}

void AppAccountServices::setHankoCookie()
{
    MainUserSession::setHankoCookie();
}

QCoro::Task<std::optional<APIResonse<VelnoriaUser>>> AppAccountServices::createUser(QString email,
                                                                                   std::optional<QString> inviter)
{
    return NetworkAPIInteractor::shared().createUser(std::move(email), 0, 0, std::move(inviter));
}

void AppAccountServices::saveUser(const MainUserPtr &user)
{
    MainUser::save(user);
}

QCoro::Task<> AppAccountServices::refreshUser()
{
    return MainUserSession::refresh();
}

void AppAccountServices::signOut()
{
    MainUserSession::signOut();
}

// The leading :: in the body selects the free function; without it the method would call itself
// without end. The same holds for showProfile.
void AppAccountServices::showLogin(bool show)
{
    ::showLogin(show);
}

void AppAccountServices::showProfile(bool show)
{
    ::showProfile(show);
}

void AppAccountServices::postGoToTasks(const QString &id)
{
    Q_EMIT AppNotifications::shared().go_to_tasks(QVariant(id));
}

void AppAccountServices::postGoToEmojiTasks(const std::optional<URLQueryItems> &items)
{
    // An empty list of items is still sent as a list; only absent items give the invalid QVariant
    // that stands for no object.
    Q_EMIT AppNotifications::shared().go_to_emoji_tasks(items ? QVariant::fromValue(*items) : QVariant());
}

void AppAccountServices::confirmSignIn(const QString &email, std::function<void(bool accepted)> answer)
{
    SignInConfirmationDialog::ask(email, std::move(answer));
}
