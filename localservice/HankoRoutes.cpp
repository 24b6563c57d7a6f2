/*
 * Answers the sign-in and passkey calls under /hanko from memory, so users, passcodes and faults
 * last as long as the process. A request passes the path and method checks in handle(), then
 * route() parses its JSON and picks the call, and withFault() may alter the finished reply. The
 * calls build on each other: createUser() gives the user id that initializePasscode() needs,
 * finalizePasscode() returns a signed token, and both registration calls require that token. A
 * user entry carries the state between calls: its open passcode id, its pending challenge and its
 * credentials. Faults are set per path through a separate debug address.
 */
#include "HankoRoutes.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("/hanko");
const QString kFaultPath = QStringLiteral("/__debug/hanko");

// Used twice: handle() answers 404 for a path not listed, and debugFaults() accepts faults for
// these paths. A path added here also needs a branch in route(), whose last line takes whatever is
// left as the end of a registration.
const QStringList kPaths{
    QStringLiteral("/hanko/users"),
    QStringLiteral("/hanko/user"),
    QStringLiteral("/hanko/passcode/login/initialize"),
    QStringLiteral("/hanko/passcode/login/finalize"),
    QStringLiteral("/hanko/webauthn/registration/initialize"),
    QStringLiteral("/hanko/webauthn/registration/finalize"),
};

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Uses the system's secure generator, as the results serve as signing key, challenge and token id.
// The buffer may start uninitialized because the loop writes each byte; bounded(256) gives 0 to
// 255.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

// The form JWT and WebAuthn use: no padding, and safe in URLs. 32 bytes become 43 characters, 12
// bytes become 16.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Nothing for an empty, oversized or malformed text.
std::optional<QByteArray> fromBase64Url(const QString& text)
{
    // 8192 characters decode to at most 6144 bytes.
    if (text.isEmpty() || text.size() > 8192)
        return std::nullopt;
    // Without the abort flag Qt skips characters outside the alphabet, and a malformed text would
    // still decode to something.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64UrlEncoding
                                                                      | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

// A plausible address: no blanks around it, one "@" with something on each side.
bool isEmailAddress(const QString& text)
{
    // "a@b" passes: at is 1 and the last index is 2. "a@" fails, since at equals the last index,
    // and an empty text fails because at is -1.
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return text.size() <= 254 && text.trimmed() == text && at > 0 && at == text.lastIndexOf(QLatin1Char('@'))
        && at < text.size() - 1;
}

// A missing key passes, but a key present with null does not: null is a type of its own.
bool isOptionalOf(const QJsonObject& object, const QString& key, QJsonValue::Type type)
{
    return !object.contains(key) || object.value(key).type() == type;
}

bool isOneOf(const QJsonValue& value, const QStringList& texts)
{
    return value.isString() && texts.contains(value.toString());
}

HttpReply ok(const QJsonObject& body)
{
    return HttpReply::json(200, body);
}

} // namespace

// Created on the first call and then shared, so that later requests find the users and passcodes
// of earlier ones.
HankoRoutes& HankoRoutes::shared()
{
    static HankoRoutes routes;
    return routes;
}

// A new key for each process: a token issued in an earlier run fails the signature check in
// sessionUser().
HankoRoutes::HankoRoutes() : m_signingKey(randomBytes(32)) { }

HttpReply HankoRoutes::error(int status, const QString& message)
{
    return HttpReply::json(status, QJsonObject{{"code", status}, {"message", message}});
}

// Returns nothing for a path that is not Hanko's, which differs from the 404 for an unknown path
// below the prefix. Requests refused here do not use up a fault.
std::optional<HttpReply> HankoRoutes::handle(const HttpExchange& exchange)
{
    // This address lies outside kPrefix, so it has to be tested before the prefix check gives the
    // request back. Its replies do not go through withFault().
    if (exchange.path == kFaultPath)
        return debugFaults(exchange);
    // The slash is part of the test so that a path such as "/hankox" does not match.
    if (exchange.path != kPrefix && !exchange.path.startsWith(kPrefix + QLatin1Char('/')))
        return std::nullopt;
    if (!kPaths.contains(exchange.path))
        return error(404, QStringLiteral("Not Found"));
    if (exchange.method != "POST")
        return error(405, QStringLiteral("Method Not Allowed")).withHeader("Allow", "POST");
    // route() runs before the fault is applied, so its effects stay. With a fault of status 500 on
    // /hanko/users the user is still created, and a retry gets 409.
    return withFault(exchange.path, route(exchange.path, exchange));
}

