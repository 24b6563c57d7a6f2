/*
 * Keeps the stored user, the sign-in cookie and the extra settings in step with the service.
 * refresh() is a coroutine that sets the cookie, fetches the user record, hands it to
 * mergeServiceUser() and then fetches the settings. Because the stored user can change while a
 * call is out, its ID is noted at the start and compared again once the user reply is in. If
 * signOut() runs during that first call, the refresh finds no stored user and stops there.
 */
#include "VelnoriaAPI/MainUserSession.h"

#include "AppBasic/Dispatch.h"
#include "NetworkKit/AppCookieStore.h"
#include "NetworkKit/NetworkCookies.h"
#include "VelnoriaAPI/NetworkAPIInteractor.h"
#include "signin/Config.h"
#include "signin/SettingsKeys.h"

#include <QDateTime>
#include <QNetworkCookie>

QCoro::Task<> MainUserSession::refresh()
{
    Q_ASSERT(isMainThread());
    // Comes before the check of the stored user, so the cookie is renewed even when the refresh
    // ends just below.
    setHankoCookie();
    const MainUserPtr stored = SettingsKeys::mainUser();
    if (!stored || !stored->isLoggedIn())
        co_return;
    const std::optional<QString> startedWith = stored->userID();

    auto fetchingUser = NetworkAPIInteractor::shared().getUserInfo();
    const std::optional<VelnoriaUser> user = co_await fetchingUser;
    if (user)
        mergeServiceUser(user, startedWith);
    // Signed out (or someone else) meanwhile: the rest is not this session's to ask for.
    const MainUserPtr now = SettingsKeys::mainUser();
    // Reached also when the user call gave nothing, so a failed "/user" does not keep the settings
    // from being fetched.
    if (!now || now->userID() != startedWith)
        co_return;

    auto fetchingSettings = NetworkAPIInteractor::shared().extraSettings();
    const std::optional<VelnoriaExtraSetting> settings = co_await fetchingSettings;
    if (settings)
        SettingsKeys::setExtraSetting(*settings);
}

void MainUserSession::mergeServiceUser(const std::optional<VelnoriaUser> &user,
                                       const std::optional<QString> &expectedUserID)
{
    if (!user || !user->UserID || user->UserID->isEmpty())
        return;
    // Read again: the user may have signed out or changed while the call was out.
    const MainUserPtr stored = SettingsKeys::mainUser();
    if (!stored || !stored->isLoggedIn() || stored->userID() != expectedUserID)
        return;
    stored->setVelnoriaUser(*user);
    MainUser::save(stored);
}

void MainUserSession::setHankoCookie()
{
    const std::optional<QString> token = MainUser::token();
    const QString host = Config::cookieHost();
    if (!token || token->isEmpty() || host.isEmpty())
        return;
    QNetworkCookie cookie(QByteArrayLiteral("hanko"), token->toUtf8());
    cookie.setDomain(host);
    cookie.setPath(QStringLiteral("/"));
    // addMonths() falls back to the last day of a shorter month: 31 January gives 28 or 29
    // February.
    cookie.setExpirationDate(QDateTime::currentDateTime().addMonths(1));
    AppCookieStore::shared().insertCookie(cookie);
}

void MainUserSession::signOut()
{
    Q_ASSERT(isMainThread());
    MainUser::setToken(std::nullopt);
    AppCookieStore::shared().deleteCookies(QByteArrayLiteral("hanko"));
    NetworkCookies::shared().clearCookies(); // the captured cookies, and the rest of the app's store
    // Saved last, so that code reacting to the sign-out finds the token and the cookies already
    // gone.
    MainUser::save(MainUserPtr());
}
