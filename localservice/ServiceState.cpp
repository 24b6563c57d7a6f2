#include "ServiceState.h"

#include "ImageMaker.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {

constexpr int maxTokens = 20000;

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

ServiceState::ServiceState(ImageStore* images, QString origin, const FaultSwitches* faults)
    : m_images(images), m_origin(std::move(origin)), m_faults(faults)
{
}

QString ServiceState::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString ServiceState::uniqueCode()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    while (true) {
        QString code;
        for (int i = 0; i < 8; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
        if (!m_userByCode.contains(code))
            return code;
    }
}

ServiceState::TokenStatus ServiceState::checkToken(const QString& token, QString* userId) const
{
    if (token.isEmpty())
        return TokenStatus::Missing;
    const auto it = m_tokens.constFind(token);
    if (it == m_tokens.constEnd())
        return TokenStatus::Unknown;
    *userId = it->userId;
    if (it->alwaysExpired || m_faults->expireTokens || (it->expires.isValid() && now() >= it->expires))
        return TokenStatus::Expired;
    return TokenStatus::Valid;
}

QString ServiceState::issueToken(const QString& userId, int ttlSeconds)
{
    if (m_tokens.size() >= maxTokens)
        return {};
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                         reinterpret_cast<quint32*>(random.data() + random.size()));
    const QString token = QStringLiteral("tvx.") + QString::fromLatin1(random.toHex());
    m_tokens.insert(token, {userId, ttlSeconds > 0 ? now().addSecs(ttlSeconds) : QDateTime(), false});
    return token;
}

const AuthUser* ServiceState::signIn(const QString& email)
{
    const QString key = email.toLower();
    if (const auto it = m_userByEmail.constFind(key); it != m_userByEmail.constEnd())
        return &m_authUsers[*it];
    if (m_authUsers.size() >= maxUsers)
        return nullptr;
    AuthUser user;
    user.userId = QStringLiteral("u_") + newId().left(8);
    while (m_authUsers.contains(user.userId))
        user.userId = QStringLiteral("u_") + newId().left(8);
    user.emailId = QStringLiteral("e_") + newId().left(8);
    user.email = email;
    user.created = user.updated = now();
    m_userByEmail.insert(key, user.userId);
    return &*m_authUsers.insert(user.userId, user);
}

const AuthUser* ServiceState::authUser(const QString& userId) const
{
    const auto it = m_authUsers.constFind(userId);
    return it == m_authUsers.constEnd() ? nullptr : &*it;
}

std::optional<QString> ServiceState::inviterOfCode(const QString& code) const
{
    const auto it = m_userByCode.constFind(code);
    if (it == m_userByCode.constEnd())
        return std::nullopt;
    return *it;
}

ServiceUser* ServiceState::user(const QString& userId)
{
    const auto it = m_users.find(userId);
    return it == m_users.end() ? nullptr : &*it;
}

ServiceUser& ServiceState::createUser(const AuthUser& authUser, qint64 invites, qint64 tokens,
                                      const QString& inviterId)
{
    ServiceUser user;
    user.id = authUser.userId;
    user.email = authUser.email;
    user.name = authUser.email.section('@', 0, 0);
    user.code = uniqueCode();
    user.invitations = qMax<qint64>(0, invites);
    user.tokens = 40 + qMax<qint64>(0, tokens);
    user.created = user.updated = now();
    user.endDate = now().addDays(30);
    if (ServiceUser* inviter = this->user(inviterId); inviter && inviterId != user.id) {
        inviter->invitations += 1;
        inviter->inviteReward += 10;
        inviter->tokens += 10;
        inviter->updated = now();
    }
    m_userByCode.insert(user.code, user.id);
    return *m_users.insert(user.id, user);
}

QString ServiceState::imageUrl(const QString& imageId, const QString& variant) const
{
    return m_origin + QStringLiteral("/images/") + imageId + '/' + variant;
}

std::optional<QString> ServiceState::imageIdFromUrl(const QString& text) const
{
    const QUrl url(text, QUrl::StrictMode);
    const QUrl ours(m_origin);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    const bool loopback = url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost");
    if ((url.host() != ours.host() && !loopback) || url.port(80) != ours.port(80))
        return std::nullopt;
    static const QRegularExpression path(
        QStringLiteral("^/images/([A-Za-z0-9_-]{1,64})/(public|medium|thumbnail)/?$"));
    const QRegularExpressionMatch match = path.match(url.path());
    if (!match.hasMatch() || !m_images->contains(match.captured(1)))
        return std::nullopt;
    return match.captured(1);
}

void ServiceState::advance(FaceTask& task)
{
    if (task.status != QLatin1String("processing"))
        return;
    const int delay = m_faults->taskDelayMs;
    if (task.created.msecsTo(now()) < delay)
        return;
    task.duration = delay / 1000.0;
    const std::optional<QString> source = imageIdFromUrl(task.source);
    const std::optional<QString> target = imageIdFromUrl(task.target);
    ImageStore::Added output;
    if (source && target) {
        const QImage composed = ImageMaker::composeFaceSwap(m_images->image(*source), m_images->image(*target));
        output = m_images->addImage(composed, "jpeg");
    }
    if (output) {
        task.status = QStringLiteral("success");
        task.outputUrl = imageUrl(output.id);
    } else {
        task.status = QStringLiteral("fail"); // inputs we cannot read, or no room for the result
    }
}