HttpReply HankoRoutes::route(const QString& path, const HttpExchange& exchange)
{
    // The session is checked before the body's size and content, so a registration call without a
    // valid token gets 401 whatever it sends. The two dereferences of user at the end rely on this
    // check.
    const bool registration = path.startsWith(QLatin1String("/hanko/webauthn/"));
    User* user = registration ? sessionUser(exchange) : nullptr;
    if (registration && !user)
        return error(401, QStringLiteral("Unauthorized"));
    if (exchange.body.size() > maxBodyBytes)
        return error(413, QStringLiteral("Request Entity Too Large"));
    // An empty or malformed body gives a null document, which isObject() refuses together with
    // arrays.
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body);
    if (!document.isObject())
        return error(400, QStringLiteral("the body must be a JSON object"));
    const QJsonObject body = document.object();

    if (path == QLatin1String("/hanko/users"))
        return createUser(body);
    if (path == QLatin1String("/hanko/user"))
        return userDetails(body);
    if (path == QLatin1String("/hanko/passcode/login/initialize"))
        return initializePasscode(body);
    if (path == QLatin1String("/hanko/passcode/login/finalize"))
        return finalizePasscode(body);
    if (path == QLatin1String("/hanko/webauthn/registration/initialize"))
        return initializeRegistration(*user, body);
    return finalizeRegistration(*user, body);
}

// Addresses are keyed in lower case, so "A@x" and "a@x" are one user. The lookup with [] relies on
// m_users holding each id the address table names; createUser() fills both.
HankoRoutes::User* HankoRoutes::userByEmail(const QString& email)
{
    const auto it = m_userByEmail.constFind(email.toLower());
    return it == m_userByEmail.constEnd() ? nullptr : &m_users[*it];
}

HttpReply HankoRoutes::createUser(const QJsonObject& body)
{
    const QString email = body.value("email").toString();
    if (!isEmailAddress(email))
        return error(400, QStringLiteral("invalid email address"));
    if (userByEmail(email))
        return error(409, QStringLiteral("user already exists"));
    // Tested after the duplicate check, so a known address still gets 409 when the table is full.
    if (m_users.size() >= maxUsers)
        return error(503, QStringLiteral("Service Unavailable"));
    User user;
    user.id = newId();
    user.emailId = newId();
    user.email = email;
    user.createdAt = user.updatedAt = nowText();
    m_users.insert(user.id, user);
    m_userByEmail.insert(email.toLower(), user.id);
    return ok({{"user_id", user.id},
               {"email_id", user.emailId},
               {"email", user.email},
               {"created_at", user.createdAt},
               {"updated_at", user.updatedAt},
               {"verified", user.verified}});
}

// A missing or non-text email reads as an empty text, matches no user and ends as 404, not 400.
HttpReply HankoRoutes::userDetails(const QJsonObject& body)
{
    const User* user = userByEmail(body.value("email").toString());
    if (!user)
        return error(404, QStringLiteral("user not found"));
    return ok({{"id", user->id},
               {"verified", user->verified},
               {"email_id", user->emailId},
               {"has_webauthn_credential", !user->credentialIds.isEmpty()}});
}

HttpReply HankoRoutes::initializePasscode(const QJsonObject& body)
{
    if (!body.value("user_id").isString())
        return error(400, QStringLiteral("user_id is required"));
    const auto user = m_users.find(body.value("user_id").toString());
    if (user == m_users.end())
        return error(404, QStringLiteral("user not found"));
    // One open login per user: a new passcode replaces the one before.
    m_passcodes.remove(user->passcodeId);
    // Kept with the user so that the next call can find and remove this passcode. On a first login
    // the stored id is empty and the removal above does nothing.
    user->passcodeId = newId();
    const Passcode passcode{user->id, QDateTime::currentDateTimeUtc(), 0};
    m_passcodes.insert(user->passcodeId, passcode);
    // The code itself is not in the reply; finalizePasscode() compares what it receives with
    // devPasscode.
    return ok({{"id", user->passcodeId},
               {"ttl", passcodeTtlSeconds},
               {"created_at", passcode.created.toString(Qt::ISODateWithMs)}});
}

