/*
 * Turns a face-swap picture record into JSON and back. encode() writes the members that are
 * present, and decode() checks each one before it builds a record, so a caller gets a complete
 * record or null. Both sides share the raw type names, which must stay in step for stored JSON to
 * be readable.
 */
#include "VelnoriaAPI/AvatarDataModel.h"

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

// Reads an optional text member: absent or null gives no value; any other kind fails.
bool readText(const superjson::Json &json, const char *key, std::optional<QString> &out)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// Absent or null leaves out untouched and succeeds. Strict parsing refuses a text with a raw
// space, and an empty text fails too because an empty QUrl is not valid.
bool readURL(const superjson::Json &json, const char *key, std::optional<QUrl> &out)
{
    std::optional<QString> s;
    if (!readText(json, key, s))
        return false;
    if (s) {
        const QUrl url(*s, QUrl::StrictMode);
        if (!url.isValid())
            return false;
        out = url;
    }
    return true;
}

} // namespace

QString rawValue(AvatarDataModel::AvatarType type)
{
    return type == AvatarDataModel::AvatarType::Source ? QStringLiteral("Source") : QStringLiteral("Target");
}

// The match is exact, so "source" gives no value.
std::optional<AvatarDataModel::AvatarType> avatarTypeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("Source"))
        return AvatarDataModel::AvatarType::Source;
    if (raw == QLatin1String("Target"))
        return AvatarDataModel::AvatarType::Target;
    return std::nullopt;
}

superjson::Json AvatarDataModel::encode() const
{
    superjson::Json json = superjson::Json::object();
    // Fully encoded, a space is written as %20, which the strict parsing in readURL() accepts.
    if (localURL)
        json["localURL"] = text(localURL->toString(QUrl::FullyEncoded));
    json["name"] = text(rawValue(name));
    // The bytes 1, 2, 3 become "AQID".
    if (avatar)
        json["avatar"] = avatar->toBase64().toStdString();
    if (remoteURL)
        json["remoteURL"] = text(remoteURL->toString(QUrl::FullyEncoded));
    return json;
}

std::shared_ptr<AvatarDataModel> AvatarDataModel::decode(const superjson::Json &json)
{
    if (!json.is_object())
        return nullptr;
    const auto nameIt = json.find("name");
    if (nameIt == json.end() || !nameIt->is_string())
        return nullptr;
    const auto type = avatarTypeFromRaw(QString::fromStdString(nameIt->get<std::string>()));
    if (!type)
        return nullptr;

    std::optional<QUrl> local, remote;
    std::optional<QString> avatarText;
    if (!readURL(json, "localURL", local) || !readURL(json, "remoteURL", remote) || !readText(json, "avatar", avatarText))
        return nullptr;
    std::optional<QByteArray> bytes;
    if (avatarText) {
        // Without the abort option Qt skips invalid characters and would return wrong bytes. A
        // character outside Latin-1 becomes "?" in toLatin1(), which is not base64 either, so it
        // fails as well.
        auto decoded = QByteArray::fromBase64Encoding(avatarText->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return nullptr;
        bytes = *decoded;
    }
    return std::make_shared<AvatarDataModel>(local, *type, bytes, remote);
}
