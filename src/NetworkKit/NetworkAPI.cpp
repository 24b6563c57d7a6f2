/*
 * Gives an endpoint its default address, task and headers, and turns its fields into a URL and
 * query text. The default task() asks the virtual method() and parameters(), so an endpoint that
 * overrides those two gets a matching request without building one itself. The base address is
 * process-wide state: setServiceBaseURL() replaces its text and parsed URL together, and baseURL()
 * and serviceBaseURL() hand out copies of one or the other.
 */
#include "NetworkKit/NetworkAPI.h"

#include "AppBasic/Guarded.h"
#include "NetworkKit/NetworkCookies.h"

#include <QJsonDocument>
#include <QStringList>

#include <algorithm>

namespace {

// The text as set, and the address parsed from it once rather than for every request.
struct BaseAddress
{
    QString text;
    QUrl url;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of globals in other files.
Guarded<BaseAddress> &baseAddress()
{
    static Guarded<BaseAddress> address;
    return address;
}

QString fieldText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers in decimal; an integral double too, so 5 never becomes "5.0".
        const double d = value.toDouble();
        // toInteger() gives 0 for a value with a fraction, so 2.5 fails the comparison below and
        // is written with 17 digits, enough to read back the same double. A large integer such as
        // 9007199254740993 passes, since both sides round alike, and keeps its exact digits.
        const qint64 i = value.toInteger();
        if (double(i) == d)
            return QString::number(i);
        return QString::number(d, 'g', 17);
    }
    default:
        return {}; // no endpoint has list, object or null fields
    }
}

} // namespace

NetworkAPI::~NetworkAPI() = default;

QUrl NetworkAPI::baseURL() const
{
    return baseAddress().with([](const BaseAddress &address) { return address.url; });
}

NetworkTask NetworkAPI::task() const
{
    NetworkTask t;
    // The comparison is exact and case-sensitive. Any other verb, DELETE for one, keeps
    // Kind::Plain and its parameters() are not sent; a multipart upload has to override task(), as
    // that kind is never chosen here.
    const QByteArray verb = method();
    if (verb == "POST") {
        t.kind = NetworkTask::Kind::Data;
        t.body = QJsonDocument(parameters()).toJson(QJsonDocument::Compact);
    } else if (verb == "GET" || verb == "PUT") {
        t.kind = NetworkTask::Kind::Parameters;
        t.parameters = parameters();
    }
    return t;
}

std::optional<NetworkHeaders> NetworkAPI::headers() const
{
    return NetworkCookies::shared().defaultHeaders();
}

NetworkAPI &NetworkAPI::showLoading()
{
    m_isShowLoading = true;
    return *this;
}

QString serviceBaseURL()
{
    return baseAddress().with([](const BaseAddress &address) { return address.text; });
}

void setServiceBaseURL(const QString &text)
{
    baseAddress().set({text, QUrl(text)});
}

QUrl joinedURL(const QUrl &base, const QString &path)
{
    if (path.isEmpty())
        return base;
    QUrl url = base;
    QString prefix = url.path();
    // Slashes are trimmed on both sides before one is put back: "/v1/" and "//users" give
    // "/v1/users", and a base without a path gives "/users".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    // setPath() takes decoded text, so a '?' inside the path is percent-encoded and does not start
    // a query.
    url.setPath(prefix + QLatin1Char('/') + tail);
    return url;
}

QString encodedQuery(const QJsonObject &parameters)
{
    QStringList keys = parameters.keys();
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString &key : keys) {
        // {"b": 2, "a": "x y"} becomes "a=x%20y&b=2". A null, list or object field still yields
        // its key, with nothing after the '='.
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '='
                                     + QUrl::toPercentEncoding(fieldText(parameters.value(key))));
    }
    return pairs.join(QLatin1Char('&'));
}

void insertField(QJsonObject &fields, const QString &key, const QString &value)
{
    fields.insert(key, value);
}

void insertField(QJsonObject &fields, const QString &key, const std::optional<QString> &value)
{
    // Only an absent value is left out; a present but empty string is inserted and sent as an
    // empty field.
    if (value)
        fields.insert(key, *value);
}

void insertField(QJsonObject &fields, const QString &key, qint64 value)
{
    fields.insert(key, value);
}

void insertField(QJsonObject &fields, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        fields.insert(key, *value);
}
