#pragma once

#include "HttpTypes.h"
#include "RequestFields.h"
#include "ServiceOptions.h"
#include "ServiceState.h"

#include <QHash>

#include <optional>

// The task service's calls: paths, methods, fields, bearer checks and replies.
class ServiceApi {
public:
    ServiceApi(ServiceState* state, const ServiceOptions* options, const FaultSwitches* faults);

    // The reply to an API call; nothing when the path is not one of the service's calls.
    std::optional<HttpReply> handle(const HttpExchange& exchange);
    bool isApiPath(const QString& path) const { return m_routes.contains(path); }
    // Largest body a call takes: pictures are larger than JSON.
    qint64 bodyLimit(const QString& path) const;

private:
    struct Call {
        const HttpExchange& exchange;
        RequestFields fields;
        QString userId;
        ServiceUser* user; // null only for /createUser
    };
    using Handler = HttpReply (ServiceApi::*)(Call&);
    struct Route {
        QByteArray method;
        Handler handler;
        bool needsServiceUser = true;
    };

    HttpReply getUser(Call& call);
    HttpReply extraSettings(Call& call);
    HttpReply createUser(Call& call);
    HttpReply createInvite(Call& call);
    HttpReply createEvent(Call& call);
    HttpReply uploadAvatar(Call& call);
    HttpReply updateUserInfo(Call& call);
    HttpReply createEmoji(Call& call);
    HttpReply deleteEmoji(Call& call);
    HttpReply emojiList(Call& call);
    HttpReply publicEmojis(Call& call);
    HttpReply emojiInfo(Call& call);
    HttpReply addTask(Call& call);
    HttpReply tasks(Call& call);
    HttpReply taskInfo(Call& call);
    HttpReply uploadAvatarBody(Call& call);
    HttpReply avatarBodyList(Call& call);
    HttpReply deleteAvatarBody(Call& call);
    HttpReply uploadNewTemplate(Call& call);
    HttpReply templatesByCategory(Call& call);
    HttpReply uploadNewCategory(Call& call);
    HttpReply deleteTemplate(Call& call);
    HttpReply deleteCategory(Call& call);
    HttpReply allCategories(Call& call);

    HttpReply withSessionCookies(HttpReply reply) const;
    HttpReply authFailure(ServiceState::TokenStatus status) const;

    ServiceState* m_state;
    const ServiceOptions* m_options;
    const FaultSwitches* m_faults;
    QHash<QString, Route> m_routes;
};
