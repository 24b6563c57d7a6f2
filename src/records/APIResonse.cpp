/*
 * Reads the common reply envelope without knowing the payload's type and writes the log lines for
 * unwrapped results. The templates in the header call in here for parsing and for the envelope's
 * fields, then decode the payload themselves.
 */
#include "records/APIResonse.h"

#include "AppBasic/KitToast.h"
#include "records/RecordCoding.h"
#include "records/VelnoriaUser.h"

namespace {

struct EnvelopeHead {
    bool success = false;
    std::optional<QString> error;
};

// "data" is left out, since its type is not known here; envelopeFields() hands it over undecoded.
template <class V>
void describe(V &v, EnvelopeHead &r)
{
    v("success", r.success);
    v("error", r.error);
}

} // namespace

namespace apiresonse {

Fields envelopeFields(const superjson::Json &json)
{
    if (!json.is_object())
        return {};
    const EnvelopeHead head = recordcoding::fromReply<EnvelopeHead>(json);
    // The data pointer leads into `json`, so the caller must keep that tree alive until the
    // payload is decoded. A JSON null counts as absent.
    Fields fields{head.success, nullptr, head.error};
    // The payload is taken as sent; its own type decides what it reads.
    if (auto it = json.find("data"); it != json.end() && !it->is_null())
        fields.data = &*it;
    return fields;
}

superjson::Json replyTree(QByteArrayView body)
{
    superjson::Json json;
    if (!superjson::parseJSON(std::string_view(body.data(), std::size_t(body.size())), json))
        return superjson::Json(superjson::Json::value_t::discarded);
    return json;
}

QString storedText(const superjson::Json &json)
{
    return QString::fromUtf8(superjson::toJSONText(json));
}

// Chosen over the header's template for texts, so they are logged without JSON quoting.
QString textForm(const QString &text)
{
    return text;
}

QString textForm(const VelnoriaUser &user)
{
    return user.description();
}

void logError(const QString &error)
{
    qInfo().noquote() << QStringLiteral("❌ 出错啦！❌ 出错啦！ ") + error;
}

void logResult(const QString &text, bool toast)
{
    const QString line = QStringLiteral("✅ APIResonse result(): ") + text;
    qInfo().noquote() << line;
    if (toast)
        showKitToast(line);
}

} // namespace apiresonse
