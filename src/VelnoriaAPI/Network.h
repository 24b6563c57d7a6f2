/*
 * Describes a service call as a value that can be handed around before anything is sent. Callers
 * start from one of the static functions, which pair a name with a factory holding the arguments.
 * The code that sends the call asks api() for an endpoint and owns it through the unique_ptr, so
 * two reads give two independent objects.
 */
#pragma once

#include "NetworkKit/NetworkAPI.h"
#include "records/NetworkAPIUploadAvatarBodyType.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Every call the app makes to the service, one case per call with its arguments. A value is
// immutable and cheap to copy; api() builds a new endpoint object for it on every read.
class Network
{
public:
    static Network getUserInfo();
    static Network extraSettings();
    // With the defaults, createUser(email) is enough; the other three values then reach the
    // endpoint as std::nullopt.
    static Network createUser(QString email, std::optional<qint64> invites = std::nullopt,
                              std::optional<qint64> tokens = std::nullopt, std::optional<QString> inviter = std::nullopt);
    static Network createInvite(QString inviter_id);
    // event stands before tks because only trailing parameters can have defaults; the endpoint's
    // own constructor takes them the other way round.
    static Network createEvent(QString event, std::optional<qint64> tks = std::nullopt);
    static Network uploadAvatar(QString userId, QByteArray avatar);
    static Network updataUserWithAvatarAndName(std::optional<QString> avatar, QString uName);
    static Network createEmoji(QString prompt);
    static Network deleteEmoji(QString id);
    static Network emojiList(std::optional<qint64> offset, std::optional<qint64> limit);
    static Network publicEmojiList(std::optional<qint64> offset, std::optional<qint64> limit);
    static Network emojiInfo(QString taskID);
    // Source first, then target. NetworkAPIInteractor::addTask declares target first, so check the
    // order whenever arguments pass between the two.
    static Network addTask(QString sourceURL, QString targetURL);
    static Network faceSwapTasks(std::optional<qint64> offset, std::optional<qint64> limit);
    static Network getTaskInfo(QString taskID);
    static Network uploadAvatarBody(QString url, NetworkAPIUploadAvatarBodyType type);
    static Network avatarBodylist(std::optional<qint64> offset, std::optional<qint64> limit,
                                  NetworkAPIUploadAvatarBodyType type);
    static Network deleteAvatarBody(QString avatarID, NetworkAPIUploadAvatarBodyType type);
    static Network uploadNewJIN(QString jin_cat_name, QString imageUrl);
    static Network getJINListByCategory(std::optional<qint64> offset, std::optional<qint64> limit, QString jin_cat_name);
    static Network uploadNewCategory(QString jin_cat_name);
    static Network getAllCategories();
    static Network deleteJIN(std::optional<QString> id, std::optional<QString> url);
    static Network deleteJINCategory(std::optional<QString> id, std::optional<QString> name);

    // A new endpoint object for this call.
    std::unique_ptr<NetworkAPI> api() const { return m_make(); }
    // The case's name, e.g. "getUserInfo".
    QString name() const { return m_name; }

private:
    using Factory = std::function<std::unique_ptr<NetworkAPI>()>;
    Network(QString name, Factory make) : m_name(std::move(name)), m_make(std::move(make)) {}

    QString m_name;
    // Filled by each of the static functions. Calling an empty std::function throws
    // std::bad_function_call, so a new case must supply a factory too.
    Factory m_make;
};
