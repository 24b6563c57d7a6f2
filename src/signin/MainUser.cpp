/*
 * Models the signed-in user as a pair of records plus a flag, and converts that to and from one
 * JSON text. Loading and saving go through SettingsKeys, while the bearer token is kept apart in
 * TokenStore and never enters the JSON. save() writes first and announces afterwards, so an
 * observer that calls stored() already finds the new state.
 */
#include "signin/MainUser.h"

#include "AppBasic/AppNotifications.h"
#include "AppBasic/Dispatch.h"
#include "AppBasic/KitToast.h"
#include "json/Encoder.h"
#include "signin/SettingsKeys.h"
#include "signin/TokenStore.h"

namespace {

constexpr const char *kVelnoriaUser = "velnoriaUser";
constexpr const char *kHankoUser = "hankoUser";
constexpr const char *kConflictFlag = "hasAlreadyMoveToEXTRA_V3_conflict";

} // namespace

MainUser::MainUser(VelnoriaUser velnoriaUser, HankoCreateUserResponse hankoUser, QObject *parent)
    : QObject(parent), m_velnoriaUser(std::move(velnoriaUser)), m_hankoUser(std::move(hankoUser))
{
}

MainUserPtr MainUser::create(VelnoriaUser velnoriaUser, HankoCreateUserResponse hankoUser)
{
    return MainUserPtr(new MainUser(std::move(velnoriaUser), std::move(hankoUser)));
}

// Changes this object only, and signals even when the new record equals the old one; save() is
// what makes the change last.
void MainUser::setVelnoriaUser(const VelnoriaUser &user)
{
    m_velnoriaUser = user;
    Q_EMIT velnoriaUserChanged();
}

void MainUser::setHankoUser(const HankoCreateUserResponse &user)
{
    m_hankoUser = user;
    Q_EMIT hankoUserChanged();
}

std::optional<QString> MainUser::userID() const
{
    return m_velnoriaUser.UserID ? m_velnoriaUser.UserID : m_hankoUser.userID;
}

QByteArray MainUser::toJSONText() const
{
    superjson::Json json = superjson::Json::object();
    json[kVelnoriaUser] = m_velnoriaUser.toStored();
    json[kHankoUser] = m_hankoUser.toStored();
    json[kConflictFlag] = m_hasAlreadyMoveToEXTRA_V3_conflict;
    return superjson::toJSONText(json);
}

MainUserPtr MainUser::fromJSONText(QByteArrayView text)
{
    superjson::Json json;
    // The view carries an explicit length, so the bytes need no terminating null. A valid JSON
    // array or number is refused as well, since the lookups below need an object.
    if (!superjson::parseJSON(std::string_view(text.data(), std::size_t(text.size())), json) || !json.is_object())
        return {};
    const auto velnoria = json.find(kVelnoriaUser);
    const auto hanko = json.find(kHankoUser);
    const auto flag = json.find(kConflictFlag);
    // The flag must be a real Boolean; 0 or "false" makes the whole text undecodable.
    if (velnoria == json.end() || hanko == json.end() || flag == json.end() || !flag->is_boolean())
        return {};
    std::optional<VelnoriaUser> velnoriaUser = VelnoriaUser::fromStored(*velnoria);
    std::optional<HankoCreateUserResponse> hankoUser = HankoCreateUserResponse::fromStored(*hanko);
    // Both records have to decode before an object is made, so a half-filled user is never
    // returned.
    if (!velnoriaUser || !hankoUser)
        return {};
    MainUserPtr user = create(std::move(*velnoriaUser), std::move(*hankoUser));
    user->m_hasAlreadyMoveToEXTRA_V3_conflict = flag->get<bool>();
    return user;
}

MainUserPtr MainUser::stored()
{
    return SettingsKeys::mainUser();
}

void MainUser::save(const MainUserPtr &user)
{
    Q_ASSERT(isMainThread());
    SettingsKeys::setMainUser(user);
    // Observers receive the caller's own object, not a copy; for null they get an invalid
    // QVariant.
    Q_EMIT AppNotifications::shared().MainUserDidRefreshedNotification(user ? QVariant::fromValue(user) : QVariant());
    // A user whose two ids are both absent has been stored by now, yet still counts as a sign-out.
    if (!user || !user->isLoggedIn())
        delay(0.5, [] { showKitToast(QStringLiteral("😊 退出成功")); });
}

std::optional<QString> MainUser::token()
{
    return TokenStore::shared().token();
}

void MainUser::setToken(const std::optional<QString> &token)
{
    TokenStore::shared().setToken(token);
}

// Inherits the field choice of VelnoriaUser's comparison, so two users that differ only in UserID
// or Email are equal.
bool operator==(const MainUser &a, const MainUser &b)
{
    return a.velnoriaUser() == b.velnoriaUser();
}

// Hashes just the record that operator== compares, which keeps equal users in the same bucket.
size_t qHash(const MainUser &user, size_t seed)
{
    return qHash(user.velnoriaUser(), seed);
}
