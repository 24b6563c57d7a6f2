/*
 * Turns each service call into a Network value made of a label and a factory for the matching
 * endpoint. The functions pass their arguments to make(), which keeps copies of them in a lambda;
 * no endpoint is built until Network::api() runs that lambda. The label repeats the function's own
 * name, even where the endpoint class is called something else, as with faceSwapTasks and
 * NetworkAPITasks. Arguments are handed over in the order the endpoint's constructor takes them,
 * which in createEvent and addTask is not the order of the function itself.
 */
#include "VelnoriaAPI/Network.h"

#include "VelnoriaAPI/AvatarBodyAPI.h"
#include "VelnoriaAPI/Emoji.h"
#include "VelnoriaAPI/JINCatgoryAPI.h"
#include "VelnoriaAPI/NetworkAPIGetUserVelnoria.h"
#include "VelnoriaAPI/SwapFace.h"

namespace {

// The caller names Endpoint and the compiler deduces Args by value, so the returned factory owns
// its copies and can outlive the function that made it.
template<class Endpoint, class... Args>
std::function<std::unique_ptr<NetworkAPI>()> make(Args... args)
{
    // The lambda is not mutable, so its captures are const and are copied into the endpoint, not
    // moved out. A second run therefore builds an endpoint with the same arguments as the first.
    return [=] { return std::make_unique<Endpoint>(args...); };
}

} // namespace

Network Network::getUserInfo()
{
    // The braces call the private Network constructor, which a static member may reach; this form
    // compiles only while that constructor is not explicit.
    return {QStringLiteral("getUserInfo"), make<NetworkAPIGetUser>()};
}

Network Network::extraSettings()
{
    return {QStringLiteral("extraSettings"), make<NetworkAPIGetExtraSettings>()};
}

Network Network::createUser(QString email, std::optional<qint64> invites, std::optional<qint64> tokens,
                            std::optional<QString> inviter)
{
    // inviter ends up as the endpoint's invite_id. invites and tokens share one type, so only
    // their position keeps them apart.
    return {QStringLiteral("createUser"), make<NetworkAPICreateUser>(email, invites, tokens, inviter)};
}

Network Network::createInvite(QString inviter_id)
{
    return {QStringLiteral("createInvite"), make<NetworkAPICreateInvites>(inviter_id)};
}

Network Network::createEvent(QString event, std::optional<qint64> tks)
{
    // The order turns round here, since the endpoint takes tks first: createEvent("open", 3)
    // builds NetworkAPICreateEvent(3, "open").
    return {QStringLiteral("createEvent"), make<NetworkAPICreateEvent>(tks, event)};
}

Network Network::uploadAvatar(QString userId, QByteArray avatar)
{
    // QByteArray is implicitly shared, so the copies made on the way into the lambda and the
    // endpoint do not duplicate the picture's bytes.
    return {QStringLiteral("uploadAvatar"), make<NetworkAPIUploadAvatar>(userId, avatar)};
}

Network Network::updataUserWithAvatarAndName(std::optional<QString> avatar, QString uName)
{
    return {QStringLiteral("updataUserWithAvatarAndName"), make<NetworkAPIUpdateUserWithAvatarAndName>(avatar, uName)};
}

Network Network::createEmoji(QString prompt)
{
    return {QStringLiteral("createEmoji"), make<NetworkAPICreateEmoji>(prompt)};
}

Network Network::deleteEmoji(QString id)
{
    return {QStringLiteral("deleteEmoji"), make<NetworkAPIDeleteEmoji>(id)};
}

Network Network::emojiList(std::optional<qint64> offset, std::optional<qint64> limit)
{
    return {QStringLiteral("emojiList"), make<NetworkAPIEmojiList>(offset, limit)};
}

Network Network::publicEmojiList(std::optional<qint64> offset, std::optional<qint64> limit)
{
    return {QStringLiteral("publicEmojiList"), make<NetworkAPIPublicEmojiList>(offset, limit)};
}

Network Network::emojiInfo(QString taskID)
{
    return {QStringLiteral("emojiInfo"), make<NetworkAPIEmojiTaskInfo>(taskID)};
}

Network Network::addTask(QString sourceURL, QString targetURL)
{
    // The target is passed first although the source comes first in this function. Both are
    // QString, so the compiler would not notice a swap.
    return {QStringLiteral("addTask"), make<NetworkAPIAddTask>(targetURL, sourceURL)};
}

Network Network::faceSwapTasks(std::optional<qint64> offset, std::optional<qint64> limit)
{
    return {QStringLiteral("faceSwapTasks"), make<NetworkAPITasks>(offset, limit)};
}

Network Network::getTaskInfo(QString taskID)
{
    return {QStringLiteral("getTaskInfo"), make<NetworkAPITaskInfo>(taskID)};
}

Network Network::uploadAvatarBody(QString url, NetworkAPIUploadAvatarBodyType type)
{
    return {QStringLiteral("uploadAvatarBody"), make<NetworkAPIUploadAvatarBody>(url, type)};
}

Network Network::avatarBodylist(std::optional<qint64> offset, std::optional<qint64> limit,
                                NetworkAPIUploadAvatarBodyType type)
{
    return {QStringLiteral("avatarBodylist"), make<NetworkAPIAvatarBodylist>(offset, limit, type)};
}

Network Network::deleteAvatarBody(QString avatarID, NetworkAPIUploadAvatarBodyType type)
{
    return {QStringLiteral("deleteAvatarBody"), make<NetworkAPIDeleteAvatarBody>(avatarID, type)};
}

Network Network::uploadNewJIN(QString jin_cat_name, QString imageUrl)
{
    return {QStringLiteral("uploadNewJIN"), make<NetworkAPIUploadNewJIN>(jin_cat_name, imageUrl)};
}

Network Network::getJINListByCategory(std::optional<qint64> offset, std::optional<qint64> limit, QString jin_cat_name)
{
    return {QStringLiteral("getJINListByCategory"), make<NetworkAPIGetJINListByCategory>(offset, limit, jin_cat_name)};
}

Network Network::uploadNewCategory(QString jin_cat_name)
{
    return {QStringLiteral("uploadNewCategory"), make<NetworkAPIUploadNewCategory>(jin_cat_name)};
}

Network Network::getAllCategories()
{
    return {QStringLiteral("getAllCategories"), make<NetworkAPIGetAllCategories>()};
}

Network Network::deleteJIN(std::optional<QString> id, std::optional<QString> url)
{
    // Position decides which field is filled: deleteJIN(std::nullopt, address) sets url and leaves
    // id empty.
    return {QStringLiteral("deleteJIN"), make<NetworkAPIDeleteJIN>(id, url)};
}

Network Network::deleteJINCategory(std::optional<QString> id, std::optional<QString> name)
{
    return {QStringLiteral("deleteJINCategory"), make<NetworkAPIDeleteJINCategory>(id, name)};
}
