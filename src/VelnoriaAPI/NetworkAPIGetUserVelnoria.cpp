/*
 * Supplies the headers and fields of the account endpoints. Headers come from serviceHeaders()
 * through the shared base class, and fields are copied from the endpoint's members each time
 * parameters() is called. The avatar upload departs from this pattern: it describes a multipart
 * body in task() and adds a matching content type to the base headers, so those two methods have
 * to change together.
 */
#include "VelnoriaAPI/NetworkAPIGetUserVelnoria.h"

#include "VelnoriaAPI/ServiceHeaders.h"

std::optional<NetworkHeaders> VelnoriaBaseAPI::headers() const
{
    return serviceHeaders();
}

NetworkAPICreateUser::NetworkAPICreateUser(QString email, std::optional<qint64> invites, std::optional<qint64> tokens,
                                           std::optional<QString> invite_id)
    : email(std::move(email)), invites(invites), tokens(tokens), invite_id(std::move(invite_id))
{
}

QJsonObject NetworkAPICreateUser::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("email"), email);
    insertField(f, QStringLiteral("invites"), invites);
    insertField(f, QStringLiteral("tokens"), tokens);
    insertField(f, QStringLiteral("invite_id"), invite_id);
    return f;
}

QJsonObject NetworkAPICreateInvites::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("inviter_id"), inviter_id);
    return f;
}

QJsonObject NetworkAPICreateEvent::parameters() const
{
    QJsonObject f;
    // QJsonObject orders its entries by key, so the order of these two calls does not affect the
    // result.
    insertField(f, QStringLiteral("tks"), tks);
    insertField(f, QStringLiteral("event"), event);
    return f;
}

NetworkTask NetworkAPIUploadAvatar::task() const
{
    NetworkTask t;
    t.kind = NetworkTask::Kind::UploadMultipart;
    // uid is used twice, as a parameter and as the stem of the file name: "42" gives the parameter
    // uid = 42 and the name "42.png".
    insertField(t.parameters, QStringLiteral("uid"), uid);
    // Always declared as PNG; the bytes travel unchanged.
    t.parts.append({QByteArrayLiteral("file"), uid + QStringLiteral(".png"), QByteArrayLiteral("image/png"), avatarData});
    return t;
}

std::optional<NetworkHeaders> NetworkAPIUploadAvatar::headers() const
{
    // The qualified name calls the base version directly; a plain headers() would call this
    // override again without end.
    std::optional<NetworkHeaders> h = VelnoriaBaseAPI::headers();
    if (h) // the request provider completes it with the body's boundary
        h->insert(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data"));
    return h;
}

QJsonObject NetworkAPIUpdateUserWithAvatarAndName::parameters() const
{
    QJsonObject f;
    insertField(f, QStringLiteral("avatar"), avatar);
    insertField(f, QStringLiteral("name"), name);
    return f;
}
