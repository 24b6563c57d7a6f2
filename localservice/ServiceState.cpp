/*
 * Holds the service's state in hashes and lists and answers for its tokens, users, pictures and
 * tasks. A visitor goes through signIn and issueToken, and later calls bring the token back to
 * checkToken; createUser makes a service user from such a login user. No timer is at work here:
 * tasks move on only when advance is called, and old tokens or login-only users are dropped only
 * when a table is full. The same user is indexed by id, e-mail and code, so those hashes have to
 * be changed together.
 */
#include "ServiceState.h"

#include "ImageMaker.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

constexpr int maxTokens = 20000;
constexpr qsizetype tokenRandomBytes = 16;
constexpr qsizetype tokenSealBytes = 8;

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

// Fills the array as 32-bit words from the system generator, so count must be a multiple of 4, as
// 16 and 32 are here.
QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return bytes;
}

} // namespace

// Both pointers are borrowed, so images and faults must outlive this object. The switches are read
// at each use, and a change to them shows on the next call. The key is new for each object, so a
// token from an earlier run reads as Unknown, not Expired.
ServiceState::ServiceState(ImageStore* images, QString origin, const FaultSwitches* faults)
    : m_images(images), m_origin(std::move(origin)), m_faults(faults), m_tokenKey(randomBytes(32))
{
}

QString ServiceState::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Draws 8 characters from 32, leaving out I, O, 0 and 1, until the code is not taken. It reserves
// nothing: the caller has to enter the code in m_userByCode.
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

// Read userId only after Valid: Missing and Unknown leave it untouched, and so does Expired when
// the token is no longer in the table.
ServiceState::TokenStatus ServiceState::checkToken(const QString& token, QString* userId)
{
    if (token.isEmpty())
        return TokenStatus::Missing;
    const auto it = m_tokens.find(token);
    if (it == m_tokens.end()) // one of ours that was forgotten to make room has expired
        return isSealed(token) ? TokenStatus::Expired : TokenStatus::Unknown;
    *userId = it->userId;
    // A token is expired if it was seeded that way, if the switch expires them all, or if its end
    // has come. An invalid expires means no end, so it is tested before the comparison.
    if (it->alwaysExpired || m_faults->expireTokens || (it->expires.isValid() && now() >= it->expires))
        return TokenStatus::Expired;
    // A counter rather than a clock, so two uses never share a value and forgetOldTokens meets no
    // ties.
    it->lastUse = ++m_useCount;
    return TokenStatus::Valid;
}

QByteArray ServiceState::seal(const QByteArray& random) const
{
    return QMessageAuthenticationCode::hash(random, m_tokenKey, QCryptographicHash::Sha256).left(tokenSealBytes);
}

bool ServiceState::isSealed(const QString& token) const
{
    if (!token.startsWith(QLatin1String("tvx.")) || token.size() != 4 + 2 * (tokenRandomBytes + tokenSealBytes))
        return false;
    // fromHex skips characters that are not hex digits, so text of the right length can still give
    // fewer than 24 bytes; hence the second size test.
    const QByteArray bytes = QByteArray::fromHex(token.mid(4).toLatin1());
    return bytes.size() == tokenRandomBytes + tokenSealBytes
        && seal(bytes.left(tokenRandomBytes)) == bytes.mid(tokenRandomBytes);
}

// A ttlSeconds of 0 or less gives a token without an end. The table is measured again after the
// clearing because seeded tokens are never removed and may fill it alone.
QString ServiceState::issueToken(const QString& userId, int ttlSeconds)
{
    if (m_tokens.size() >= maxTokens)
        forgetOldTokens();
    if (m_tokens.size() >= maxTokens)
        return {};
    // Sealed with the run's key, so a token that has been forgotten still reads as expired.
    const QByteArray random = randomBytes(tokenRandomBytes);
    const QString token = QStringLiteral("tvx.") + QString::fromLatin1((random + seal(random)).toHex());
    TokenGrant grant{userId, ttlSeconds > 0 ? now().addSecs(ttlSeconds) : QDateTime()};
    grant.lastUse = ++m_useCount;
    m_tokens.insert(token, grant);
    return token;
}

void ServiceState::forgetOldTokens()
{
    const QDateTime at = now();
    m_tokens.removeIf([&at](const auto& entry) {
        return !entry.value().seeded && entry.value().expires.isValid() && at >= entry.value().expires;
    });
    if (m_tokens.size() < maxTokens)
        return;
    // Then the least recently used quarter, leaving the seeded ones.
    std::vector<quint64> uses;
    uses.reserve(size_t(m_tokens.size()));
    for (const TokenGrant& grant : std::as_const(m_tokens)) {
        if (!grant.seeded)
            uses.push_back(grant.lastUse);
    }
    if (uses.empty())
        return;
    // nth_element puts the value of rank cut in its sorted place. With 20000 unseeded tokens cut
    // is 5000, so ranks 0 to 5000 go, 5001 tokens in all. The qMin keeps cut inside the vector
    // when fewer are unseeded.
    const size_t cut = qMin(uses.size() - 1, size_t(maxTokens / 4));
    std::nth_element(uses.begin(), uses.begin() + qsizetype(cut), uses.end());
    const quint64 oldest = uses[cut];
    m_tokens.removeIf([oldest](const auto& entry) { return !entry.value().seeded && entry.value().lastUse <= oldest; });
}