HttpReply HankoRoutes::finalizePasscode(const QJsonObject& body)
{
    if (!body.value("id").isString() || !body.value("code").isString())
        return error(400, QStringLiteral("id and code are required"));
    const QString id = body.value("id").toString();
    const auto passcode = m_passcodes.find(id);
    if (passcode == m_passcodes.end())
        return error(404, QStringLiteral("passcode not found"));
    User& user = m_users[passcode->userId];
    // Whole seconds are compared with ">", so an age of exactly passcodeTtlSeconds is still
    // accepted. Wherever the entry is erased, the user's passcodeId is cleared with it.
    if (passcode->created.secsTo(QDateTime::currentDateTimeUtc()) > passcodeTtlSeconds) {
        m_passcodes.erase(passcode);
        user.passcodeId.clear();
        return error(410, QStringLiteral("passcode expired"));
    }
    if (body.value("code").toString() != QLatin1String(devPasscode)) {
        // Counts first, then compares: with a limit of 3, the third wrong code removes the
        // passcode but still gets 401, and the next try gets 404.
        if (++passcode->failedAttempts >= passcodeAttempts) {
            m_passcodes.erase(passcode);
            user.passcodeId.clear();
        }
        return error(401, QStringLiteral("passcode invalid"));
    }
    // Read before the erase, which makes the iterator invalid.
    const QString createdAt = passcode->created.toString(Qt::ISODateWithMs);
    m_passcodes.erase(passcode);
    user.passcodeId.clear();
    user.verified = true;
    user.updatedAt = nowText();
    HttpReply reply = ok({{"id", id}, {"ttl", passcodeTtlSeconds}, {"created_at", createdAt}});
    // The token travels in this header and not in the body; withFault() looks for it under the
    // same name.
    reply.withHeader("X-Auth-Token", issueSessionToken(user).toLatin1());
    return reply;
}

QString HankoRoutes::issueSessionToken(const User& user) const
{
    // Shaped like the service's JWTs and signed with this run's key, so no table of sessions
    // is needed to check one.
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    // Two logins of one user within a second share sub and exp; the random jti still makes their
    // tokens differ.
    const QByteArray payload = base64Url(QJsonDocument(QJsonObject{
        {"sub", user.id},
        {"exp", QDateTime::currentSecsSinceEpoch() + sessionSeconds},
        {"jti", QString::fromLatin1(base64Url(randomBytes(12)))},
    }).toJson(QJsonDocument::Compact));
    // The signature covers the encoded texts with the dot between them, and sessionUser() must
    // join them the same way.
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, m_signingKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

// Gives null for any failed step, which route() turns into one and the same 401. The signature is
// checked before the payload is decoded, so claims are read only from tokens signed with this
// run's key.
HankoRoutes::User* HankoRoutes::sessionUser(const HttpExchange& exchange)
{
    const QByteArray authorization = exchange.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    // 7 is the length of "Bearer " with its blank. A token must split into exactly header, payload
    // and signature.
    const QList<QByteArray> parts = authorization.mid(7).trimmed().split('.');
    if (parts.size() != 3)
        return nullptr;
    const QByteArray expected = base64Url(QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_signingKey,
                                                                            QCryptographicHash::Sha256));
    if (expected != parts[2])
        return nullptr;
    const std::optional<QByteArray> payload = fromBase64Url(QString::fromLatin1(parts[1]));
    if (!payload)
        return nullptr;
    const QJsonObject claims = QJsonDocument::fromJson(*payload).object();
    // A missing or non-numeric exp reads as 0 and so counts as expired, as does one equal to the
    // current second.
    if (claims.value("exp").toInteger() <= QDateTime::currentSecsSinceEpoch())
        return nullptr;
    const auto user = m_users.find(claims.value("sub").toString());
    return user == m_users.end() ? nullptr : &*user;
}

