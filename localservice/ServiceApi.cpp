/*
 * Answers the service calls. handle() finds the route by path, checks method, token, user, body
 * size and fields in that order, and runs the handler with a Call that holds what it gathered.
 * Handlers with fields read them first and test call.fields.ok() once, then check the values, and
 * change the state only after that. Events, emoji, face tasks and pictures hang on call.user,
 * while public emoji, categories and templates are shared by all users. Emoji and face tasks are
 * brought up to date by ServiceState::advance() when a reply reads them.
 */
#include "ServiceApi.h"

#include "Multipart.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrl>

namespace {

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

HttpReply badRequest(const QString& message)
{
    return HttpReply::failure(400, message);
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool isPictureType(const QString& type)
{
    // The comparison is case-sensitive, so "avatar" is refused.
    return type == QLatin1String("Avatar") || type == QLatin1String("Body");
}

HttpReply badPictureType()
{
    return badRequest(QStringLiteral("field \"type\" must be \"Avatar\" or \"Body\""));
}

// One page of a list, as a JSON array, with each element brought up to date first.
template <typename T, typename Advance>
QJsonArray pageOf(QList<T>& list, qint64 offset, qint64 limit, Advance advance)
{
    QJsonArray page;
    // With 25 elements, offset 20 and limit 20 the page holds elements 20 to 24. The size test
    // stands first, so an offset past the end stops the loop before offset + limit is added up,
    // which could overflow for a huge offset.
    for (qint64 i = offset; i < list.size() && i < offset + limit; ++i) {
        // Works on the stored element, so the progress stays in the list; elements outside the
        // page are left as they are.
        advance(list[i]);
        page.append(list[i].toJson());
    }
    return page;
}

// The pointer leads into the list itself: use it before anything is added to or removed from that
// list.
template <typename T>
T* findById(QList<T>& list, const QString& id)
{
    for (T& item : list) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

template <typename T>
bool removeById(QList<T>& list, const QString& id)
{
    return list.removeIf([&id](const T& item) { return item.id == id; }) > 0;
}

HttpReply listFull()
{
    return HttpReply::failure(429, QStringLiteral("too many items; delete some first"));
}

} // namespace

ServiceApi::ServiceApi(ServiceState* state, const ServiceOptions* options, const FaultSwitches* faults)
    : m_state(state), m_options(options), m_faults(faults)
{
    // The keys must match the request path exactly, odd spellings included. The false on
    // "/createUser" lets in a token that has no service user yet, as that call is the one that
    // makes the user.
    m_routes = {
        {"/user", {"GET", &ServiceApi::getUser}},
        {"/extraSettings", {"GET", &ServiceApi::extraSettings}},
        {"/createUser", {"POST", &ServiceApi::createUser, false}},
        {"/createInvite", {"POST", &ServiceApi::createInvite}},
        {"/createEvent", {"POST", &ServiceApi::createEvent}},
        {"/uploadAvtar", {"POST", &ServiceApi::uploadAvatar}},
        {"/updateUserInfo", {"POST", &ServiceApi::updateUserInfo}},
        {"/createEmoji", {"POST", &ServiceApi::createEmoji}},
        {"/deleteEmoji", {"POST", &ServiceApi::deleteEmoji}},
        {"/emojiList", {"GET", &ServiceApi::emojiList}},
        {"/publicEmojis", {"GET", &ServiceApi::publicEmojis}},
        {"/emojiInfo", {"GET", &ServiceApi::emojiInfo}},
        {"/addTask", {"POST", &ServiceApi::addTask}},
        {"/tasks", {"GET", &ServiceApi::tasks}},
        {"/getTaskInfo", {"GET", &ServiceApi::taskInfo}},
        {"/uploadAvatarBody", {"POST", &ServiceApi::uploadAvatarBody}},
        {"/avatarBodylist", {"GET", &ServiceApi::avatarBodyList}},
        {"/deleteAvatarBody", {"POST", &ServiceApi::deleteAvatarBody}},
        {"/uploadNewJIN", {"POST", &ServiceApi::uploadNewTemplate}},
        {"/getJINListByCategory", {"GET", &ServiceApi::templatesByCategory}},
        {"/uploadNewCategory", {"POST", &ServiceApi::uploadNewCategory}},
        {"/deleteJIN", {"POST", &ServiceApi::deleteTemplate}},
        {"/deleteJINCategory", {"POST", &ServiceApi::deleteCategory}},
        {"/getAllCategories", {"GET", &ServiceApi::allCategories}},
    };
}

std::optional<HttpReply> ServiceApi::handle(const HttpExchange& exchange)
{
    const auto it = m_routes.constFind(exchange.path);
    if (it == m_routes.constEnd())
        return std::nullopt;
    const Route& route = *it;
    // Checked before the token, so a wrong method gives 405 even to a caller who is not signed in.
    if (exchange.method != route.method) {
        return HttpReply::failure(405, QStringLiteral("%1 wants %2").arg(exchange.path, QString::fromLatin1(route.method)))
            .withHeader("Allow", route.method);
    }

    const QByteArray authorization = exchange.header("Authorization");
    QString token;
    // The scheme is matched with its case and one space, 7 characters in all. With another scheme
    // or no header the token stays empty, and checkToken() decides what to call that.
    if (authorization.startsWith("Bearer "))
        token = QString::fromUtf8(authorization.mid(7));
    QString userId;
    const ServiceState::TokenStatus status = m_state->checkToken(token, &userId);
    if (status != ServiceState::TokenStatus::Valid)
        return authFailure(status);
    ServiceUser* user = m_state->user(userId);
    // Past this point call.user is set for every route that needs a user, which is why those
    // handlers use it without a test.
    if (!user && route.needsServiceUser)
        return HttpReply::failure(404, QStringLiteral("user not found; call /createUser first"));

    // The upload's body is multipart, so its fields come from the query string, as for GET calls.
    // The same path text stands in the route table and in bodyLimit(); change all three together.
    const bool upload = exchange.path == QLatin1String("/uploadAvtar");
    const qint64 limit = bodyLimit(exchange.path);
    if (exchange.body.size() > limit)
        return HttpReply::failure(413, QStringLiteral("the body is larger than %1 bytes").arg(limit));

    Call call{exchange,
              route.method == "POST" && !upload ? RequestFields::fromJsonBody(exchange.body)
                                                : RequestFields::fromQuery(exchange.query),
              userId, user};
    // Catches a body that is not a JSON object before a handler runs. Missing or mistyped fields
    // show up later, when the handler asks for them.
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    return (this->*route.handler)(call);
}

HttpReply ServiceApi::authFailure(ServiceState::TokenStatus status) const
{
    switch (status) {
    case ServiceState::TokenStatus::Expired:
        // The fault switch picks how an expired token is reported: as a soft failure or as a plain
        // 401. It is read for each such reply, so a change takes effect at the next one.
        return m_faults->expiredStatus == 200 ? HttpReply::softFailure(QStringLiteral("JWT is expired"))
                                              : HttpReply::failure(401, QStringLiteral("JWT is expired"));
    case ServiceState::TokenStatus::Unknown:
        return HttpReply::failure(401, QStringLiteral("Unauthorized: unknown token"));
    // handle() does not come here with Valid, so this stands for a request without a usable bearer
    // token.
    default:
        return HttpReply::failure(401, QStringLiteral("Unauthorized: missing bearer token"));
    }
}

qint64 ServiceApi::bodyLimit(const QString& path) const
{
    return path == QLatin1String("/uploadAvtar") ? m_options->maxUploadBytes : m_options->maxBodyBytes;
}

// The service sets a session cookie and a region cookie on the account replies, so the
// client's cookie capture has something to keep.
HttpReply ServiceApi::withSessionCookies(HttpReply reply) const
{
    // A new random number for each reply, written in hex. It is not stored here, and handle()
    // identifies callers by the Authorization header alone.
    const QByteArray session = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    reply.withHeader("Set-Cookie", "tvx_sid=" + session + "; Path=/; HttpOnly");
    reply.withHeader("Set-Cookie", "tvx_region=local; Path=/; Max-Age=2592000");
    return reply;
}

HttpReply ServiceApi::getUser(Call& call)
{
    return withSessionCookies(HttpReply::success(call.user->toJson()));
}

HttpReply ServiceApi::extraSettings(Call&)
{
    return HttpReply::success(extraSettingsJson());
}

HttpReply ServiceApi::createUser(Call& call)
{
    // The order of these reads decides which problem is reported when several fields are wrong:
    // the e-mail comes first.
    const QString email = call.fields.text("email");
    const std::optional<qint64> invites = call.fields.optionalInteger("invites");
    const std::optional<qint64> tokens = call.fields.optionalInteger("tokens");
    const std::optional<QString> inviter = call.fields.optionalText("invite_id");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // The token's own account is the authority; the e-mail in the body must agree with it, apart
    // from upper and lower case.
    const AuthUser* auth = m_state->authUser(call.userId);
    if (!auth || email.compare(auth->email, Qt::CaseInsensitive) != 0)
        return HttpReply::failure(403, QStringLiteral("the e-mail does not belong to this token"));
    // A repeated call changes nothing: the invites, tokens and inviter it carries are ignored.
    if (call.user) {
        // Known already: the service answers with the user and success false.
        return withSessionCookies(HttpReply::json(
            200, {{"success", false}, {"data", call.user->toJson()}}));
    }
    // Invites and tokens left out, or sent as null, count as 0, and a missing inviter as an empty
    // string.
    ServiceUser& user = m_state->createUser(*auth, invites.value_or(0), tokens.value_or(0),
                                            inviter.value_or(QString()));
    return withSessionCookies(HttpReply::success(user.toJson()));
}

HttpReply ServiceApi::createInvite(Call& call)
{
    const QString inviter = call.fields.text("inviter_id");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (inviter != call.user->id)
        return HttpReply::failure(403, QStringLiteral("invitations can only be made for yourself"));
    // The link carries the user's code, not the id.
    return HttpReply::success(m_state->origin() + QStringLiteral("/?code=") + call.user->code);
}

HttpReply ServiceApi::createEvent(Call& call)
{
    const std::optional<qint64> tks = call.fields.optionalInteger("tks");
    const QString event = call.fields.text("event");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // Trimming serves the emptiness test alone. The name is stored as sent, so "login" and "login
    // " are two different events.
    if (event.trimmed().isEmpty() || event.size() > 128)
        return badRequest(QStringLiteral("field \"event\" must hold 1 to 128 characters"));
    if (tks && *tks < 0)
        return badRequest(QStringLiteral("field \"tks\" must not be negative"));
    // An event name counts once per user, so its tokens cannot be added twice. With 10 tokens,
    // "login" with tks 5 gives 15; sending it again gives a soft failure and leaves 15. This comes
    // before the size test, so a repeat is reported as such even when the list is full.
    if (call.user->events.contains(event)) {
        return HttpReply::softFailure(
            QStringLiteral("Conflict detected: duplicate key value violates unique constraint "
                           "on EXTRA.EventName (\"%1\")").arg(event));
    }
    if (call.user->events.size() >= ServiceState::maxItemsPerList)
        return listFull();
    call.user->events.append(event);
    call.user->tokens += tks.value_or(0);
    call.user->updated = now();
    return HttpReply::success(call.user->toJson());
}

HttpReply ServiceApi::uploadAvatar(Call& call)
{
    // This comes from the query string, since the body holds the picture.
    const QString uid = call.fields.text("uid");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (uid != call.user->id)
        return HttpReply::failure(403, QStringLiteral("uid does not match the signed-in user"));
    const std::optional<QByteArray> boundary = multipartBoundary(call.exchange.header("Content-Type"));
    if (!boundary)
        return HttpReply::failure(415, QStringLiteral("expected a multipart/form-data body"));
    QString error;
    // error must start out empty: parseMultipart() writes it on failure and does not clear it on
    // success.
    const QList<MultipartPart> parts = parseMultipart(call.exchange.body, *boundary, &error);
    if (!error.isEmpty())
        return badRequest(error);
    // The first part named "file" is taken; other parts are ignored.
    const auto file = std::find_if(parts.begin(), parts.end(),
                                   [](const MultipartPart& part) { return part.name == QLatin1String("file"); });
    if (file == parts.end())
        return badRequest(QStringLiteral("missing multipart part \"file\""));
    const ImageStore::Added added = m_state->images().addEncoded(file->data);
    // A full store gives 507; other refusals count as a picture that cannot be used and give 415.
    if (!added)
        return HttpReply::failure(added.full ? 507 : 415, added.error);
    const QString id = added.id;

    QJsonArray variants;
    for (const char* variant : {"thumbnail", "medium", "public"})
        variants.append(m_state->imageUrl(id, QString::fromLatin1(variant)));
    // The result goes into a second object with its own success, errors and messages, so a client
    // finds the picture one level deeper than the data of other calls.
    const QJsonObject result{{"id", id},
                             {"filename", file->filename.isEmpty() ? uid + QStringLiteral(".png") : file->filename},
                             {"uploaded", millisecondDate(now())},
                             {"requireSignedURLs", false},
                             {"variants", variants}};
    HttpReply reply = HttpReply::success(QJsonObject{
        {"result", result}, {"success", true}, {"errors", QJsonArray()}, {"messages", QJsonArray()}});
    // Plays a slow upload by holding the reply: 500000 bytes at 100000 bytes per second give 5000
    // ms. The whole body counts, multipart headers included. The cap of 600000 ms, ten minutes, is
    // applied before the cast, so the value fits an int.
    if (m_faults->uploadBytesPerSecond > 0)
        reply.extraDelayMs = int(qMin<qint64>(call.exchange.body.size() * 1000 / m_faults->uploadBytesPerSecond, 600000));
    return reply;
}

HttpReply ServiceApi::updateUserInfo(Call& call)
{
    const std::optional<QString> avatar = call.fields.optionalText("avatar");
    // Trimmed before the checks, so a name of blanks is refused and the 64 characters are counted
    // without outer blanks.
    const QString name = call.fields.text("name").trimmed();
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (name.isEmpty() || name.size() > 64)
        return badRequest(QStringLiteral("field \"name\" must hold 1 to 64 characters"));
    // Both fields are checked before the first write below, so a refused call leaves the user as
    // it was.
    if (avatar && !isWebAddress(*avatar))
        return badRequest(QStringLiteral("field \"avatar\" must be an http(s) address"));
    call.user->name = name;
    // An avatar left out or sent as null keeps the present one; this call cannot clear it.
    if (avatar)
        call.user->avatar = *avatar;
    call.user->updated = now();
    return HttpReply::success(call.user->toJson());
}

HttpReply ServiceApi::createEmoji(Call& call)
{
    const QString prompt = call.fields.text("prompt").trimmed();
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (prompt.isEmpty() || prompt.size() > 500)
        return badRequest(QStringLiteral("field \"prompt\" must hold 1 to 500 characters"));
    if (call.user->emoji.size() >= ServiceState::maxItemsPerList)
        return listFull();
    EmojiTask task;
    task.id = ServiceState::newId();
    task.userId = call.user->id;
    // No translation takes place: both prompt fields hold the same trimmed text.
    task.rawPrompt = task.enPrompt = prompt;
    task.created = now();
    // Prepending keeps the newest first, which is the order emojiList() pages through.
    call.user->emoji.prepend(task);
    // The reply holds the id alone; the client asks emojiInfo() with it to follow the task.
    return HttpReply::success(task.id);
}

HttpReply ServiceApi::deleteEmoji(Call& call)
{
    const QString id = call.fields.text("id");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // The search covers the caller's own list, so another user's emoji or a public one gives the
    // same 404 as an unknown id.
    if (!removeById(call.user->emoji, id))
        return HttpReply::failure(404, QStringLiteral("emoji not found"));
    return HttpReply::success(QStringLiteral("deleted"));
}

HttpReply ServiceApi::emojiList(Call& call)
{
    qint64 offset = 0, limit = 0;
    call.fields.page(&offset, &limit);
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    return HttpReply::success(pageOf(call.user->emoji, offset, limit,
                                     [this](EmojiTask& task) { m_state->advance(task); }));
}

HttpReply ServiceApi::publicEmojis(Call& call)
{
    qint64 offset = 0, limit = 0;
    call.fields.page(&offset, &limit);
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // The list is shared, so the progress made here is seen by all users.
    return HttpReply::success(pageOf(m_state->publicEmoji, offset, limit,
                                     [this](EmojiTask& task) { m_state->advance(task); }));
}

HttpReply ServiceApi::emojiInfo(Call& call)
{
    const QString id = call.fields.text("taskID");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // The caller's own emoji come first, then the public ones. An emoji in another user's list is
    // reported as not found.
    EmojiTask* task = findById(call.user->emoji, id);
    if (!task)
        task = findById(m_state->publicEmoji, id);
    if (!task)
        return HttpReply::failure(404, QStringLiteral("emoji task not found"));
    m_state->advance(*task);
    return HttpReply::success(task->toJson());
}

HttpReply ServiceApi::addTask(Call& call)
{
    const QString target = call.fields.text("target");
    const QString source = call.fields.text("source");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // Both addresses are checked for form; whether a picture is there is not tested at this point.
    if (!isWebAddress(source) || !isWebAddress(target))
        return badRequest(QStringLiteral("\"source\" and \"target\" must be http(s) addresses"));
    if (call.user->tasks.size() >= ServiceState::maxItemsPerList)
        return listFull();
    FaceTask task;
    task.id = ServiceState::newId();
    task.userId = call.user->id;
    task.source = source;
    task.target = target;
    task.created = now();
    // Newest first, as with emoji. The reply is again just the id, to be used with taskInfo().
    call.user->tasks.prepend(task);
    return HttpReply::success(task.id);
}

HttpReply ServiceApi::tasks(Call& call)
{
    qint64 offset = 0, limit = 0;
    call.fields.page(&offset, &limit);
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    return HttpReply::success(pageOf(call.user->tasks, offset, limit,
                                     [this](FaceTask& task) { m_state->advance(task); }));
}

HttpReply ServiceApi::taskInfo(Call& call)
{
    const QString id = call.fields.text("taskID");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    // Unlike emoji, face tasks have no public list to fall back on.
    FaceTask* task = findById(call.user->tasks, id);
    if (!task)
        return HttpReply::failure(404, QStringLiteral("task not found"));
    m_state->advance(*task);
    return HttpReply::success(task->toJson());
}

HttpReply ServiceApi::uploadAvatarBody(Call& call)
{
    const QString url = call.fields.text("url");
    const QString type = call.fields.text("type");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (!isPictureType(type))
        return badPictureType();
    if (!isWebAddress(url))
        return badRequest(QStringLiteral("field \"url\" must be an http(s) address"));
    // Avatar and Body pictures share one list, so the limit holds for both types together.
    if (call.user->pictures.size() >= ServiceState::maxItemsPerList)
        return listFull();
    const UserPicture picture{ServiceState::newId(), call.user->id, type, url, now()};
    call.user->pictures.prepend(picture);
    return HttpReply::success(picture.id);
}

HttpReply ServiceApi::avatarBodyList(Call& call)
{
    qint64 offset = 0, limit = 0;
    call.fields.page(&offset, &limit);
    // If the paging fields were wrong, this read returns at once and the paging error is the one
    // reported.
    const QString type = call.fields.text("type");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (!isPictureType(type))
        return badPictureType();
    // Filtered before paging, so offset and limit count pictures of the wanted type. With Avatar,
    // Body, Avatar stored, type "Avatar" and offset 1 give the third picture.
    QList<UserPicture> ofType;
    for (const UserPicture& picture : call.user->pictures) {
        if (picture.type == type)
            ofType.append(picture);
    }
    // Pictures have no progress, so there is nothing to advance, and paging over a copy loses
    // nothing.
    return HttpReply::success(pageOf(ofType, offset, limit, [](UserPicture&) {}));
}

HttpReply ServiceApi::deleteAvatarBody(Call& call)
{
    const QString id = call.fields.text("avatarID");
    const QString type = call.fields.text("type");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (!isPictureType(type))
        return badPictureType();
    // Both must match: the right id with the wrong type removes nothing and gives 404.
    const qsizetype removed = call.user->pictures.removeIf(
        [&](const UserPicture& picture) { return picture.id == id && picture.type == type; });
    if (removed == 0)
        return HttpReply::failure(404, QStringLiteral("picture not found"));
    return HttpReply::success(QStringLiteral("deleted"));
}

HttpReply ServiceApi::uploadNewTemplate(Call& call)
{
    const QString categoryName = call.fields.text("jin_cat_name");
    const QString imageUrl = call.fields.text("imageUrl");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (categoryName.trimmed().isEmpty() || categoryName.size() > 64)
        return badRequest(QStringLiteral("field \"jin_cat_name\" must hold 1 to 64 characters"));
    if (!isWebAddress(imageUrl))
        return badRequest(QStringLiteral("field \"imageUrl\" must be an http(s) address"));
    // Tested before a category may be added below, so a full template list does not leave a new,
    // empty category behind.
    if (m_state->templates.size() >= ServiceState::maxItemsPerList)
        return listFull();
    // The name is compared as sent, with case and outer blanks. An unknown one makes a new
    // category on the fly, while uploadNewCategory() refuses a name that exists.
    auto category = std::find_if(m_state->categories.begin(), m_state->categories.end(),
                                 [&](const TemplateCategory& c) { return c.name == categoryName; });
    QString categoryId;
    if (category != m_state->categories.end()) {
        // The id is copied out because appending to the list may move its elements and leave the
        // iterator invalid.
        categoryId = category->id;
    } else {
        if (m_state->categories.size() >= ServiceState::maxItemsPerList)
            return listFull();
        categoryId = ServiceState::newId();
        m_state->categories.append({categoryId, categoryName, now()});
    }
    const TemplatePicture picture{ServiceState::newId(), categoryId, imageUrl, now()};
    m_state->templates.append(picture);
    return HttpReply::success(picture.id);
}

HttpReply ServiceApi::templatesByCategory(Call& call)
{
    qint64 offset = 0, limit = 0;
    call.fields.page(&offset, &limit);
    const QString categoryName = call.fields.text("jin_cat_name");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    QJsonArray page;
    // Counts the matching templates, not the positions in the stored list. With five matches,
    // offset 1 and limit 2, those with index 1 and 2 are sent.
    qint64 index = 0;
    for (const TemplateCategory& category : m_state->categories) {
        if (category.name != categoryName)
            continue;
        for (const TemplatePicture& picture : m_state->templates) {
            if (picture.categoryId != category.id)
                continue;
            // The offset test comes first, so for a huge offset the sum, which could overflow, is
            // not formed.
            if (index >= offset && index < offset + limit)
                page.append(picture.toJson(category.name));
            ++index;
        }
    }
    // An unknown category gives an empty list, not a 404.
    return HttpReply::success(page);
}

HttpReply ServiceApi::uploadNewCategory(Call& call)
{
    const QString name = call.fields.text("jin_cat_name");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (name.trimmed().isEmpty() || name.size() > 64)
        return badRequest(QStringLiteral("field \"jin_cat_name\" must hold 1 to 64 characters"));
    // Looked up before the size test, so a name that exists gives 409 even when the list is full.
    for (const TemplateCategory& category : m_state->categories) {
        if (category.name == name)
            return HttpReply::failure(409, QStringLiteral("the category already exists"));
    }
    if (m_state->categories.size() >= ServiceState::maxItemsPerList)
        return listFull();
    const TemplateCategory category{ServiceState::newId(), name, now()};
    m_state->categories.append(category);
    return HttpReply::success(category.id);
}

HttpReply ServiceApi::deleteTemplate(Call& call)
{
    const std::optional<QString> id = call.fields.optionalText("id");
    const std::optional<QString> url = call.fields.optionalText("url");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (!id && !url)
        return badRequest(QStringLiteral("give \"id\" or \"url\""));
    // Either field is enough for a match. An address removes every template that uses it, and with
    // both fields given, templates matching one or the other go.
    const qsizetype removed = m_state->templates.removeIf([&](const TemplatePicture& picture) {
        return (id && picture.id == *id) || (url && picture.imageUrl == *url);
    });
    if (removed == 0)
        return HttpReply::failure(404, QStringLiteral("template not found"));
    return HttpReply::success(QStringLiteral("deleted"));
}

HttpReply ServiceApi::deleteCategory(Call& call)
{
    const std::optional<QString> id = call.fields.optionalText("id");
    const std::optional<QString> name = call.fields.optionalText("name");
    if (!call.fields.ok())
        return badRequest(call.fields.error());
    if (!id && !name)
        return badRequest(QStringLiteral("give \"id\" or \"name\""));
    // Templates refer to their category by id, so the ids are gathered while the categories are
    // removed; a call that gives just a name would otherwise have nothing to find the templates
    // by.
    QStringList removedIds;
    m_state->categories.removeIf([&](const TemplateCategory& category) {
        const bool match = (id && category.id == *id) || (name && category.name == *name);
        if (match)
            removedIds.append(category.id);
        return match;
    });
    if (removedIds.isEmpty())
        return HttpReply::failure(404, QStringLiteral("category not found"));
    // Removes the templates of the deleted categories too; they would otherwise stay in the list
    // and count towards its limit, though templatesByCategory() could no longer reach them.
    m_state->templates.removeIf(
        [&](const TemplatePicture& picture) { return removedIds.contains(picture.categoryId); });
    return HttpReply::success(QStringLiteral("deleted"));
}

HttpReply ServiceApi::allCategories(Call&)
{
    // The whole list is sent in the order the categories are stored, without paging; the list
    // limit checked on adding keeps it short.
    QJsonArray list;
    for (const TemplateCategory& category : m_state->categories)
        list.append(category.toJson());
    return HttpReply::success(list);
}