// Seeded users stay, since loadSeed makes a service user for each of them. Tokens have to go too,
// or checkToken would return Valid for an id that authUser no longer knows.
void ServiceState::forgetLoginOnlyUsers()
{
    // Login users that never became service users own nothing: the least recent quarter goes,
    // and their tokens with them.
    QList<const AuthUser*> loginOnly;
    for (const AuthUser& user : std::as_const(m_authUsers)) {
        if (!m_users.contains(user.userId))
            loginOnly.append(&user);
    }
    if (loginOnly.isEmpty())
        return;
    const qsizetype count = qMin(loginOnly.size(), qsizetype(qMax(1, maxUsers / 4)));
    std::nth_element(loginOnly.begin(), loginOnly.begin() + (count - 1), loginOnly.end(),
                     [](const AuthUser* a, const AuthUser* b) { return a->updated < b->updated; });
    // The ids are copied out before anything is removed, because loginOnly points into m_authUsers
    // and its pointers do not survive the removals.
    QSet<QString> gone;
    for (qsizetype i = 0; i < count; ++i)
        gone.insert(loginOnly[i]->userId);
    m_tokens.removeIf([&gone](const auto& entry) { return !entry.value().seeded && gone.contains(entry.value().userId); });
    for (const QString& id : std::as_const(gone)) {
        m_userByEmail.remove(m_authUsers.value(id).email.toLower());
        m_authUsers.remove(id);
    }
}

// E-mails match without regard to case, and the record keeps the first spelling. The pointer leads
// into m_authUsers, so use it before that hash changes again. A repeat sign-in refreshes updated,
// which moves the user back in the line for forgetLoginOnlyUsers.
const AuthUser* ServiceState::signIn(const QString& email)
{
    const QString key = email.toLower();
    if (const auto it = m_userByEmail.constFind(key); it != m_userByEmail.constEnd()) {
        AuthUser* known = &m_authUsers[*it];
        known->updated = now();
        return known;
    }
    if (m_authUsers.size() >= maxUsers)
        forgetLoginOnlyUsers();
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

// Negative invites or tokens count as 0, so the user starts with at least 40 tokens. An empty or
// unknown inviterId credits nobody. The returned reference holds until m_users next changes.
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
    // Credited before the insert below, as adding to m_users can move its entries and spoil this
    // pointer. Users get nothing for inviting themselves.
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

// Undoes imageUrl, so the two must change together. The host may be ours or a loopback name, but
// the port must match, with a missing one read as 80. The path /images/abc/medium gives abc,
// provided the store has that picture.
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
    // This is the configured delay, not a measured time: 1500 ms gives 1.5. It is set before the
    // outcome is known, so failed tasks carry it too.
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

// Works in two steps. With emojiDelayMs at 3000, the first picture is drawn from 1000 ms on and
// the second from 3000 ms on. A first call after the full delay does both, and RemovingBKG is then
// never seen by the caller.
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
    // A filled outputUrl marks the first step as done, so further calls during the wait do not
    // draw and store the picture again.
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

// Stores each file once: m_seedImages remembers its picture id, so a file named in several places
// shares one picture. error is written only on failure.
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

// Adds to the tables without clearing them, so it belongs at the start. The first picture that
// cannot be loaded ends it with false, and what was added before stays.
bool ServiceState::loadSeed(const QByteArray& seedJson, const QString& devToken, QString* error)
{
    const QJsonObject seed = QJsonDocument::fromJson(seedJson).object();
    if (seed.isEmpty()) {
        *error = QStringLiteral("the seed description is not a JSON object");
        return false;
    }
    // Three days back, so seeded tasks have outlasted any shorter delay and finish at their first
    // advance.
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
        // Swaps the random code from createUser for the seeded one. The old key is removed first
        // so that it no longer leads to this user; without a "code" in the seed, the same one goes
        // back.
        m_userByCode.remove(user.code);
        user.code = object.value("code").toString(user.code);
        m_userByCode.insert(user.code, user.id);
        user.created = user.updated = seededAt;

        QString token = object.value("token").toString();
        if (token == QLatin1String("$DEV_TOKEN"))
            token = devToken;
        // The two flags are alwaysExpired and seeded. This token has no end and is never dropped
        // to make room; the one below stays in the table just to be answered as expired.
        if (!token.isEmpty())
            m_tokens.insert(token, {user.id, QDateTime(), false, true});
        const QString expiredToken = object.value("expiredToken").toString();
        if (!expiredToken.isEmpty())
            m_tokens.insert(expiredToken, {user.id, QDateTime(), true, true});

        const std::pair<const char*, const char*> kinds[] = {{"Avatar", "avatars"}, {"Body", "bodies"}};
        for (const auto& [kind, key] : kinds) {
            for (const QJsonValue& file : object.value(QLatin1String(key)).toArray()) {
                const std::optional<QString> image = seedImage(file.toString(), error);
                if (!image)
                    return false;
                // The list is newest first, so the last file named in the seed comes out on top,
                // and bodies come before avatars.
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