HttpReply HankoRoutes::initializeRegistration(User& user, const QJsonObject& body)
{
    // toObject() gives an empty object for a missing or mistyped value, so the checks below can
    // read from it and refuse it there.
    const QJsonObject requestUser = body.value("user").toObject();
    const QJsonObject options = body.value("options").toObject();
    const QJsonObject selection = options.value("authenticatorSelection").toObject();
    if (!requestUser.value("id").isString() || !isOptionalOf(requestUser, "name", QJsonValue::String)
        || !isOptionalOf(requestUser, "displayName", QJsonValue::String))
        return error(400, QStringLiteral("user.id is required; name and displayName are texts"));
    if (!options.value("authenticatorSelection").isObject()
        || !isOneOf(options.value("attestation"), {"none", "indirect", "direct"}))
        return error(400, QStringLiteral("options need authenticatorSelection and attestation"));
    if (!isOptionalOf(selection, "authenticatorAttachment", QJsonValue::String)
        || !isOptionalOf(selection, "requireResidentKey", QJsonValue::Bool)
        || (selection.contains("userVerification")
            && !isOneOf(selection.value("userVerification"), {"required", "preferred", "discouraged"})))
        return error(400, QStringLiteral("invalid authenticatorSelection"));

    // Set after all checks, so a refused request leaves an earlier challenge in place. A new one
    // replaces it, and just the latest registration can be finished. It is kept in encoded form
    // because finalizeRegistration() compares texts.
    user.pendingChallenge = QString::fromLatin1(base64Url(randomBytes(32)));
    const bool residentKey = selection.value("requireResidentKey").toBool();
    QJsonObject replySelection{
        {"requireResidentKey", residentKey},
        {"residentKey", residentKey ? "required" : "preferred"},
        {"userVerification", selection.value("userVerification").toString(QStringLiteral("preferred"))},
    };
    // Another text passes the type check above but is left out of the reply instead of being
    // refused.
    if (isOneOf(selection.value("authenticatorAttachment"), {"platform", "cross-platform"}))
        replySelection.insert("authenticatorAttachment", selection.value("authenticatorAttachment"));
    // The name falls back to the account's email and displayName to the name: with neither given,
    // both show the email. An empty text counts as given.
    const QString name = requestUser.value("name").toString(user.email);
    // The user id here comes from the session; the one in the request just has to be a text. The
    // algorithms -7 and -257 are ES256 and RS256, and the timeout is in milliseconds.
    const QJsonObject publicKey{
        {"rp", QJsonObject{{"name", "Tovix"}, {"id", "localhost"}}},
        {"user", QJsonObject{{"id", QString::fromLatin1(base64Url(user.id.toUtf8()))},
                             {"name", name},
                             {"displayName", requestUser.value("displayName").toString(name)}}},
        {"challenge", user.pendingChallenge},
        {"pubKeyCredParams", QJsonArray{QJsonObject{{"type", "public-key"}, {"alg", -7}},
                                        QJsonObject{{"type", "public-key"}, {"alg", -257}}}},
        {"timeout", 60000},
        {"authenticatorSelection", replySelection},
        {"attestation", options.value("attestation")},
    };
    return ok({{"publicKey", publicKey}});
}

// Changes the user after the last check, so a refused attempt keeps its challenge and can be sent
// again.
HttpReply HankoRoutes::finalizeRegistration(User& user, const QJsonObject& body)
{
    const QJsonObject response = body.value("response").toObject();
    const QString id = body.value("id").toString();
    // The transports value is a single text here, not a list, and the key is spelled
    // clientDataJson.
    if (!body.value("id").isString() || !body.value("rawId").isString() || !body.value("type").isString()
        || !response.value("clientDataJson").isString() || !response.value("attestationObject").isString()
        || !isOneOf(response.value("transports"), {"usb", "nfc", "ble", "internal"}))
        return error(400, QStringLiteral("invalid credential"));
    if (body.value("type").toString() != QLatin1String("public-key") || body.value("rawId").toString() != id
        || !fromBase64Url(id) || !fromBase64Url(response.value("attestationObject").toString()))
        return error(400, QStringLiteral("invalid credential"));
    // Has to come before the comparison below: client data without a challenge reads as an empty
    // text and would equal an empty pending one.
    if (user.pendingChallenge.isEmpty())
        return error(400, QStringLiteral("no registration in progress"));
    // Client data that cannot be decoded becomes an empty object, which then fails the type test.
    const std::optional<QByteArray> clientData = fromBase64Url(response.value("clientDataJson").toString());
    const QJsonObject client = clientData ? QJsonDocument::fromJson(*clientData).object() : QJsonObject();
    if (client.value("type").toString() != QLatin1String("webauthn.create")
        || client.value("challenge").toString() != user.pendingChallenge)
        return error(400, QStringLiteral("the client data does not answer this registration"));
    // A credential already registered may be sent again even at the limit, since it adds no entry.
    if (!user.credentialIds.contains(id) && user.credentialIds.size() >= maxCredentialsPerUser)
        return error(409, QStringLiteral("too many credentials"));
    // Uses up the challenge: another registration needs a new initialize call.
    user.pendingChallenge.clear();
    if (!user.credentialIds.contains(id))
        user.credentialIds.append(id);
    return ok({{"credential_id", id}, {"user_id", user.id}});
}