void ServiceState::advance(EmojiTask& task)
{
    if (task.status == QLatin1String("Done") || task.status == QLatin1String("Failed"))
        return;
    const int delay = m_faults->emojiDelayMs;
    const qint64 elapsed = task.created.msecsTo(now());
    if (elapsed < delay / 3)
        return;
    auto fail = [&task](const QString& reason) {
        task.status = QStringLiteral("Failed");
        task.error = reason;
    };
    // A prompt holding "[fail]" lets tests reach the failed state on purpose.
    if (task.rawPrompt.contains(QLatin1String("[fail]")))
        return fail(QStringLiteral("the prompt was rejected"));
    if (task.outputUrl.isEmpty()) {
        const ImageStore::Added added = m_images->addImage(ImageMaker::drawEmoji(task.rawPrompt, true), "png");
        if (!added)
            return fail(added.error);
        task.outputUrl = imageUrl(added.id);
        task.status = QStringLiteral("RemovingBKG");
    }
    if (elapsed < delay)
        return;
    const ImageStore::Added added = m_images->addImage(ImageMaker::drawEmoji(task.rawPrompt, false), "png");
    if (!added)
        return fail(added.error);
    task.outputNoBkgUrl = imageUrl(added.id);
    task.status = QStringLiteral("Done");
}

QString ServiceState::categoryName(const QString& categoryId) const
{
    for (const TemplateCategory& category : categories) {
        if (category.id == categoryId)
            return category.name;
    }
    return {};
}

std::optional<QString> ServiceState::seedImage(const QString& file, QString* error)
{
    if (const auto it = m_seedImages.constFind(file); it != m_seedImages.constEnd())
        return *it;
    QFile f(QStringLiteral(":/seed/") + file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("seed picture %1 is missing").arg(file);
        return std::nullopt;
    }
    const ImageStore::Added added = m_images->addEncoded(f.readAll());
    if (!added) {
        *error = added.error;
        return std::nullopt;
    }
    m_seedImages.insert(file, added.id);
    return added.id;
}

bool ServiceState::loadSeed(const QByteArray& seedJson, const QString& devToken, QString* error)
{
    const QJsonObject seed = QJsonDocument::fromJson(seedJson).object();
    if (seed.isEmpty()) {
        *error = QStringLiteral("the seed description is not a JSON object");
        return false;
    }
    const QDateTime seededAt = now().addDays(-3);
    for (const QJsonValue& value : seed.value("categories").toArray()) {
        const QJsonObject object = value.toObject();
        TemplateCategory category{object.value("id").toString(), object.value("name").toString(), seededAt};
        categories.append(category);
        for (const QJsonValue& file : object.value("templates").toArray()) {
            const std::optional<QString> image = seedImage(file.toString(), error);
            if (!image)
                return false;
            templates.append({QStringLiteral("jin_") + file.toString().section('.', 0, 0),
                              category.id, imageUrl(*image), seededAt});
        }
    }
    for (const QJsonValue& value : seed.value("users").toArray()) {
        const QJsonObject object = value.toObject();
        AuthUser auth;
        auth.userId = object.value("id").toString();
        auth.emailId = QStringLiteral("e_") + auth.userId;
        auth.email = object.value("email").toString();
        auth.created = auth.updated = seededAt;
        m_authUsers.insert(auth.userId, auth);
        m_userByEmail.insert(auth.email.toLower(), auth.userId);

        ServiceUser& user = createUser(auth, object.value("invitations").toInt(), 0, {});
        user.name = object.value("name").toString(user.name);
        m_userByCode.remove(user.code);
        user.code = object.value("code").toString(user.code);
        m_userByCode.insert(user.code, user.id);
        user.created = user.updated = seededAt;

        QString token = object.value("token").toString();
        if (token == QLatin1String("$DEV_TOKEN"))
            token = devToken;
        if (!token.isEmpty())
            m_tokens.insert(token, {user.id, QDateTime(), false});
        const QString expiredToken = object.value("expiredToken").toString();
        if (!expiredToken.isEmpty())
            m_tokens.insert(expiredToken, {user.id, QDateTime(), true});

        const std::pair<const char*, const char*> kinds[] = {{"Avatar", "avatars"}, {"Body", "bodies"}};
        for (const auto& [kind, key] : kinds) {
            for (const QJsonValue& file : object.value(QLatin1String(key)).toArray()) {
                const std::optional<QString> image = seedImage(file.toString(), error);
                if (!image)
                    return false;
                user.pictures.prepend({newId(), user.id, QString::fromLatin1(kind), imageUrl(*image), seededAt});
            }
        }
        for (const QJsonValue& taskValue : object.value("tasks").toArray()) {
            const QJsonObject t = taskValue.toObject();
            const std::optional<QString> source = seedImage(t.value("source").toString(), error);
            const std::optional<QString> target = source ? seedImage(t.value("target").toString(), error)
                                                         : std::nullopt;
            if (!target)
                return false;
            FaceTask task;
            task.id = newId();
            task.userId = user.id;
            task.source = imageUrl(*source);
            task.target = imageUrl(*target);
            task.created = seededAt;
            user.tasks.prepend(task);
        }
        for (const QJsonValue& prompt : object.value("emoji").toArray()) {
            EmojiTask task;
            task.id = newId();
            task.userId = user.id;
            task.rawPrompt = task.enPrompt = prompt.toString();
            task.created = seededAt;
            user.emoji.prepend(task);
        }
    }
    for (const QJsonValue& prompt : seed.value("publicEmoji").toArray()) {
        EmojiTask task;
        task.id = newId();
        task.userId = QStringLiteral("u_community");
        task.rawPrompt = task.enPrompt = prompt.toString();
        task.created = seededAt; // drawn when first listed
        publicEmoji.prepend(task);
    }
    return true;
}