HttpReply HankoRoutes::debugFaults(const HttpExchange& exchange)
{
    if (exchange.method != "POST")
        return HttpReply::failure(405, QStringLiteral("POST")).withHeader("Allow", "POST");
    if (exchange.body.size() > maxBodyBytes)
        return HttpReply::failure(413, QStringLiteral("the body is too large"));
    const QJsonDocument document = QJsonDocument::fromJson(exchange.body);
    if (!document.isObject())
        return HttpReply::failure(400, QStringLiteral("the body must be a JSON object"));
    const QJsonObject object = document.object();
    // An empty object is the command to remove all faults.
    if (object.isEmpty()) {
        m_faults.clear();
        return HttpReply::success(QJsonObject{{"faults", 0}});
    }
    const QString path = object.value("path").toString();
    if (!kPaths.contains(path))
        return HttpReply::failure(400, QStringLiteral("path must be one of the Hanko calls"));
    // Filled aside and stored after the loop, so a bad switch leaves the faults set before
    // unchanged.
    Fault fault;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        // Anything but a number becomes -1, outside each range below. Fractions are cut: a status
        // of 404.7 becomes 404, while 599.5 is refused. A known key with an unfit value ends in
        // the same error as an unknown key.
        const double n = value.toDouble(-1);
        if (key == QLatin1String("path"))
            continue;
        if (key == QLatin1String("status") && value.isDouble() && n >= 100 && n <= 599)
            fault.status = int(n);
        else if (key == QLatin1String("body") && isOneOf(value, {"keep", "empty", "cut", "error"}))
            fault.body = value.toString();
        else if (key == QLatin1String("token") && isOneOf(value, {"keep", "none", "cookie"}))
            fault.token = value.toString();
        else if (key == QLatin1String("delayMs") && value.isDouble() && n >= 0 && n <= 60000)
            fault.delayMs = int(n);
        else if (key == QLatin1String("times") && value.isDouble() && n >= 1 && n <= 100)
            fault.times = int(n);
        else
            return HttpReply::failure(400, QStringLiteral("bad switch \"%1\"").arg(key.left(64)));
    }
    // Replaces an earlier fault for this path, so its count starts anew.
    m_faults.insert(path, fault);
    return HttpReply::success(QJsonObject{{"faults", m_faults.size()}});
}

HttpReply HankoRoutes::withFault(const QString& path, HttpReply reply)
{
    const auto it = m_faults.find(path);
    if (it == m_faults.end())
        return reply;
    // Copied because the entry may be erased on the next line. With times at 2, the first reply
    // leaves 1, the second reaches 0 and removes the fault, and the third goes out unaltered.
    const Fault fault = *it;
    if (--it->times <= 0)
        m_faults.erase(it);

    // Comes before the body, because the "error" body repeats the status: without a status switch
    // it carries the reply's own code.
    if (fault.status)
        reply.status = *fault.status;
    // "keep" matches no branch. "cut" keeps the first half, 50 of 101 bytes, which leaves the JSON
    // object unclosed.
    if (fault.body == QLatin1String("empty"))
        reply.body.clear();
    else if (fault.body == QLatin1String("cut"))
        reply.body = reply.body.left(reply.body.size() / 2);
    else if (fault.body == QLatin1String("error"))
        reply.body = QJsonDocument(QJsonObject{{"code", reply.status}, {"message", QString::fromLatin1(reasonPhrase(reply.status))}})
                         .toJson(QJsonDocument::Compact);

    const auto isToken = [](const auto& header) { return header.first.compare("X-Auth-Token", Qt::CaseInsensitive) == 0; };
    const auto token = std::find_if(reply.headers.cbegin(), reply.headers.cend(), isToken);
    if (fault.token != QLatin1String("keep") && token != reply.headers.cend()) {
        // Taken before removeIf(), after which the iterator is no longer valid. With "none" the
        // token is gone; with "cookie" it moves into the hanko cookie.
        const QByteArray value = token->second;
        reply.headers.removeIf(isToken);
        if (fault.token == QLatin1String("cookie")) {
            // A cookie line before it, as a real reply may carry.
            reply.withHeader("Set-Cookie", "lang=en; Path=/; HttpOnly");
            reply.withHeader("Set-Cookie", "hanko=" + value + "; Path=/; HttpOnly; SameSite=Lax");
        }
    }
    // Adds to a delay the reply may already have.
    reply.extraDelayMs += fault.delayMs;
    return reply;
}
